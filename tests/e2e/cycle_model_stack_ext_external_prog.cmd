change a $0000000000 b $0000000014
change omr $1000 sz $30 ep $1100 bcr $4
asm p:$40 jsr $50
asm p:$41 inc b
asm p:$42 jmp $42
asm p:$50 inc a
asm p:$51 dec b
asm p:$52 jsne $50
asm p:$53 movec sp,r1
asm p:$54 rts
change pc $40
break #1 pc==$42
go
break #1 off
display off
display a b r1 sp sc ep omr
display x:$1100..$110d
