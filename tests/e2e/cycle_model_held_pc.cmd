; the pc shown at the boundary before an instruction that decode holds: a
; move into sc waits in decode on the instruction ahead, and the boundary
; after that one shows the move's own address.  A breakpoint on the
; address after the move stops once the move has run, and single steps
; pass every address, as in fast mode (dv1).
device dv0 dogwood
device dv1 dogwood
device dv0
change fast_mode 0
asm p:$40 move #$10,r1
asm p:$41 nop
asm p:$42 move y:(r1)-,sc
asm p:$43 move #$22,r2
asm p:$44 move #$33,r3
asm p:$45 jmp $45
change y:$10 $0005
change pc $40
display off
display r1 r2 sc pc
step
step
step
step
change pc $40
break #1 pc==$43
go
break #1 off
display r1 r2 sc pc
device dv1
change fast_mode 1
asm p:$40 move #$10,r1
asm p:$41 nop
asm p:$42 move y:(r1)-,sc
asm p:$43 move #$22,r2
asm p:$44 move #$33,r3
asm p:$45 jmp $45
change y:$10 $0005
change pc $40
display off
display r1 r2 sc pc
step
step
step
step
change pc $40
break #1 pc==$43
go
break #1 off
display r1 r2 sc pc
quit
