; Programs that write a register right before using it give the same
; registers, memory and instruction count in the cycle model (dv0) and
; in fast mode (dv1) on dogwood-c
device dv0 dogwood-c
device dv1 dogwood-c
hazard_modes_all
quit
