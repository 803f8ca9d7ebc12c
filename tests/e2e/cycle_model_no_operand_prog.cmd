change a 0 x0 $000100 x:$21 $000300
asm p:$40 do #3,$47
change p:$42 $0b7120
change p:$43 $000200
asm p:$44 add x0,a
asm p:$45 movep x:>$21,x:$fffe
asm p:$47 nop
asm p:$48 nop
change pc $40
break #1 pc==$48
go
break #1 off
display off
display a x0 lc la sp pc
display x:$20..$21
display x:$fffe
display x:$200
display y:$200
