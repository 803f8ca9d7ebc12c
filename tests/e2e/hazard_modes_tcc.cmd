; the address register a taken tcc just moved, stored one instruction
; later and at once by a two-word store, and by the next pair's source
change a 0 b 0 x0 $5 r0 $33 r1 $11 r2 $44 r3 $22
asm p:$40 tst a
asm p:$41 teq x0,a r0,r1
asm p:$42 nop
asm p:$43 move r1,x:$20
asm p:$44 teq x0,b r2,r3
asm p:$45 move r3,x:>$21
asm p:$47 teq x0,a r1,r2
asm p:$48 move r2,x:$22
asm p:$49 nop
change pc $40
break #1 pc==$49
go
break #1 off
display off
display a b r0 r1 r2 r3 pc
display ictr
display x:$20..$22
