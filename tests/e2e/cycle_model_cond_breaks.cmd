; breakpoints at the targets of a conditional jump that is taken (jcs
; after inc a carries) and of a short conditional branch that falls
; through (bcs after inc a clears the carry), then single steps over
; both, in the cycle model (mode 0) on dv0 and in fast
; mode on dv1: each stop and step shows the same pc, registers and
; history (break #3 stops a run that missed its breakpoint)
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_cond_breaks_prog
device dv1
change fast_mode 1
cycle_model_cond_breaks_prog
quit
