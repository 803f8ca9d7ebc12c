; finish and next li over the recursive calls of compiled C: rec
; (cdb_frames) keeps its return address on the software stack, total
; (cdb_multi) goes through the prolog routine and calls twice as well.
; Each command stops in the activation it started from (checked with
; where), not in a deeper one that returns to the same address first.
; The same session in fast mode, then in the cycle-accurate mode 0.
display off
change fast_mode 1
cdb_recursion_run
reset d
cdb_recursion_run
quit
