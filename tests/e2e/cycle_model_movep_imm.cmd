; movep with an extension word: an immediate into the bus control
; register and into peripheral registers, then words from the
; peripheral registers into memory at long absolute addresses,
; run in the cycle model (mode 0) on dv0
; and in fast mode on dv1: the same registers, memory, cycle count and
; history
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_movep_imm_prog
history
device dv1
change fast_mode 1
cycle_model_movep_imm_prog
history
quit
