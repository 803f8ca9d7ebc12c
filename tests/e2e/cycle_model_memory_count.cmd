; do and rep with counts read from memory run in the cycle model (mode 0) on dv0 and in fast mode on dv1: a loop takes its
; count from x:(r0)+ (r0 moves on), a repeat in its body from y:$21; both
; show the same registers, lc back at its value before the loop, and stop
; at the same pc
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_memory_count_prog
device dv1
change fast_mode 1
cycle_model_memory_count_prog
quit
