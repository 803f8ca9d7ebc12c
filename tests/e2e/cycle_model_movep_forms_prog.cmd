change a 0 b 0 x0 0 x:$ffff $000123
change p:$40 $08f47e p:$41 $000300
asm p:$42 movep x:<<$fffe,a1
change p:$43 $08f1bf p:$44 $123456
asm p:$45 movep x:<<$ffff,b1
change p:$46 $077425 p:$47 $000000
change p:$48 $087460
asm p:$49 move #$55,x0
asm p:$4a nop
change pc $40
break #1 pc==$4a
go
break #1 off
display off
display a b x0 pc
display x:$fffe..$ffff
