; irqa in edge mode, driven from a timed pin input file, interrupts a
; program in the cycle model (mode 0) on dv0 and in
; fast mode on dv1: each falling edge runs the two words at the vector (a
; fast interrupt counting in b1) and the main loop waits until b holds
; the count of edges in x0.  When an edge is taken differs between the
; models; the count and the registers do not.
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_irqa_prog
device dv1
change fast_mode 1
cycle_model_irqa_prog
quit
