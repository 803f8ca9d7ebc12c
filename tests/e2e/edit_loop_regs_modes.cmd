; control registers edited at a breakpoint inside a do loop, in the cycle
; model (mode 0) on dv0 and in fast mode on dv1: lc lowered at the loop's
; last word in its second turn (the fetch has gone back to the start for
; the next turn already), and in a second run sc, sz, ep, vba, sr (the
; loop flag kept), ssl (its loop flag kept) and omr in the second turn.
; The pipeline takes every edit without restarting (no warning), and both
; end with the same registers, memory and instruction count.
device dv0 dogwood
device dv1 dogwood
device dv0
change fast_mode 0
edit_loop_regs_modes_prog
device dv1
change fast_mode 1
edit_loop_regs_modes_prog
quit
