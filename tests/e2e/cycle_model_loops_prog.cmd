change x:$10 $1000
change x:$11 $2000
change x:$12 $3000
change x:$13 $4000
change x:$14 $0800
change x:$15 $0400
change x:$16 $0200
change x:$17 $0100
change y:$20 $4000
change y:$21 $2000
change y:$22 $1000
change y:$23 $0800
change y:$24 $0400
change y:$25 $0200
change y:$26 $0100
change y:$27 $0080
change a $0 b $0 r0 $10 r4 $20 lc $1234 y1 $0005
asm p:$40 clr a x:(r0)+,x0 y:(r4)+,y0
asm p:$41 rep #7
asm p:$42 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0
asm p:$43 macr x0,y0,a
asm p:$44 move a,x:$30
asm p:$45 move #>$0300,b
asm p:$47 rep y1
asm p:$48 asl b
asm p:$49 movec lc,x1
asm p:$4a nop
change pc $40
break #1 pc==$4a
go
break #1 off
display off
display a b x0 x1 y1 r0 r4 lc sr
display x:$30
