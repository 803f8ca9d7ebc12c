change y:$100 $4f30 y:$101 $ff16 y:$102 $c397 y:$103 $2082
change x:$0 0 a 0 b 0 r0 0 r1 0
asm p:$ba inc a
asm p:$bb nop
asm p:$bc inc b
asm p:$bd nop
asm p:$100 move x:$0,r1
asm p:$101 move (r1)+
asm p:$102 movep #$3000,x:$fffe
asm p:$104 andi #$fc,mr
asm p:$105 movep #$101,x:$ff9e
asm p:$107 movep #2,x:$ff9b
asm p:$109 movep #0,x:$ff9c
asm p:$10b movep #$f8ac,x:$ff9f
asm p:$10d movep #$4000,x:$ffa6
asm p:$10f movep #$1031,x:$ffa8
asm p:$111 movep #$bf,x:$ffaf
asm p:$113 move y:$100,x0
asm p:$114 movep x0,x:$ffac
asm p:$115 movep #$0100,x:$ffa7
asm p:$117 move r1,x:$0
asm p:$118 nop
asm p:$119 do #8,$120
asm p:$11b do #$200,$11f
asm p:$11d move (r0)+
asm p:$11e nop
asm p:$11f nop
asm p:$120 debug
asm p:$121 nop
change pc $100
break #9 cyc>=20000
go
break #9 off
display off
display a b r0 r1 pc la lc sp sr
evaluate x:$0
