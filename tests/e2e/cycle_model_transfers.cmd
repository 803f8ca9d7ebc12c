; peripheral words reaching memory in the cycle model (mode 0): dma of dogwood-f stores what bbp receives, and the
; fast interrupts of sap on dogwood-g store what it receives and feed its
; transmitter from memory, while the program runs a jump loop.  The
; peripherals are clocked every cycle here (fast mode clocks them once an
; instruction), so the words arrive at other cycles than in fast mode
device dv1 dogwood-f
device dv1
change pc $80
asm p:$80 movep #$3000,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 movep #$100,x:$ff9e
asm p:$85 movep #3,x:$ff9b
asm p:$87 movep #$d02a,x:$ff9f
asm p:$89 movep #$4000,x:$ffa6
asm p:$8b movep #$1031,x:$ffa8
asm p:$8d movep #$0200,x:$ffa7
asm p:$8f movep #$bf,x:$ffaf
asm p:$91 nop
asm p:$92 jmp $91
asm p:$ba nop
asm p:$bb nop
input bbp cycle_model_transfers_words
display off
break #1 pc==$ba
go
input off
display y:$100..$103
evaluate dacn
device dv1 off
device dv2 dogwood-g
device dv2
change pc $80 x:$200 $4f30 x:$201 $ff16 x:$202 $c397 x:$203 $2082
asm p:$80 movep #$30,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 move #$201,r1
asm p:$85 move #$100,r0
asm p:$87 movep #$4000,x:$ffb6
asm p:$89 movep #$1031,x:$ffb8
asm p:$8b movep #$0f00,x:$ffb7
asm p:$8d move x:$200,x0
asm p:$8f movep x0,x:$ffbc
asm p:$90 movep #$bf,x:$ffbf
asm p:$92 nop
asm p:$93 nop
asm p:$94 jmp $92
asm p:$40 movep x:$ffba,y:(r0)+
asm p:$41 nop
asm p:$46 movep x:(r1)+,x:$ffbc
asm p:$47 nop
input sap cycle_model_transfers_words
output sap cycle_model_transfers_sent
display off
break #1 cyc>=$500
go
input off
output off
display y:$100..$103 r0 r1
system -c cat cycle_model_transfers_sent.io; echo
quit
