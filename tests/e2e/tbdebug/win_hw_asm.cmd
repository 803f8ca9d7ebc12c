; the Assembly window reads each row from the chip as one block read of
; three words
asm p:$100 move #$123456,x0
asm p:$102 nop
asm p:$103 jmp $100
change pc $100
; planted breakpoints show in the window: blue enabled, magenta disabled
break al p:$102
break al p:$103
break #2 d
system -c $RELAYCTL trace on
