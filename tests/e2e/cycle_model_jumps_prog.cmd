change r0 $48 x0 $4000 a $0000000000 b $0000000000
asm p:$40 inc a
asm p:$41 jmp $45
asm p:$42 inc b
asm p:$43 inc b
asm p:$44 inc b
asm p:$45 jmp (r0)+
asm p:$46 inc b
asm p:$47 inc b
change p:$48 $050c03
asm p:$49 inc b
asm p:$4a inc b
asm p:$4b dec a
change p:$4c $0af080 p:$4d $00004f
asm p:$4e inc b
asm p:$4f inc a
asm p:$50 jmp $50
change pc $40
break #1 pc==$50
go
break #1 off
display off
display a b r0 sr
