change a $000010 b $000100 x0 $000002 y0 $000300 r0 $10 r4 $30
asm p:$40 do #3,$48
asm p:$42 add x0,a
change p:$43 $081848
change p:$44 $09bc4d
asm p:$45 add y0,b
change p:$46 $083000
change p:$47 $000020
asm p:$48 nop
asm p:$49 nop
change pc $40
break #1 pc==$49
go
break #1 off
display off
display a b x0 y0 r0 r4 lc sr pc
display x:$10..$12
display y:$2d..$2f
display x:$20
