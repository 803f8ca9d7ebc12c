; an input file bound to a program address feeds the chip at each debug
; stop there until it ends: the eof breakpoint then halts the run
display off
asm p:$100 move #$000101,x0
asm p:$102 debug
asm p:$103 jmp $100
change r0 $10
change r1 1
input p:$102 run_eof_vals
break eof
go $100
wait b
display pc
display x:$10
quit
