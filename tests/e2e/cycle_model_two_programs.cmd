; two dogwood-g devices side by side in the cycle model (mode 0): dv1 runs the cipher program of cipher_irq_g (encode,
; then decode of the codeword with a 12-bit burst), dv2 the Viterbi
; program of viterbi_irq_g on its K = 5 block; each gives the words,
; registers and cycle count it gives alone (cycle_model_cipher_state,
; cycle_model_viterbi_state)
device dv1 dogwood-g
device dv2 dogwood-g
device dv1
load cipher_irq_g
display off
change x:$20 $1111
change x:$21 $ddd2
change x:$22 $3333
change x:$23 $4444
change x:$24 $5555
change x:$25 $6666
change x:$26 $7777
change x:$27 $8888
change x:$28 $9999
change x:$29 $aaaa
change x:$2a $bbbb
change x:$2b $4dcc
change x:$2c $65e3
change x:$2d $835f
change pc $a0
break #1 pc==$1b6
device dv2
load viterbi_irq_g
load viterbi_irq_g_k5
display off
change pc $a0
break #1 pc==$fb
go
device dv1
display x:$10..$1d
display x:$3f x:$40..$4d
display cyc r7
break #1 off
device dv2
go
display y:$100..$10c
display cyc r7
quit
