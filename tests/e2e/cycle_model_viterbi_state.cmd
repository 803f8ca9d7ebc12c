; a state saved while the Viterbi accelerator decodes, in the cycle model
; (mode 0): the program of viterbi_irq_g stopped 150
; turns into its one-instruction wait for the interrupt of processing
; complete, `save s`, the session goes on to the end; the state read back
; with `load s` runs to the same end, at the same cycle, with the same bits
device dv1 dogwood-g
device dv1
load viterbi_irq_g
load viterbi_irq_g_k5
display off
break #2 pc==$c7
go $a0 #2 :150
break #2 off
display vdoca cyc
save s cycle_model_viterbi_state_mid
break #1 pc==$fb
go
display y:$100..$10c
display cyc r7
load s cycle_model_viterbi_state_mid
display vdoca cyc
display y:$100..$10c
break #1 pc==$fb
go
display y:$100..$10c
display cyc r7
quit
