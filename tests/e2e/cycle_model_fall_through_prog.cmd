change a $0000000000 b $0000000000
asm p:$40 inc a
change p:$41 $0e8043
asm p:$42 inc b
asm p:$43 inc a
asm p:$44 jmp $44
change pc $40
break #1 pc==$43
go 20
break #1 off
display off
display a b pc
history
