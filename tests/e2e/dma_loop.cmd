; two channels of dogwood-i: the program writes the first word of buffer
; A (Y:$100) into txb, dma1 (in X) sends the rest through bbp's
; transmitter (PRQ 1), the link of srdb to stdb brings each word back,
; and dma2 (its registers in Y) stores it in buffer B at Y:$200 (PRQ 0);
; each channel's terminal-count handler ($ba for dma1, $ca for dma2)
; counts in r4 and r5
device dv1 dogwood-i
device dv1
change pc $80 y:$100 $4f30 y:$101 $ff16 y:$102 $c397 y:$103 $2082
asm p:$80 movep #$3c00,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 movep #$101,x:$ff9e
asm p:$85 movep #2,x:$ff9b
asm p:$87 movep #$d0ac,x:$ff9f
asm p:$89 movep #$200,y:$ff9e
asm p:$8b movep #3,y:$ff9b
asm p:$8d movep #$d02a,y:$ff9f
asm p:$8f movep #$4000,x:$ffa6
asm p:$91 movep #$1031,x:$ffa8
asm p:$93 movep #$bf,x:$ffaf
asm p:$95 move y:$100,x0
asm p:$97 movep x0,x:$ffac
asm p:$98 movep #$0300,x:$ffa7
asm p:$9a nop
asm p:$9b jmp $9a
asm p:$ba move (r4)+
asm p:$bb nop
asm p:$ca move (r5)+
asm p:$cb nop
input srdb stdb
display off
break #1 cyc>=$d00
go
display y:$100..$103
display y:$200..$203
evaluate r4
evaluate r5
evaluate dacn1
evaluate dacn2
evaluate dcra1
evaluate dcra2
quit
