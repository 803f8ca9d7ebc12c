; dma of dogwood-f packing: each word bbp receives becomes two memory
; words (PKE, PPM 0: the low byte first, then the high byte); a block of
; three memory words ends after the second peripheral word; then two
; memory words make each word sent (PKE, PBO, PPM 1: a nibble word and a
; byte word, shifted by four)
device dv1 dogwood-f
device dv1
change pc $80
asm p:$80 movep #$3000,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 movep #$100,x:$ff9e
asm p:$85 movep #7,x:$ff9b
asm p:$87 movep #1,x:$ff99
asm p:$89 movep #$d02a,x:$ff9f
asm p:$8b movep #$4000,x:$ffa6
asm p:$8d movep #$1031,x:$ffa8
asm p:$8f movep #$0200,x:$ffa7
asm p:$91 movep #$bf,x:$ffaf
asm p:$93 nop
asm p:$94 jmp $93
asm p:$ba nop
asm p:$bb nop
input bbp dma_pack_words
display off
break #1 pc==$ba
go
display y:$100..$107
evaluate dacn
; dbsr 2: the second peripheral word steps the count from 1 past 0 and
; the block ends there
reset d
change pc $80 y:$100..$107 0
asm p:$85 movep #2,x:$ff9b
input off
input bbp dma_pack_words
go
break #1 off
break #2 cyc>=$500
go
display y:$100..$107
evaluate dacn
evaluate dcra
; memory to peripheral: the port's first word goes out before the first
; request (txb as the reset left it)
reset d
change pc $80 y:$100 $0400 y:$101 $f300 y:$102 $0f00 y:$103 $f160
asm p:$85 movep #3,x:$ff9b
asm p:$87 movep #7,x:$ff99
asm p:$89 movep #$d0ac,x:$ff9f
asm p:$8f movep #$0100,x:$ffa7
input off
output t bbp dma_pack_sent
break #2 off
break #3 pc==$ba
go
break #3 off
break #4 cyc>=$800
go
output off
system -c cat dma_pack_sent.tio
quit
