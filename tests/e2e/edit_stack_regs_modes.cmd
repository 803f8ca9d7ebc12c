; loop and stack registers edited at breakpoints inside running do loops,
; in the cycle model (mode 0) on dv0 and in fast mode on dv1: la moved
; nearer in the second turn (the loop's last word, asl, left out), ssh
; pointed at a later word of the body, ssl without its loop flag, sp
; pointed from the inner loop at the outer one, two edits one instruction
; apart, and sp written with its stack-error bit, omr with its underflow
; flag (both modes enter the stack-error vector, which counts in b).  No
; edit restarts the pipeline (no warning); both end every run with the
; same registers, memory and instruction count.
device dv0 dogwood
device dv1 dogwood
device dv0
change fast_mode 0
edit_stack_regs_modes_prog
device dv1
change fast_mode 1
edit_stack_regs_modes_prog
quit
