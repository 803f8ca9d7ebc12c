; Programs that write a register right before using it give the same
; registers, memory and instruction count in the cycle model (dv0) and
; in fast mode (dv1) on dogwood
device dv0 dogwood
device dv1 dogwood
hazard_modes_all
quit
