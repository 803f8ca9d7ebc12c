; the data bus's files on dogwood-c in the cycle model (mode 0) on dv0 and in fast mode on dv1: an input file gives
; the reads of external memory the same words in the same order, and a
; store made right before a stop reaches the output files closed there
device dv0 dogwood-c
device dv1 dogwood-c
device dv0
change fast_mode 0
display off
cycle_model_bus_files_prog
device dv1
change fast_mode 1
display off
cycle_model_bus_files_prog
quit
