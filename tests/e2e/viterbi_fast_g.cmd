; the program of viterbi_irq_g in instruction-level simulation (fast_mode
; 1): its moves reach only the viac register views, so the accelerator
; takes no command -- it stays stopped after its power-on reset (vcsr
; STAT 0), stores no decision word and raises no request -- and the
; program never leaves its wait for the interrupt (p:$c7); r7 stays 0.
; The coprocessors act in cycle-accurate simulation only
device dv1 dogwood-g
device dv1
load viterbi_irq_g
load viterbi_irq_g_k5
display off
change fast_mode 1
break #1 pc==$c7
go $a0 #1 :3000
display pc r7
display vptr vmr vtcr vcsr vdoca
display y:$400..$403
display x:$30
quit
