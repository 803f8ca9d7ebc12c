change a 0 b 0 x0 $000001
asm p:$8 inc b
asm p:$9 add x0,a
asm p:$40 trap
asm p:$41 tst a
asm p:$42 trapeq
asm p:$43 trapne
asm p:$44 inc a
asm p:$45 trap
asm p:$46 nop
asm p:$47 nop
change pc $40
break #1 pc==$47
go
break #1 off
display off
display a b x0 pc sr
