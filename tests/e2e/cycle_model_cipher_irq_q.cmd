; the cipher program of cipher_irq_q (dogwood-q, enc at x:$ffa8, request
; line 5, vector $28) in the cycle model (mode 0): the
; encode's fourteen words, the decode of the codeword with a 12-bit burst
; and the three interrupts as at instruction level, at another cycle count
device dv1 dogwood-q
device dv1
load cipher_irq_q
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
break #1 pc==$1b6
go $a0
display x:$10..$1d
display x:$3f
display x:$40..$4d
evaluate r7
quit
