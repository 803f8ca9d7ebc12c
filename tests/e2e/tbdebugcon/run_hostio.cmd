; a program's host I/O on the chip: loading a program that has __send and
; __receive plants the pair; each request is served at its stop and the
; program runs on to its own debug instruction
load run_hostio.cld
asm p:$100 jsr $140
asm p:$102 move #$20,a1
asm p:$104 jsr $140
asm p:$106 move #$30,a1
asm p:$108 jsr $148
asm p:$10a move (r0)+
asm p:$10b debug
asm p:$140 rts
asm p:$148 rts
disassemble p:$100..$10b
change y:$10 3
change y:$11 1
change y:$12 3
change y:$20 $68
change y:$21 $69
change y:$22 $a
change y:$30 $77
change y:$31 $77
change a1 $10
change b1 3
change r0 0
go $100
wait b
display pc r0
display y:$30..$31
display p:$140
quit
