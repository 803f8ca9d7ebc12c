; a flag bit polled with jclr in a loop that a bset ends, then jsset into a
; subroutine that returns, run in the cycle model (mode 0) on dv0 and in fast mode on dv1, stop at the same
; breakpoint with the same registers, memory, cycle count and history
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_bit_poll_prog
history
device dv1
change fast_mode 1
cycle_model_bit_poll_prog
history
quit
