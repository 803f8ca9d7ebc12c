; dma of dogwood-f storing what bbp receives: bbp in synchronous mode on
; its internal clock with RE only (no interrupt), dma with dbar $100,
; dbsr 3 and dcra $d02a (DPE, TE, TCIE, PRQ 0, PA $2a = rxb) written by
; the program; the terminal-count interrupt stops the run at p:$ba and a
; memory output file lists the four stores
device dv1 dogwood-f
device dv1
help dma
help dcra
help dcrb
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
input bbp dma_rx_words
output y:$100..$103 dma_rx_stores
display off
break #1 pc==$ba
go
output off
display y:$100..$103
evaluate dacn
evaluate dcra
system -c cat dma_rx_stores.io
; a debugger change of dcra starts nothing: the words stay in bbp
reset d
change pc $91 y:$100..$103 0 dbar $100 dbsr 3 dcra $d02a
change crab $4000 crcb $1031 crbb $0200 pcrb $bf
input off
input bbp dma_rx_words
break #1 off
break #2 cyc>=$500
go
display y:$100..$103
evaluate dacn
evaluate bbpsrb
; the cycle model moves the same words
reset d
change fast_mode 0
change pc $80 y:$100..$103 0
input off
input bbp dma_rx_words
break #2 off
break #3 pc==$ba
go
display y:$100..$103
evaluate dacn
evaluate dcra
quit
