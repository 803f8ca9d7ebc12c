; jmp to a 12-bit address, through a register and to a long address, and
; bra with a short displacement, run in the cycle model (mode 0) on dv0 and in fast mode on dv1, stop at the same
; breakpoint with the same registers
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_jumps_prog
history
device dv1
change fast_mode 1
cycle_model_jumps_prog
history
quit
