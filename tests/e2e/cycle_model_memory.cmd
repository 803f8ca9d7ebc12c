; X, Y, L and dual X:Y moves reading and writing data memory through both
; address units, run in the cycle model (mode 0) on dv0
; and in fast mode on dv1, show the same registers and memory on both
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_memory_prog
device dv1
change fast_mode 1
cycle_model_memory_prog
quit
