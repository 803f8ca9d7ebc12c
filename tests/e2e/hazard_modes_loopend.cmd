; a loop's last word storing la (move and movec) and lc: every pass
; stores the loop's own la and lc, the last pass too; sr stored by the
; word before the last in a loop of one pass has the loop flag set; a
; long conditional jump to la that falls through to an enddo ends the
; loop (b counts 2 + 1)
change a 0 b 0 r6 $80
asm p:$40 do #3,$44
asm p:$42 inc a
asm p:$43 move la,x:(r6)+
asm p:$44 do #2,$48
asm p:$46 inc a
asm p:$47 movec la,y:(r6)+
asm p:$48 do #2,$4c
asm p:$4a inc b
asm p:$4b movec lc,x:(r6)+
asm p:$4c do #1,$51
asm p:$4e inc a
asm p:$4f movec sr,y:(r6)+
asm p:$50 move #$2,r2
asm p:$51 andi #$fe,ccr
asm p:$52 do #3,$58
asm p:$54 jcs >$57
asm p:$56 enddo
asm p:$57 inc b
asm p:$58 nop
change pc $40
break #1 pc==$58
go
break #1 off
display off
display a b r2 la lc sp sr pc r6
display ictr
display x:$80..$88
display y:$80..$88
