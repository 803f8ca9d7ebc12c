change a 0 b 0 x0 $000001 sp 0
asm p:$2 inc b
asm p:$3 nop
asm p:$40 movec ssh,x1
asm p:$41 inc a
asm p:$42 inc a
asm p:$43 inc a
asm p:$44 inc a
asm p:$45 inc a
asm p:$46 inc a
asm p:$47 inc a
asm p:$48 movec #0,sp
asm p:$49 nop
asm p:$4a movec ssh,y1
asm p:$4b inc a
asm p:$4c inc a
asm p:$4d inc a
asm p:$4e inc a
asm p:$4f inc a
asm p:$50 inc a
asm p:$51 nop
change pc $40
break #1 pc==$51
go
break #1 off
display off
display a b sp pc sr
