; two devices of different types side by side
change pc $40
asm p:$40 move (r0)+
asm p:$41 jmp $40
display off
display on r0 cyc
; a device made beside the current one runs along with it: step runs
; dv0, which stays current
device dv1 dogwood
step 5
change r0 $10
evaluate h r0
; a write of pc (here the pc it stands at) refills from there: dv0 runs
; three cycles behind dv1 from now on
change pc $41
; dv1's program and breakpoint
device dv1
change pc $40
asm p:$40 move (r1)+
asm p:$41 move (r1)+
asm p:$42 jmp $40
display off
display on r1 cyc
break #1 pc==$42
device dv0
break #1 pc==$41
; the first device to stop ends the run for both and becomes current;
; each display is its device's state at its stop
go
go
go
; a halting breakpoint of the other device ends a step; the step left
; unfinished on dv0 ends the trace of dv1, and the trace left on dv1 the
; next step of dv0
step 2
trace 2
step 20 h
; both stop in the same cycle: the run ends with dv1 current, and the next
; run cannot start while dv0 is stopped beside it
go
go
quit
