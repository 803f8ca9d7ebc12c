; bbp status flags of dogwood-g without interrupt handlers: RX left
; unread overruns (ROE) and reading bbpsrb then rxb clears it; TX left
; unfed underruns (TUE) and repeats its old word
device dv1 dogwood-g
device dv1
change pc $80 txb $1234
asm p:$80 movep #$4000,x:$ffa6
asm p:$82 movep #$1031,x:$ffa8
asm p:$84 movep #$0300,x:$ffa7
asm p:$86 movep #$bf,x:$ffaf
asm p:$88 do #$300,$8b
asm p:$8a nop
asm p:$8b nop
asm p:$8c movep x:$ffa9,x0
asm p:$8d movep x:$ffaa,x1
asm p:$8e do #$fff,$91
asm p:$90 nop
asm p:$91 nop
asm p:$92 jmp $8e
input bbp bbp_status_words
output bbp bbp_status_out
display off
break #1 pc==$8c
go
evaluate bbpsrb
evaluate rxb
break #1 pc==$8e
go
evaluate bbpsrb
evaluate x1
break #1 cyc>=$600
go
output off
system -c cat bbp_status_out.io; echo
; PCR bit 7 clear: the port runs, but writes no output line and drives no pin
reset d
change pc $80
asm p:$86 movep #$3f,x:$ffaf
input off
output bbp bbp_status_quiet
output t sc2b..stdb bbp_status_quiet_pins
go
output off
evaluate bbpsrb
system -c cat bbp_status_quiet.io bbp_status_quiet_pins.tio; echo
; the frame counter: tcrb 2, TCE and TCIE interrupt at $5e at the third
; frame sync and then at every second (r2 counts them)
reset d
change pc $80 r2 0
asm p:$80 movep #$c,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 movep #2,x:$ffa5
asm p:$85 movep #$4000,x:$ffa6
asm p:$87 movep #$1031,x:$ffa8
asm p:$89 movep #$0150,x:$ffa7
asm p:$8b movep #$bf,x:$ffaf
asm p:$8d do #$fff,$90
asm p:$8f nop
asm p:$90 nop
asm p:$91 jmp $8d
asm p:$5e move (r2)+
asm p:$5f nop
output t sc2b bbp_status_sync
break #1 cyc>=$600
go
output off
evaluate d r2
system -c cat bbp_status_sync.tio
; general pins: pcrb $b8 leaves sc0b, sc1b and sc2b to prrb and pdrb:
; sc0b an input followed by pdrb bit 0, sc1b and sc2b outputs
reset d
change pc $8d prrb $6 pdrb $4 pcrb $b8
input t sc0b bbp_status_pin
output t sc0b..sc2b bbp_status_gpio
break #1 cyc>=$200
go
output off
input off
evaluate pdrb
system -c cat bbp_status_gpio.tio
; fast_mode 2 freezes the running port: SCK stops toggling
reset d
change pc $80
output t sckb bbp_status_frozen
break #1 cyc>=$80
go
change fast_mode 2
break #1 cyc>=$100
go
output off
system -c cat bbp_status_frozen.tio
quit
