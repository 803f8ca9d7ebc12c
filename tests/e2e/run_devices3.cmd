; three devices: each loops, each has a breakpoint of its own
change pc $40
asm p:$40 move (r0)+
asm p:$41 move (r0)+
asm p:$42 move (r0)+
asm p:$43 jmp $40
display off
display on r0
break #1 r0==$5
; dv2 is made by switching its slot on: it runs along
device dv2 on
device dv1
change pc $40
asm p:$40 move (r0)+
asm p:$41 jmp $40
display off
display on r0
break #1 r0==$3
device dv2
change pc $40
asm p:$40 nop
asm p:$41 jmp $40
display off
display on pc
break #1 pc==$41 n
device dv0
; dv1 stops first and becomes current; dv2's breakpoint only notes
go
; dv0 stops, and dv1, whose condition still holds, stops in the same
; cycle: the run ends with dv1 current
go
evaluate h r0
; a step cannot start while dv0 is stopped beside dv1: it says so and
; makes dv0 current; the next step runs dv0, and dv1 ends the step it
; was given
break #1 off
step 3
step 3
evaluate h r0
quit
