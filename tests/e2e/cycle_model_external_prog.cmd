change r0 $10 r4 $20 x0 $4000 x1 $1234 y1 $0fed x:$10..$13 $55 y:$20..$23 $66
change bcr $1f
asm p:$8040 move x:(r0)+,x0 y:(r4)+,y0
asm p:$8041 add x0,a
asm p:$8042 move l:(r0)+,b
asm p:$8043 move #$123456,x1
asm p:$8045 mac x0,y1,b y:(r4)+,y1
asm p:$8046 nop
change pc $8040
break #1 pc==$8047
go
break #1 off
display off
display a b x0 x1 y0 y1 r0 r4 x:$10..$13 y:$20..$23
change bcr $1
change pc $8040
break #1 pc==$8047
go
break #1 off
display a b x0 x1 y0 y1 r0 r4 x:$10..$13 y:$20..$23
