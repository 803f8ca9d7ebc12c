; sap of dogwood-g (at $ffb2) receiving from its input file and sending a
; table: synchronous mode on the internal clock (PM 0), 16-bit words, a
; bit-long generated frame sync, every pin serial; the fast interrupt at
; $40 stores rxa at y:$100 onwards, the one at $46 feeds txa from x:$201
device dv1 dogwood-g
device dv1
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
asm p:$92 do #$fff,$95
asm p:$94 nop
asm p:$95 nop
asm p:$96 jmp $92
asm p:$40 movep x:$ffba,y:(r0)+
asm p:$41 nop
asm p:$46 movep x:(r1)+,x:$ffbc
asm p:$47 nop
input sap sap_transfer_words
output sap sap_transfer_g
output t sc2a..stda sap_transfer_pins
display off
break #1 cyc>=$500
go
output off
display y:$100..$103
evaluate ssisra
system -c cat sap_transfer_g.io; echo
system -c head -8 sap_transfer_pins.tio
; the same program on dogwood-f, where sap lies at $ffc2
device dv1 off
device dv2 dogwood-f
device dv2
change pc $80 x:$200 $4f30 x:$201 $ff16 x:$202 $c397 x:$203 $2082
asm p:$80 movep #$c0,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 move #$201,r1
asm p:$85 move #$100,r0
asm p:$87 movep #$4000,x:$ffc6
asm p:$89 movep #$1031,x:$ffc8
asm p:$8b movep #$0f00,x:$ffc7
asm p:$8d move x:$200,x0
asm p:$8f movep x0,x:$ffcc
asm p:$90 movep #$bf,x:$ffcf
asm p:$92 do #$fff,$95
asm p:$94 nop
asm p:$95 nop
asm p:$96 jmp $92
asm p:$40 movep x:$ffca,y:(r0)+
asm p:$41 nop
asm p:$46 movep x:(r1)+,x:$ffcc
asm p:$47 nop
input sap sap_transfer_words
output sap sap_transfer_f
display off
break #1 cyc>=$500
go
output off
display y:$100..$103
system -c cat sap_transfer_f.io; echo
; with PCR bit 7 clear nothing reaches the output file and the pins are
; released
reset d
change pc $80 r1 0
asm p:$90 movep #$3f,x:$ffcf
output sap sap_transfer_off
output t sc2a..stda sap_transfer_off_pins
go
output off
system -c wc -c < sap_transfer_off.io; cat sap_transfer_off_pins.tio
quit
