; a loop on the chip, stopped by a breakpoint
asm p:$100 move (r0)+
asm p:$101 nop
asm p:$102 nop
asm p:$103 jmp $100
change r0 0
change x:$10 $123456
break al p:$102
go $100
wait b
display pc r0
