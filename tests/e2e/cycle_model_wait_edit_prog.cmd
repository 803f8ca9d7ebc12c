change a 0 b 0 r0 0 y1 $000001 iprc $000005
asm p:$10 add y1,b
asm p:$11 nop
asm p:$40 andi #$fc,mr
asm p:$41 wait
asm p:$42 move r0,a1
asm p:$43 move y1,x:(r0)+
asm p:$44 nop
asm p:$45 nop
asm p:$46 nop
change pc $40
break #1 cyc>=$20
go
break #1 off
display off
display b r0 y1
change r0 $30 y1 $5
input t irqa cycle_model_wait_edit_pulse
break #2 pc==$46
go
break #2 off
input off
display a b r0 y1 sr
display x:$30
