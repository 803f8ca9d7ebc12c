change a 0 b 0 x1 0
asm p:$8 inc b
asm p:$9 move #>$11,x1
asm p:$40 inc a
asm p:$41 trap
asm p:$42 inc a
asm p:$43 inc a
asm p:$44 jmp $44
change pc $40
go 40
display off
display a b x1 pc
