change a 0 x0 $000100
asm p:$40 do #3,$45
asm p:$42 bset #8,x:>$20
asm p:$44 add x0,a
asm p:$45 nop
asm p:$46 nop
change pc $40
break #1 pc==$46
go
break #1 off
display off
display a x0 lc la sp pc
display x:$20
