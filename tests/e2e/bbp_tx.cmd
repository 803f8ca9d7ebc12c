; bbp of dogwood-g sending a table: the fast interrupt at $58 feeds txb
; from x:$201 onwards (the first word is written before the port starts);
; the output file holds the table, the timed files pin the cycles
device dv1 dogwood-g
device dv1
change pc $80 x:$200..$203 $4f30 x:$201 $ff16 x:$202 $c397 x:$203 $2082
asm p:$80 movep #$c,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 move #$201,r1
asm p:$85 movep #$4000,x:$ffa6
asm p:$87 movep #$1031,x:$ffa8
asm p:$89 movep #$0500,x:$ffa7
asm p:$8b move x:$200,x0
asm p:$8d movep x0,x:$ffac
asm p:$8e movep #$bf,x:$ffaf
asm p:$90 do #$fff,$93
asm p:$92 nop
asm p:$93 nop
asm p:$94 jmp $90
asm p:$58 movep x:(r1)+,x:$ffac
asm p:$59 nop
display off
output bbp bbp_tx_words
output t bbp bbp_tx_timed
output t sc2b..stdb bbp_tx_pins
output t bbpsrb bbp_tx_flags
break #1 cyc>=$420
go
output off
system -c cat bbp_tx_words.io; echo
evaluate bbpsrb
system -c cat bbp_tx_timed.tio
system -c head -12 bbp_tx_pins.tio
system -c head -12 bbp_tx_flags.tio
; network mode, four slots a frame (DC 3): the same words in slots 0-3
reset d
change pc $80 r1 0
asm p:$85 movep #$4300,x:$ffa6
asm p:$87 movep #$1033,x:$ffa8
output t bbp bbp_tx_net
output t sc2b bbp_tx_net_sync
break #1 cyc>=$480
go
output off
system -c cat bbp_tx_net.tio bbp_tx_net_sync.tio
evaluate bbpsrb
quit
