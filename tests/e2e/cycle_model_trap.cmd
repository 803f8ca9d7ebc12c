; trap and trapcc run in the cycle model (mode 0) on
; dv0 and in fast mode on dv1: each taken trap runs the two words at its
; vector (a fast interrupt counting in b), and both show the same
; registers (mode 0 takes two cycles more for each taken trap: the
; refill behind its jump to the vector)
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_trap_prog
device dv1
change fast_mode 1
cycle_model_trap_prog
quit
