; a loop that asks for one word of input file 1 at its debug instruction
; (x0: file 1, one word; into x:$10)
asm p:$100 move #$000101,x0
asm p:$102 debug
asm p:$103 jmp $100
change r0 $10
change r1 1
change x:$10 0
