change x0 $000111 x1 $000222 y0 $000333 y1 $000444 a $0 b $0
change bpmrh $5a
asm p:$40 movec #3,m2
asm p:$41 move #$20,r2
asm p:$42 move x0,x:(r2)+
asm p:$43 move x1,x:(r2)+
asm p:$44 move y0,x:(r2)+
asm p:$45 move y1,x:(r2)+
asm p:$46 move x:(r2)+,a
asm p:$47 move x:(r2)+,b
asm p:$48 movec m2,x:$30
asm p:$49 movec #>$ffffff,m2
asm p:$4b move x:(r2)+,x0
asm p:$4c move x:(r2)+,x1
asm p:$4d movec x:$30,m3
asm p:$4e movec m3,y:(r2)+
asm p:$4f movec #$15,lc
asm p:$50 movec lc,y0
asm p:$51 move #$a0,r4
asm p:$52 movem a1,p:(r4)+
asm p:$53 movem x1,p:(r4)+
asm p:$54 movem y0,p:$90
asm p:$56 movem p:-(r4),b0
asm p:$57 movem p:$90,r3
asm p:$59 movem p:$a0,y1
asm p:$5b lua (r2)+,r5
asm p:$5c lua (r4+$3),n4
asm p:$5d lua (r4)-n4,x0
asm p:$5e lra r4,n6
asm p:$5f lra >$100,r6
asm p:$61 move x:(r6)+,a0
asm p:$62 nop
change pc $40
break #1 pc==$63
go
break #1 off
display off
display a b x0 x1 y0 y1 r2 r3 r4 r5 r6 n4 n6 m2 m3 lc
display x:$20..$23
display x:$30 y:$24
display p:$a0..$a1
display p:$90
