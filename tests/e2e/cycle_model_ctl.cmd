; moves of the control registers run in the cycle model (mode 0) on dv0 and in fast mode on dv1: movec sets up a
; modulo buffer, straight-line parallel moves walk it past its end, movec
; saves and restores the modifier through memory and a long immediate,
; movem moves words to and from program memory, lua and lra compute
; addresses into registers of both kinds;
; both show the same registers and memory
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_ctl_prog
device dv1
change fast_mode 1
cycle_model_ctl_prog
quit
