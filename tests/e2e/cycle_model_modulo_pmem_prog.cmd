change a $0000000000 b $0000000000 x0 $000000 y0 $000000 y1 $000000
change x:$20 $000001 x:$21 $000002 x:$22 $000003 x:$23 $000004 x:$24 $000005 x:$25 $000006
change x:$26 $000077 x:$1f $000088 x:$ffc4 $000000 p:$120 $000000 p:$121 $aaaaaa p:$122 $bbbbbb
asm p:$40 movec #5,m0
asm p:$41 move #$20,r0
asm p:$42 move #>$120,r4
asm p:$44 clr a x:(r0)+,x0
asm p:$45 add x0,a x:(r0)+,x0
asm p:$46 add x0,a x:(r0)+,x0
asm p:$47 add x0,a x:(r0)+,x0
asm p:$48 add x0,a x:(r0)+,x0
asm p:$49 add x0,a x:(r0)+,x0
asm p:$4a add x0,a x:(r0)+,x0
asm p:$4b add x0,a x:(r0)+,x0
asm p:$4c add x0,a x:(r0)-,x0
asm p:$4d move a1,x:(r0)-
asm p:$4e move x:(r0)-,b
asm p:$4f movem a1,p:$120
asm p:$51 movep p:$120,x:$ffc4
asm p:$53 movep x:$ffc4,p:$121
asm p:$55 movem p:(r4)+,y1
asm p:$56 movem p:(r4)+,y0
asm p:$57 movep x:$ffc4,p:(r4)
asm p:$58 movem p:$122,b1
asm p:$5a nop
change pc $40
break #1 pc==$5a
go
break #1 off
display off
display a b x0 y0 y1 r0 r4 m0
display x:$1f..$26
display p:$120..$122
display x:$ffc4
