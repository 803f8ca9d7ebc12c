change r0 $10 x0 $4000 x1 $1234 y1 $0fed x:$10..$13 $55
asm p:$40 move x0,a
asm p:$41 tfr x0,b y1,a
asm p:$42 add x0,a
asm p:$43 move a,y1
asm p:$44 move x1,r3
asm p:$45 move (r3)+
asm p:$46 mac x0,y1,b
asm p:$47 nop
change pc $40
break #1 pc==$48
go
break #1 off
display off
display a b x0 x1 y0 y1 r0 r3 sr x:$10..$13
