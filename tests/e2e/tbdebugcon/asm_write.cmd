; one-line assembly writes the chip's program words
asm p:$10 move #5,x0
asm p:$11 jmp $1234
display p:$10..$12
quit
