; two do loops ending on the same word, the inner one of one word and of
; two: each step ends one loop, so the inner loop's end leaves the outer
; loop's entries on the stack and the program runs on after the shared
; word; then loops whose last word is a trap inside a loop that ends on
; the word after them (the outer loop makes both its passes)
change a 0 b 0 r3 $3 r6 $80
asm p:$8 inc b
asm p:$9 nop
asm p:$40 do #2,$45
asm p:$42 do #3,$45
asm p:$44 inc a
asm p:$45 movec sp,x:(r6)+
asm p:$46 movec #0,sp
asm p:$47 do #2,$4d
asm p:$49 do #3,$4d
asm p:$4b inc a
asm p:$4c inc b
asm p:$4d movec sp,x:(r6)+
asm p:$4e movec #0,sp
asm p:$4f do #2,$56
asm p:$51 do r3,$55
asm p:$53 inc a
asm p:$54 trap
asm p:$55 movec lc,y:(r6)+
asm p:$56 do #2,$5c
asm p:$58 do r3,$5b
asm p:$5a trap
asm p:$5b movec lc,y:(r6)+
asm p:$5c nop
change pc $40
break #1 pc==$5c
go
break #1 off
display off
display a b la lc sp sr pc r6
display ictr
display x:$80..$81
display y:$80..$83
