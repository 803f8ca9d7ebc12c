; Programs that write a register right before using it give the same
; registers, memory and instruction count in the cycle model (dv0) and
; in fast mode (dv1) on dogwood-q
device dv0 dogwood-q
device dv1 dogwood-q
hazard_modes_all
quit
