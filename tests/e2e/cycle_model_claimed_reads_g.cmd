; reads of vptr, vpmara and vpmarb on dogwood-g into every kind of register
change pc $30 a 0 b 0 r2 $2222 r3 $0033 x:$40..$4f 0 x:$1234 $4321
asm p:$30 rep #$10
asm p:$31 nop
asm p:$32 jmp $100
asm p:$100 move #>$5,x0
asm p:$103 move x0,x:$ff92
asm p:$106 move x:$ff92,r1
asm p:$109 move r2,x:$40
asm p:$10c move #>$1234,x0
asm p:$10f move x0,x:$ff99
asm p:$112 move x:$ff99,r5
asm p:$115 move x:$ff92,r6
asm p:$118 move x:$ff99,n5
asm p:$11b move r3,x:$41
asm p:$11e move r3,x:$ff99
asm p:$121 move x:$ff99,n6
asm p:$124 move x:$ff99,x1
asm p:$127 move n6,x:$42
asm p:$12a move x1,x:$43
asm p:$12d bset #2,x:$ff99
asm p:$130 move x:$ff99,n7
asm p:$133 btst #4,x:$ff99
asm p:$136 move sr,x:$44
asm p:$139 jset #6,x:$ff99,$c0
asm p:$13c move #>$77,y1
asm p:$13f move x:$ff99,r7
asm p:$142 move r7,x:$ff92
asm p:$145 move x:$ff92,m7
asm p:$148 move x:$ff92,b
asm p:$14b move #>$3,x0
asm p:$14e move x0,x:$ff92
asm p:$151 move x:$ff92,a
asm p:$154 move #>$1234,x0
asm p:$157 move x0,x:$ff99
asm p:$15a move #>$5,x0
asm p:$15d move x0,x:$ff92
asm p:$160 move x:<<$ff99,r1
asm p:$163 move x:<<$ff92,r2
asm p:$166 move x:<<$ff99,x0
asm p:$169 move r1,x:<<$ff92
asm p:$16c move x:<<$ff92,n1
asm p:$16f move r2,x:$41
asm p:$172 move x:$ff99,r3
asm p:$175 move r3,x:$ff92
asm p:$178 move x:$ff92,sr
asm p:$17b move sr,x:$42
asm p:$17e move x:$ff99,y0
asm p:$181 move x:$ff9a,r4
asm p:$184 move r4,x:$43
asm p:$187 move x:(r1),r5
asm p:$18a move x:$ff99,r6
asm p:$18d lua (r6)+,r0
asm p:$190 move x:$ff99,a
asm p:$193 jmp $193
asm p:$c0 jmp $c0
break #1 pc==$193
break #2 pc==$c0
go
break off
display a b x0 x1 y0 y1 r0 r1 r2 r3 r4 r5 r6 r7 n1 n5 n6 n7 m7 sr x:$40..$44
