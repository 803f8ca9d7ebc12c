; a state saved while the cipher coprocessor encodes, in the cycle model
; (mode 0): the program of cipher_irq_g stopped 60 turns
; into its one-instruction wait for the encode's interrupt, `save s`, the
; session goes on to the end; the state read back with `load s` runs to
; the same end, at the same cycle, with the same result words and status
device dv1 dogwood-g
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
break #2 pc==$ec
go $a0 #2 :60
break #2 off
evaluate r7
save s cycle_model_cipher_state_mid
break #1 pc==$1b6
go
display x:$10..$1d
display x:$3f x:$40..$4d
evaluate r7
load s cycle_model_cipher_state_mid
evaluate r7
display x:$10..$1d
break #1 pc==$1b6
go
display x:$10..$1d
display x:$3f x:$40..$4d
evaluate r7
quit
