; a program (examples/make_viterbi_g.cmd) drives the Viterbi accelerator
; of dogwood-g (viac at x:$ff90, request line 6) in cycle-accurate
; simulation over a block of the K = 5 code 23/33 (vptr $0379): 189
; message bits and the zero tail, coded, with noise (the block and its
; parameters in viterbi_irq_g_k5.lod, made by the tests from a fixed
; seed).  Command 3, vptr, vmr (EDM, PMI, DMA, PCIE), vdiba, vdoba, vtcr
; 193, command 4, the start metrics, command 7; the interrupt of
; processing complete at $1C; the traceback in DSP code packs the decoded
; bits at y:$100..$10c, which are the message; r7 counts the interrupt
device dv1 dogwood-g
device dv1
load viterbi_irq_g
load viterbi_irq_g_k5
display off
display x:$0..$9
break #1 pc==$fb
go $a0
display y:$100..$10c
display vcsr vmr vtcr vdoca
evaluate r7
quit
