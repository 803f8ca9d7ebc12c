; Programs that write a register right before using it give the same
; registers, memory and instruction count in the cycle model (dv0) and
; in fast mode (dv1) on dogwood-a
device dv0 dogwood-a
device dv1 dogwood-a
hazard_modes_all
quit
