; The filter of fir.lod (a do loop of eight turns, a repeated mac inside)
; runs in the cycle model (mode 0) on dv0 and in fast
; mode on dv1: both stop at done (p:$51) with the same registers, la, lc,
; stack and filtered samples.  The last sample's store (at $50, the
; loop's last word, just before the stop) shows at the stop in mode 0 as
; in fast mode, and one more step keeps it.
device dv0 dogwood
device dv1 dogwood
device dv0
load run_mode0_fir
change fast_mode 0
break #1 pc==$51
go $40
break #1 off
display off
display a r0 r1 r5 pc la lc sp sc sr
display y:$200..$207
step 1
display y:$207
device dv1
load run_mode0_fir
change fast_mode 1
break #1 pc==$51
go $40
break #1 off
display off
display a r0 r1 r5 pc la lc sp sc sr
display y:$200..$207
quit
