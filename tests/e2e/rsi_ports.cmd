; rsi0 of dogwood-a: a program write of $bf to x:$ffbf (pcrc) starts it;
; synchronous mode on the internal clock, 16-bit words, a bit-long
; generated frame sync, RE and RIE; the fast interrupt at $30 stores rx
; at y:$100 onwards
device dv1 dogwood-a
device dv1
change pc $80
asm p:$80 movep #$c,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 move #$100,r0
asm p:$85 movep #$4000,x:$ffb6
asm p:$87 movep #$1031,x:$ffb8
asm p:$89 movep #$0a00,x:$ffb7
asm p:$8b movep #$bf,x:$ffbf
asm p:$8d do #$fff,$90
asm p:$8f nop
asm p:$90 nop
asm p:$91 jmp $8d
asm p:$30 movep x:$ffba,y:(r0)+
asm p:$31 nop
input rsi0 rsi_ports_words
display off
break #1 cyc>=$500
go
display y:$100..$103
; x:$ffb9 answers rsisr, x:$ffba rx
display x:$ffb9..$ffba
evaluate rsisr0
evaluate rx0
; a program write of 0 to x:$ffbf stops rsi0 and resets it: rsisr clears
; and no word comes any more
break off
asm p:$a0 movep #0,x:$ffbf
asm p:$a2 nop
asm p:$a3 jmp $a2
change pc $a0 y:$100..$103 0
break #1 cyc>=$900
go
evaluate rsisr0
display y:$100..$103
; rsi0 sends a table (the fast interrupt at $36 feeds tx from x:$201) to
; rsi1's receiver over the link of srd1 to std0; rsi1's fast interrupt at
; $40 stores its rx at y:$100 onwards
break off
input off
reset d
change pc $80 x:$200 $4f30 x:$201 $ff16 x:$202 $c397 x:$203 $2082
asm p:$80 movep #$3c,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 move #$201,r1
asm p:$85 move #$100,r0
asm p:$87 movep #$4000,x:$ffb6
asm p:$89 movep #$1031,x:$ffb8
asm p:$8b movep #$0500,x:$ffb7
asm p:$8d movep #$4000,x:$ffa6
asm p:$8f movep #$1031,x:$ffa8
asm p:$91 movep #$0a00,x:$ffa7
asm p:$93 move x:$200,x0
asm p:$95 movep x0,x:$ffbc
asm p:$96 movep #$bf,x:$ffbf
asm p:$98 movep #$bf,x:$ffaf
asm p:$9a do #$fff,$9d
asm p:$9c nop
asm p:$9d nop
asm p:$9e jmp $9a
asm p:$36 movep x:(r1)+,x:$ffbc
asm p:$37 nop
asm p:$40 movep x:$ffaa,y:(r0)+
asm p:$41 nop
input srd1 std0
output rsi0 rsi_ports_sent
break #1 cyc>=$500
go
output off
display y:$100..$103
system -c cat rsi_ports_sent.io; echo
; with pcrc's bit 7 clear nothing reaches the output file and the serial
; pins are released
break off
reset d
change pc $80 r1 0 y:$100..$103 0
asm p:$96 movep #$3f,x:$ffbf
output rsi0 rsi_ports_off
output t sc00..std0 rsi_ports_off_pins
break #1 cyc>=$500
go
output off
system -c wc -c < rsi_ports_off.io; cat rsi_ports_off_pins.tio
; pins of portc whose control bit is clear stay with portc: pdrc drives
; srd0 and std0 while rsi0 has the other four
break off
input off
reset d
change pc $b0
asm p:$b0 movep #$30,x:$ffbe
asm p:$b2 movep #$20,x:$ffbd
asm p:$b4 movep #$1031,x:$ffb8
asm p:$b6 movep #$8f,x:$ffbf
asm p:$b8 nop
asm p:$b9 jmp $b8
output t sc00..std0 rsi_ports_shared
break #1 cyc>=$60
go
output off
system -c cat rsi_ports_shared.tio
evaluate pcrc
quit
