; dma of dogwood-f serving sap (at $ffc2): PRQ 2 stores what sap receives
; from its input file (PA $4a = rxa), PRQ 3 feeds sap's transmitter from
; Y memory (PA $4c = txa); sap in synchronous mode on its internal clock
device dv1 dogwood-f
device dv1
change pc $80
asm p:$80 movep #$3000,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 movep #$100,x:$ff9e
asm p:$85 movep #3,x:$ff9b
asm p:$87 movep #$d14a,x:$ff9f
asm p:$89 movep #$4000,x:$ffc6
asm p:$8b movep #$1031,x:$ffc8
asm p:$8d movep #$0200,x:$ffc7
asm p:$8f movep #$bf,x:$ffcf
asm p:$91 nop
asm p:$92 jmp $91
asm p:$ba nop
asm p:$bb nop
input sap dma_sap_words
display off
break #1 pc==$ba
go
display y:$100..$103
evaluate dacn
input off
reset d
change pc $80 y:$200 $1111 y:$201 $2222 y:$202 $3333 y:$203 $4444
asm p:$83 movep #$200,x:$ff9e
asm p:$87 movep #$d1cc,x:$ff9f
asm p:$8d movep #$0100,x:$ffc7
output sap dma_sap_words
go
evaluate dacn
break #1 off
break #2 cyc>=$300
go
output off
system -c cat dma_sap_words.io; echo
quit
