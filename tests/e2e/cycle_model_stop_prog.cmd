change a 0 b 0 x0 $000004 y1 $000001 iprc $000005
asm p:$10 add y1,b
asm p:$11 add x0,a
asm p:$40 andi #$fc,mr
asm p:$41 stop
asm p:$42 cmp x0,b
asm p:$43 jne $41
asm p:$45 nop
asm p:$46 nop
change pc $40
input t irqa cycle_model_irqa_pulses
break #1 pc==$46
go
break #1 off
input off
display off
display a b x0 y1 sr
