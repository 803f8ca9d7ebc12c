; rep runs in the cycle model (mode 0) on dv0 and in
; fast mode on dv1: a repeated mac with its parallel moves sums a product
; of two tables, a register count shifts an accumulator, lc comes back to
; the value it held before each rep; both show the same registers and
; memory and stop at the same pc
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_loops_prog
device dv1
change fast_mode 1
cycle_model_loops_prog
quit
