; Stores of registers that the instruction just before loaded, and a
; data-ALU operation whose condition codes sr keeps, run in the cycle model
; (mode 0) on dv0 and in fast mode on dv1: the same
; registers, sr and memory on both
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_stores_prog
device dv1
change fast_mode 1
cycle_model_stores_prog
quit
