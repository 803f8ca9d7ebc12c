; the Viterbi program of viterbi_irq_q (dogwood-q, viac at x:$ffb0,
; request line 4, vector $70, the K = 7 block) in the cycle model (mode 0): the decoded bits at y:$100..$10c are the message, as
; at instruction level, at another cycle count
device dv1 dogwood-q
device dv1
load viterbi_irq_q
load viterbi_irq_q_k7
display off
display x:$0..$9
break #1 pc==$fb
go $a0
display y:$100..$10c
display vcsr vmr vtcr vdoca cyc
evaluate r7
quit
