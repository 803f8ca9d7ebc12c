; the stack error's vector (vba+2) records a0 at x:(r6)+ and counts in b;
; a counts the instructions after each error, so x:$80.. says behind
; which instruction the vector came (0: right behind the one that erred)
display off
asm p:$2 move a0,x:(r6)+
asm p:$3 inc b
change b 0 x1 $123 r6 $80
; a push past the top by jsr: the vector comes before the subroutine
change a 0 sp $f
asm p:$40 jsr $50
asm p:$41 inc a
asm p:$42 nop
asm p:$50 inc a
asm p:$51 move #$51,r1
asm p:$52 rts
change pc $40
break #1 pc==$42
go
break #1 off
display a b r1 sp pc ictr
; by do: before the loop's first pass
change a 0 sp $f
asm p:$40 do #2,$43
asm p:$42 inc a
asm p:$43 move a,y0
asm p:$44 nop
change pc $40
break #1 pc==$44
go
break #1 off
display a b y0 la lc sp sr pc ictr
; by movec to ssh, followed by moves and arithmetic
change a 0 sp $f
asm p:$40 movec x1,ssh
asm p:$41 inc a
asm p:$42 move #$42,r2
asm p:$43 move a,x0
asm p:$44 nop
change pc $40
break #1 pc==$44
go
break #1 off
display a b r2 x0 sp pc ictr
; by the 4th of 8 repeated pushes: the repeat runs out first
change a 0 sp $c
asm p:$40 rep #8
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b lc sp pc ictr
; a pull from the empty stack by rts (the top, pushed right before with
; the error set and cleared again, holds $48)
change a 0 sp $f x0 $48 y0 $300
asm p:$40 movec x0,ssh
asm p:$41 movec y0,ssl
asm p:$42 movec #0,sp
asm p:$43 rts
asm p:$44 nop
asm p:$48 inc a
asm p:$49 move #$49,r3
asm p:$4a nop
change pc $40
break #1 pc==$4a
go
break #1 off
display a b r3 sp sr pc ictr
; by rti
change a 0 sp $f
asm p:$43 rti
change pc $40
break #1 pc==$4a
go
break #1 off
display a b r3 sp sr pc ictr
; by enddo
change a 0 sp 0
asm p:$40 enddo
asm p:$41 inc a
asm p:$42 move #$42,r4
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b r4 la lc sp sr pc ictr
; by movec from ssh
change a 0 sp 0
asm p:$40 movec ssh,x0
asm p:$41 inc a
asm p:$42 move #$42,r5
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b r5 x0 sp pc ictr
display x:$80..$8b
