; trap as a loop's last word (each pass runs vector 8's inc b)
change a 0 b 0 x0 $123
asm p:$8 inc b
asm p:$9 nop
asm p:$40 do #3,$44
asm p:$42 inc a
asm p:$43 trap
asm p:$44 nop
asm p:$45 nop
asm p:$46 nop
asm p:$47 nop
asm p:$48 nop
asm p:$49 nop
change pc $40
break #1 pc==$49
go
break #1 off
display off
display a b la lc sp sr omr pc
display ictr
