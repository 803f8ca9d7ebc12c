; Moves through (Rn+Nn), -(Rn) and long absolute addresses, run in the
; cycle model (mode 0) on dv0 and in fast mode on dv1,
; show the same registers and memory on both
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_indexed_prog
device dv1
change fast_mode 1
cycle_model_indexed_prog
quit
