; the program of tbdebugcon/run_go.cmd with the same stops in the
; simulator: the chip's stops must show the same registers
asm p:$100 move (r0)+
asm p:$101 nop
asm p:$102 nop
asm p:$103 jmp $100
change r0 0
break p:$102
go $100
display pc r0
go :3
display pc r0
break off
break #1 p:$101 i2
break #2 p:$103
go :2
display pc r0 cnt2
break off
break #1 p:$101
break #2 p:$102
go $100 #2 :3
display pc r0
break off
break p:$101 x change r1 $55
go
display pc r0 r1
quit
