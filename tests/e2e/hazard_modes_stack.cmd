; sp read right after a push that wraps it from $3f, the stack error's
; vector (two words that count in b) entered and the run going on; then
; the same right after a loop whose last word is a trap
change a 0 b 0 x1 $123 r6 $80
asm p:$2 inc b
asm p:$3 nop
asm p:$8 inc a
asm p:$9 nop
asm p:$40 movec #$3f,sp
asm p:$41 movec x1,ssh
asm p:$42 movec sp,x:(r6)+
asm p:$43 movec #0,sp
asm p:$44 nop
asm p:$45 nop
asm p:$46 nop
asm p:$47 do #2,$4a
asm p:$49 trap
asm p:$4a movec #$3f,sp
asm p:$4b movec x1,ssh
asm p:$4c movec sp,x:(r6)+
asm p:$4d movec #0,sp
asm p:$4e nop
asm p:$4f nop
asm p:$50 nop
asm p:$51 nop
change pc $40
break #1 pc==$51
go
break #1 off
display off
display a b la lc sp sr pc r6 ssh
display ictr
display x:$80..$81
