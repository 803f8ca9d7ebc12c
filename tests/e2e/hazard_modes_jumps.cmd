; taken jumps (jmp, bra, jclr, jcc) to a loop's last word with an enddo
; in the words they jump over: the enddo never runs, each loop makes its
; three passes (a counts 9, b 12)
change a 0 b 0 x:$20 $1
asm p:$40 do #3,$47
asm p:$42 inc a
asm p:$43 jmp $46
asm p:$44 nop
asm p:$45 enddo
asm p:$46 inc b
asm p:$47 do #3,$4e
asm p:$49 inc a
asm p:$4a bra $4d
asm p:$4b enddo
asm p:$4c nop
asm p:$4d inc b
asm p:$4e do #3,$56
asm p:$50 inc a
asm p:$51 jclr #1,x:$20,$55
asm p:$53 nop
asm p:$54 enddo
asm p:$55 inc b
asm p:$56 do #3,$5c
asm p:$58 tst a
asm p:$59 jne $5b
asm p:$5a enddo
asm p:$5b inc b
asm p:$5c nop
change pc $40
break #1 pc==$5c
go
break #1 off
display off
display a b la lc sp sr pc
display ictr
