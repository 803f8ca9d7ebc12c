; dma of dogwood-f feeding bbp's transmitter from Y memory (PRQ 1, PA $2c
; = txb): the program writes the first word of the buffer at Y:$100 into
; txb before it sets the port's TE, dma moves the other three (dbar $101,
; dbsr 2); the words sent are the buffer.  Without DAUTO dcra reads back
; with TE clear after the block and the terminal-count interrupt stops
; the run at p:$ba
device dv1 dogwood-f
device dv1
change pc $80 y:$100 $4f30 y:$101 $ff16 y:$102 $c397 y:$103 $2082
asm p:$80 movep #$3000,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 movep #$101,x:$ff9e
asm p:$85 movep #2,x:$ff9b
asm p:$87 movep #$d0ac,x:$ff9f
asm p:$89 movep #$4000,x:$ffa6
asm p:$8b movep #$1031,x:$ffa8
asm p:$8d movep #$bf,x:$ffaf
asm p:$8f move y:$100,x0
asm p:$91 movep x0,x:$ffac
asm p:$92 movep #$0100,x:$ffa7
asm p:$94 nop
asm p:$95 jmp $94
asm p:$ba nop
asm p:$bb nop
asm p:$bc nop
asm p:$bd nop
output t bbp dma_tx_words
display off
break #1 pc==$ba
go
evaluate dcra
evaluate dacn
break #1 off
break #2 cyc>=$a00
go
output off
system -c cat dma_tx_words.tio
; DAUTO and WCIE with dwcr 1: the block starts again at dbar, and $bc is
; requested whenever one word remains
reset d
change pc $80 dwcr 1
asm p:$87 movep #$e8ac,x:$ff9f
output t bbp dma_tx_auto
break #2 off
break #3 pc==$bc
go
evaluate dacn
go
evaluate dacn
evaluate dcra
break #3 off
break #4 cyc>=$1200
go
output off
system -c cat dma_tx_auto.tio
quit
