; go and the stop service: breakpoints planted on the chip, served at each stop
asm p:$100 move (r0)+
asm p:$101 nop
asm p:$102 nop
asm p:$103 jmp $100
change r0 0
break al p:$102
go $100
wait b
display pc r0
; count 3: two hits step over the planted word, the third halts
break #1 al p:$102 3
go
wait b
display pc r0
; i2 counts and never stops; #2 ends the run at its second hit
break off
break al p:$101 i2
break al p:$103 2
go
wait b
display pc r0 cnt2
; go to the third hit of #2, passing #1 by
break off
break al p:$101
break al p:$102
go $100 #2 :3
wait b
display pc r0
; an action command, then the stop
break off
break al p:$101 x change r1 $55
go
wait b
display pc r0 r1
; the debug port's breakpoint unit
break off
break p:$102
go
wait b
display pc r0
; an armed start goes when the armed cores are started
break off
break al p:$101
change pc $100
go s
system -c $RELAYCTL start
wait b
display pc r0
; a debug instruction of the program itself
break off
asm p:$102 debug
go $100
wait b
display pc r0
; the debug port's unit on the program address bus
break off
asm p:$102 nop
change r0 0
break pa p:$102
go $100
wait b
display pc r0
; a reset start plants nothing: the breakpoint's word stays as it was
break off
break al p:$101
go r
force b
display p:$101
quit
