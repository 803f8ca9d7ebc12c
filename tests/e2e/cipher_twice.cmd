; the cipher example programs (examples/cipher_g.lod and cipher_q.lod) run
; again in the same session: a reset puts the coprocessor in its reset
; state (encen off, no command), so enabling it raises its request again
; and the program reaches its end each time, with the same results; after
; "reset s" the program is loaded again.  Mode 0, the only one in which the
; coprocessor acts.  dv1 (dogwood-g) and dv2 (dogwood-q) each hold a
; program; a reset of one leaves the other's coprocessor as it was.
device dv1 dogwood-g
device dv2 dogwood-q
device dv2 off
device dv1
load cipher_irq_g
display off
break #1 pc==$1b6
go $a0
display x:$3f x:$10..$12
evaluate r7
change x:$3f 0
change x:$10..$12 0
reset d
display encen encwsr
go $a0
display x:$3f x:$10..$12
evaluate r7
reset s
load cipher_irq_g
display off
break #1 pc==$1b6
go $a0
display x:$3f x:$10..$12
evaluate r7
device dv1 off
device dv2 on
device dv2
load cipher_irq_q
display off
break #1 pc==$1b6
go $a0
display encen encwsr
; dv1's reset and run leave dv2's coprocessor enabled
device dv1 on
device dv2 off
device dv1
reset d
go $a0
evaluate r7
device dv1 off
device dv2 on
device dv2
display encen encwsr
change x:$3f 0
reset d
go $a0
display x:$3f x:$10..$12
evaluate r7
quit
