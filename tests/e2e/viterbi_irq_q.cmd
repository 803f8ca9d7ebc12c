; the program of examples/make_viterbi_q.cmd on dogwood-q (viac at
; x:$ffb0, request line 4, vector $70) over a block of the K = 7 code
; 133/171: 187 message bits and the zero tail, coded, with noise (the
; block in viterbi_irq_q_k7.lod, made by the tests from a fixed seed);
; four decision words a step go to y:$400 on, the traceback packs the
; decoded bits at y:$100..$10c, which are the message
device dv1 dogwood-q
device dv1
load viterbi_irq_q
load viterbi_irq_q_k7
display off
display x:$0..$9
break #1 pc==$fb
go $a0
display y:$100..$10c
display vcsr vmr vtcr vdoca
evaluate r7
quit
