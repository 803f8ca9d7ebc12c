; dma of dogwood-f serving sap (at $ffc2): PRQ 2 stores what sap receives
; from its input file (PA $4a = rxa), PRQ 3 feeds sap's transmitter from
; Y memory (PA $4c = txa) after the program's first word; sap in
; synchronous mode on its internal clock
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
asm p:$83 movep #$201,x:$ff9e
asm p:$85 movep #2,x:$ff9b
asm p:$87 movep #$d1cc,x:$ff9f
asm p:$8d move y:$200,x0
asm p:$8f movep x0,x:$ffcc
asm p:$90 movep #$bf,x:$ffcf
asm p:$92 movep #$0100,x:$ffc7
asm p:$94 nop
asm p:$95 jmp $94
output t sap dma_sap_sent
go
evaluate dacn
break #1 off
break #2 cyc>=$a00
go
output off
system -c cat dma_sap_sent.tio
quit
