; subroutine calls inside a chain of conditional jumps (jsr to a 12-bit
; address after a jump that falls through, bsr with a short displacement
; where a jump taken on the routine's flags lands, jsr through a register
; to a routine that returns with rti), run in the cycle model (mode 0) on dv0 and in fast mode on dv1, stop at the same
; breakpoint with the same registers, stack, cycle count and history
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_calls_prog
history
device dv1
change fast_mode 1
cycle_model_calls_prog
history
quit
