change r0 $10 r4 $20 r1 $30 r5 $40 x0 $1111 y1 $2222 x:$10..$17 $1234 y:$20..$27 $5678 x:$10 $0a01 y:$20 $0b01
asm p:$40 move x:(r0)+,x0 y:(r4)+,y0
asm p:$41 move x0,x:(r1)+ y0,y:(r5)+
asm p:$42 move x:(r0)+,x1
asm p:$43 move x1,y:(r5)+
asm p:$44 clr b
asm p:$45 sub x0,b
asm p:$46 nop
asm p:$47 move b,y:(r5)+
asm p:$48 nop
change pc $40
break #1 pc==$49
go
break #1 off
display off
display b x0 x1 y0 sr r1 r5 x:$30..$33 y:$40..$43
