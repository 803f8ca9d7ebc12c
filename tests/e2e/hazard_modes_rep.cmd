; rep and do with their counts in r, m and n moved by the instruction
; right before them (b counts 2 + 2 repeated incs, a the 3 passes)
change a 0 b 0
asm p:$40 move #$2,r1
asm p:$41 rep r1
asm p:$42 inc b
asm p:$43 move #$3,n2
asm p:$44 do n2,$47
asm p:$46 inc a
asm p:$47 move #$2,m3
asm p:$48 rep m3
asm p:$49 inc b
asm p:$4a nop
change pc $40
break #1 pc==$4a
go
break #1 off
display off
display a b r1 n2 m3 la lc sp sr pc
display ictr
