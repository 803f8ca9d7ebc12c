change x:$10 $000003
change y:$21 $000004
change a $0 b $0 r0 $10 lc $1234
asm p:$40 do x:(r0)+,$45
asm p:$42 inc a
asm p:$43 rep y:$21
asm p:$44 inc b
asm p:$45 nop
asm p:$46 movec lc,x1
asm p:$47 move r0,x0
asm p:$48 nop
change pc $40
break #1 pc==$48
go
break #1 off
display off
display a b x0 x1 r0 lc la sp sr
