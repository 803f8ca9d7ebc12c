; each case on dv0 in the cycle model (mode 0, the default after reset)
; and on dv1 in fast mode
device dv0
reset s
hazard_modes_rep
device dv1
reset s
change fast_mode 1
hazard_modes_rep
device dv0
reset s
hazard_modes_jumps
device dv1
reset s
change fast_mode 1
hazard_modes_jumps
device dv0
reset s
hazard_modes_tcc
device dv1
reset s
change fast_mode 1
hazard_modes_tcc
device dv0
reset s
hazard_modes_illegal
device dv1
reset s
change fast_mode 1
hazard_modes_illegal
device dv0
reset s
hazard_modes_trap
device dv1
reset s
change fast_mode 1
hazard_modes_trap
device dv0
reset s
hazard_modes_loopend
device dv1
reset s
change fast_mode 1
hazard_modes_loopend
device dv0
reset s
hazard_modes_nested
device dv1
reset s
change fast_mode 1
hazard_modes_nested
device dv0
reset s
hazard_modes_stack
device dv1
reset s
change fast_mode 1
hazard_modes_stack
device dv0
reset s
hazard_modes_vector
device dv1
reset s
change fast_mode 1
hazard_modes_vector
