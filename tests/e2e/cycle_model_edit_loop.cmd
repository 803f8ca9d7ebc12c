; The filter of fir.lod stopped inside its do loop (the second turn, at the
; macr) in the cycle model (mode 0) on dv0 and in fast
; mode on dv1; r0, a and sr are changed and both go on to done (p:$51)
; with the same registers, la, lc, stack and samples: the loop goes on
; after the edit.  The last sample's store shows at the stop in mode 0 as
; in fast mode, and one more step keeps it.
device dv0 dogwood
device dv1 dogwood
device dv0
load run_mode0_fir
change fast_mode 0
break #1 pc==$4f
go $40
go
break #1 off
display off
display a r0 sr pc lc
change r0 2
change a $0010000000
change sr $8309
break #2 pc==$51
go
break #2 off
display a r0 r1 r5 pc la lc sp sc sr
display y:$200..$207
step 1
display y:$207
device dv1
load run_mode0_fir
change fast_mode 1
break #1 pc==$4f
go $40
go
break #1 off
display off
display a r0 sr pc lc
change r0 2
change a $0010000000
change sr $8309
break #2 pc==$51
go
break #2 off
display a r0 r1 r5 pc la lc sp sc sr
display y:$200..$207
quit
