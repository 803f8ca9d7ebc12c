; register edits while instructions are in flight: dv0 in the cycle model
; (mode 0), dv1 in fast mode, both stopped at the same
; boundary of a straight-line program; r0, a and sr are changed and the
; runs go on to the same registers and memory.  In mode 0 the edit goes
; through the pipeline (no restart, no warning, no cycles of its own).  A
; nop before the end keeps the last store ahead of the stop.
device dv0 dogwood
device dv1 dogwood
device dv0
change fast_mode 0
asm p:$40 move #$10,r0
asm p:$41 move #$20,r4
asm p:$42 move x:(r0)+,x0 y:(r4)+,y0
asm p:$43 mac x0,y0,a x:(r0)+,x1
asm p:$44 add x1,a y:(r4)+,y1
asm p:$45 move x:(r0)+,x0
asm p:$46 move a,y:(r4)+
asm p:$47 move r0,x:$30
asm p:$48 nop
asm p:$49 jmp $49
change x:$10..$17 $1000
change x:$20..$27 $0100
change y:$20..$27 $2000
change y:$30..$37 $4000
break #1 pc==$44
go $40
break #1 off
change r0 $20
change a $0000100000
change sr $0309
break #2 pc==$49
go
break #2 off
display off
display a r0 r4 x0 x1 y0 y1 sr pc
display x:$30
display y:$20..$23
device dv1
change fast_mode 1
asm p:$40 move #$10,r0
asm p:$41 move #$20,r4
asm p:$42 move x:(r0)+,x0 y:(r4)+,y0
asm p:$43 mac x0,y0,a x:(r0)+,x1
asm p:$44 add x1,a y:(r4)+,y1
asm p:$45 move x:(r0)+,x0
asm p:$46 move a,y:(r4)+
asm p:$47 move r0,x:$30
asm p:$48 nop
asm p:$49 jmp $49
change x:$10..$17 $1000
change x:$20..$27 $0100
change y:$20..$27 $2000
change y:$30..$37 $4000
break #1 pc==$44
go $40
break #1 off
change r0 $20
change a $0000100000
change sr $0309
break #2 pc==$49
go
break #2 off
display off
display a r0 r4 x0 x1 y0 y1 sr pc
display x:$30
display y:$20..$23
quit
