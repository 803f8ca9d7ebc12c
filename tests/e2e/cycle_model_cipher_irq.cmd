; a program drives the cipher coprocessor of dogwood-g in the cycle model
; (mode 0): request line 7 unmasked in iprp, encen and
; encwsr 2 over the bus, then it waits for the handler at $4E (a fast
; interrupt setting bit 0 of x:$30 and counting in r7) to answer the
; request that enabling raises, in a loop with a plain instruction (nop,
; then jclr back to it); the handler runs once, since the acknowledge
; drops the request; encwsr read back over the bus into x:$23
device dv1 dogwood-g
device dv1
display off
asm p:$a0 movep #$c000,x:$fffe
asm p:$a2 move #0,r7
asm p:$a3 bclr #0,x:$30
asm p:$a4 andi #$fc,mr
asm p:$a5 movep #1,x:$ffcc
asm p:$a7 rep #8
asm p:$a8 nop
asm p:$a9 movep #2,x:$ffcd
asm p:$ab nop
asm p:$ac jclr #0,x:$30,$ab
asm p:$ae movep x:$ffcd,x:$23
asm p:$b0 rep #16
asm p:$b1 nop
asm p:$b2 jmp $b2
asm p:$4e bset #0,x:$30
asm p:$4f move (r7)+
change pc $a0
break #1 pc==$b2
go
display x:$23 x:$30
evaluate r7
display encen encwsr
quit
