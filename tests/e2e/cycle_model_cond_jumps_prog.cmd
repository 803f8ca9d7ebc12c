change r1 $4f a $0000000000 b $0000000000
asm p:$40 inc a
change p:$41 $0ea045
asm p:$42 inc b
change p:$43 $0e2046
asm p:$44 inc b
asm p:$45 inc b
asm p:$46 dec a
change p:$47 $052403
asm p:$48 nop
change p:$49 $0d104a p:$4a $000003
asm p:$4b inc b
change p:$4c $0ae1aa
asm p:$4d inc b
asm p:$4e inc b
asm p:$4f inc a
asm p:$50 jmp $50
change pc $40
break #1 pc==$50
go
break #1 off
display off
display a b r1 sr
