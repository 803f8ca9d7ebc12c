; wait woken by irqa: a timed pin input file drives irqa in edge mode
; into a program that waits for each interrupt (a fast one counting in
; b1) until b holds the count of edges in x0; the cycle model (mode 0) on dv0 and fast mode on dv1.  Each interrupt
; returns to the word after the wait; count and registers agree.
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_wait_prog
device dv1
change fast_mode 1
cycle_model_wait_prog
quit
