; conditional jumps and branches (jcc to a 12-bit address and through a
; register, bcc with a short and a long displacement), taken and falling
; through on the flags of the instruction before, run in the cycle model
; (mode 0) on dv0 and in fast mode on dv1, stop at the
; same breakpoint with the same registers, cycle count and history
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_cond_jumps_prog
history
device dv1
change fast_mode 1
cycle_model_cond_jumps_prog
history
quit
