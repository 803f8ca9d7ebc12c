; bbp of dogwood-g receiving from its input file: synchronous mode on the
; internal clock (PM 0), a generated bit-long frame sync, every pin serial,
; RE and RIE; the fast interrupt at $50 stores rxb at y:$100 onwards
device dv1 dogwood-g
device dv1
change pc $80
asm p:$80 movep #$c,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 move #$100,r0
asm p:$85 movep #$4000,x:$ffa6
asm p:$87 movep #$1031,x:$ffa8
asm p:$89 movep #$0a00,x:$ffa7
asm p:$8b movep #$bf,x:$ffaf
asm p:$8d do #$fff,$90
asm p:$8f nop
asm p:$90 nop
asm p:$91 jmp $8d
asm p:$50 movep x:$ffaa,y:(r0)+
asm p:$51 nop
input bbp bbp_rx_words
display off
break #1 cyc>=$500
go
display y:$100..$103
evaluate bbpsrb
; 8-bit words (WL 0): the low 8 bits of each value, left-justified
reset d
change pc $80 y:$100..$103 0
asm p:$85 movep #0,x:$ffa6
input off
input bbp bbp_rx_words
go
display y:$100..$101
; timed values: "+n" counts received words; an idle slot reads 0, and so
; does every word until the next value
reset d
change pc $80 y:$100..$107 0
asm p:$85 movep #$4000,x:$ffa6
input off
input t bbp bbp_rx_idle
break #1 cyc>=$800
go
display y:$100..$105
quit
