change a $0000000000 b $0000000000 x:$10 $000000
asm p:$40 inc a
change p:$41 $0a1083 p:$42 $000045
asm p:$43 inc b
asm p:$44 jmp $48
change p:$45 $0a1023
asm p:$46 dec b
asm p:$47 jmp $40
change p:$48 $0b10a3 p:$49 $00004c
asm p:$4a inc a
asm p:$4b nop
asm p:$4c inc b
asm p:$4d rts
change pc $40
break #1 pc==$4b
go
break #1 off
display off
display a b sr sp
display x:$10
