; program and data in external memory on dogwood-c (program at p:$9840,
; data from $1100, 24-bit words in memory), run in the cycle model (mode 0) on dv0 and in fast mode on dv1, with bcr 31 and
; then bcr 1: the same registers and memory on both.  A register loaded
; from a 24-bit word and stored by the next instruction writes the low
; 16 bits, as the register holds them.
device dv0 dogwood-c
device dv1 dogwood-c
device dv0
change fast_mode 0
cycle_model_external_data_prog
device dv1
change fast_mode 1
cycle_model_external_data_prog
quit
