; one-instruction wait loops of bit-test jumps (jclr and jset back to
; themselves) and a bit-test call, in the cycle model (mode 0) on dv0 and in fast mode on dv1: a breakpoint at the
; loop's own word stops at every turn, a step stays on the loop until the
; bit changes, then goes to the word after it or to the call's target
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_bit_wait_prog
device dv1
change fast_mode 1
cycle_model_bit_wait_prog
quit
