; a breakpoint at the target of a conditional jump that falls through
; (jcs after inc a), in the cycle model (mode 0) on dv0
; and in fast mode on dv1: the run stops only when the word after the
; jump has run and the pc reaches the target in sequence, with the same
; registers and history
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_fall_through_prog
device dv1
change fast_mode 1
cycle_model_fall_through_prog
quit
