; trap: a breakpoint at the word after it stops once the two words at
; vector 8 have run (b counts them)
change a 0 b 0 sp 0
asm p:$8 inc b
asm p:$9 nop
asm p:$40 inc a
asm p:$41 trap
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$42
go
break #1 off
display off
display a b pc sp ictr
; trapne not taken stops at the word after it, trapeq taken at the word
; after it once vba + 8 has run
change a 0 b 0 vba $100
asm p:$108 inc b
asm p:$109 nop
asm p:$50 tst a
asm p:$51 trapne
asm p:$52 trapeq
asm p:$53 inc a
asm p:$54 nop
change pc $50
break #2 pc==$52
go
break #2 off
display off
display a b pc vba ictr
break #3 pc==$53
go
break #3 off
display off
display a b pc vba ictr
change vba 0
; trap as a loop's last word returns to the loop's start: the second stop
; there comes after the vector's words
change a 0 b 0
asm p:$60 do #2,$64
asm p:$62 inc a
asm p:$63 trap
asm p:$64 nop
asm p:$65 nop
change pc $60
break #4 pc==$62
go
display off
display a b pc lc sp ictr
go
break #4 off
display off
display a b pc lc sp ictr
; a bit-test call as the first word at the vector leaves the interrupt a
; fast one: jsset taken pushes the word after itself ($a) with sr, and the
; two words end with it (the routine at $70 does not run)
change a 0 b 0 sp 0 sr $300 x:$30 1
asm p:$8 jsset #0,x:$30,$70
asm p:$70 inc b
asm p:$71 rts
asm p:$78 inc a
asm p:$79 trap
asm p:$7a inc a
asm p:$7b debug
asm p:$7c nop
change pc $78
go
display off
display a b pc sp ssh ssl sr ictr
; jsclr not taken pushes nothing
change a 0 b 0 sp 0 sr $300
asm p:$8 jsclr #0,x:$30,$70
change pc $78
go
display off
display a b pc sp ssh ssl sr ictr
; jsclr taken (bit 1 clear) pushes as jsset did
change a 0 b 0 sp 0 sr $300
asm p:$8 jsclr #1,x:$30,$70
change pc $78
go
display off
display a b pc sp ssh ssl sr ictr
