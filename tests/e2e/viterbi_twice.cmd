; the Viterbi example program decodes its block again after "reset d": the
; reset puts the accelerator in its power-on state, and the program waits
; out its power-on reset and commands it as the first time
device dv1 dogwood-g
device dv1
load viterbi_irq_g
load viterbi_irq_g_k5
display off
break #1 pc==$fb
go $a0
display y:$100..$10c
evaluate r7
change y:$100..$10c 0
reset d
go $a0
display y:$100..$10c
evaluate r7
quit
