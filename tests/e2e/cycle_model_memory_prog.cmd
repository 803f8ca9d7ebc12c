change r0 $10 r4 $20 r1 $30 n0 $2 x0 $1111 y1 $2222 x:$10..$17 $1234 y:$20..$27 $5678 x:$10 $0a01 y:$20 $0b01 x:$30 $abcd y:$30 $4321
asm p:$40 move x:(r0)+,x1 y:(r4)+,y0
asm p:$41 move x0,x:(r0)+n0
asm p:$42 move y1,y:(r4)-
asm p:$43 move l:(r1)+,b
asm p:$44 move x1,x:(r0)+ y0,y:(r4)+
asm p:$45 move x:$12,a
asm p:$46 move x0,y:$25
asm p:$47 nop
change pc $40
break #1 pc==$48
go
break #1 off
display off
display a b x0 x1 y0 y1 r0 r1 r4 x:$10..$17 y:$20..$27
