change x0 $4000 x1 $1234 y0 $3000 y1 $0fed a $0012340000 b $0000000000
asm p:$40 tst b
asm p:$41 add x0,a ifeq
asm p:$42 sub y1,a ifne
asm p:$43 mac x1,y0,b ifeq.u
asm p:$44 cmp x0,a
asm p:$45 add y1,b ifgt.u
asm p:$46 asl a iflt
asm p:$47 move a,x1
asm p:$48 nop
change pc $40
break #1 pc==$49
go
break #1 off
display off
display a b x1 sr
