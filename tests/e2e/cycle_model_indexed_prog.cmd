change r0 $10 r4 $20 r5 $28 n0 $2 n4 $3 x0 $1111 y1 $2222 x:$10..$17 $1234 y:$20..$2f $5678 x:$12 $0a01 y:$23 $0b01 x:$234 $0c01
asm p:$40 move x:(r0+n0),x1
asm p:$41 move y:-(r4),y0
asm p:$42 move x0,x:-(r0)
asm p:$43 move y1,y:(r4+n4)
asm p:$44 move l:(r4+n4),b
asm p:$45 move x:(r0+n0),a
asm p:$46 move x:$234,x0
change pc $40
break #1 pc==$48
go
break #1 off
display off
display a b x0 x1 y0 y1 r0 r4 r5 x:$10..$17 y:$20..$2f
