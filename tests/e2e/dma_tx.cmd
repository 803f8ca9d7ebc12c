; dma of dogwood-f feeding bbp's transmitter from Y memory (PRQ 1, PA $2c
; = txb): the bbp output file holds the buffer; without DAUTO dcra reads
; back with TE clear after the block and the terminal-count interrupt
; stops the run at p:$ba
device dv1 dogwood-f
device dv1
change pc $80 y:$100 $4f30 y:$101 $ff16 y:$102 $c397 y:$103 $2082
asm p:$80 movep #$3000,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 movep #$100,x:$ff9e
asm p:$85 movep #3,x:$ff9b
asm p:$87 movep #$4000,x:$ffa6
asm p:$89 movep #$1031,x:$ffa8
asm p:$8b movep #$0100,x:$ffa7
asm p:$8d movep #$bf,x:$ffaf
asm p:$8f movep #$d0ac,x:$ff9f
asm p:$91 nop
asm p:$92 jmp $91
asm p:$ba nop
asm p:$bb nop
asm p:$bc nop
asm p:$bd nop
output bbp dma_tx_words
display off
break #1 pc==$ba
go
evaluate dcra
evaluate dacn
break #1 off
break #2 cyc>=$300
go
output off
system -c cat dma_tx_words.io; echo
; DAUTO and WCIE with dwcr 2: the block starts again at dbar, and $bc is
; requested whenever two words remain
reset d
change pc $80 dwcr 2
asm p:$8f movep #$e8ac,x:$ff9f
output bbp dma_tx_auto
break #2 off
break #3 pc==$bc
go
evaluate dacn
go
evaluate dacn
evaluate dcra
break #3 off
break #4 cyc>=$600
go
output off
system -c cat dma_tx_auto.io; echo
quit
