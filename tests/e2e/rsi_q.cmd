; rsi of dogwood-q at $ffd6: words from its input file reach the fast
; interrupt at $40, the transmitter's requests the one at $46 (a counter
; in r1); a program read of x:$ffdf returns the control word AND $bf
device dv1 dogwood-q
device dv1
change pc $80
asm p:$80 movep #$c0,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 move #$100,r0
asm p:$85 movep #$4000,x:$ffd6
asm p:$87 movep #$1031,x:$ffd8
asm p:$89 movep #$0f00,x:$ffd7
asm p:$8b movep #$ff,x:$ffdf
asm p:$8d movep x:$ffdf,x:$10
asm p:$8f do #$fff,$92
asm p:$91 nop
asm p:$92 nop
asm p:$93 jmp $8f
asm p:$40 movep x:$ffda,y:(r0)+
asm p:$41 nop
asm p:$46 movep r1,x:$ffdc
asm p:$47 move (r1)+
input rsi rsi_q_words
output rsi rsi_q_sent
display off
break #1 cyc>=$500
go
output off
display x:$10
display y:$100..$103
system -c cat rsi_q_sent.io; echo
quit
