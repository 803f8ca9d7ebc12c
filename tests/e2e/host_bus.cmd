; the host interface of dogwood-a at pin level: a loop program with the
; host's interrupts enabled (IPR-P host field 3); the receive interrupt
; enters $80 through $60, the host command at $24 (HV $12)
change pc $40
asm p:$40 movep #$3,x:$fffe
asm p:$42 andi #$fc,mr
asm p:$43 nop
asm p:$44 jmp $43
asm p:$60 jsr $80
asm p:$80 move x:$ffc6,x0
asm p:$82 move (r1)+
asm p:$83 rti
asm p:$24 move (r3)+
asm p:$25 nop
display off
break #1 pc==$43
go
break off
; single strobe: read icr, then 20 cycles later write $83 to it (INIT,
; TREQ, RREQ): icr keeps $03 and the transmit request pulls HREQ low
change hpcr $40
input host host_bus_icr
output host host_bus_icr_pins
break #2 cyc>=$70
go
break off
output off
evaluate icr
evaluate isr
system -c cat host_bus_icr_pins.io
; a word from the host: txh $12, txl $34 reach hrx, set HRDF and
; interrupt at $60; a debugger read of hrx leaves HRDF set
change hcr 1
input host host_bus_word
break #3 pc==$80
go
evaluate hrx
display x:$ffc6
evaluate hsr
break off
break #4 pc==$43
go
evaluate hsr
evaluate r1
; a word from the DSP: the program writes htx $ABCD; the host reads
; address 6 twice, then 7: the data pins carry $AB, $AB and $CD, and only
; the read of address 7 clears RXDF
break off
change pc $46
asm p:$46 movep #$abcd,x:$ffc7
asm p:$48 jmp $43
output t isr host_bus_read_isr
break #5 pc==$43
go
break off
output host host_bus_read_pins
input host host_bus_read
break #6 cyc>=$40
go
break off
output off
system -c cat host_bus_read_pins.io
system -c cat host_bus_read_isr.tio
evaluate rxh
evaluate rxl
evaluate hsr
; multiplexed (HMUX, HA8EN, HA9EN, HCSEN): the address phase latches base
; $21 and register 0; with hbar $21 the data phase writes 1 to icr
change hpcr $84e
change hbar $21
input host host_bus_mux
break #7 cyc>=$60
go
break off
evaluate icr
; with another hbar the access is not for this interface
change hpcr 0
change pc $43
break #7 cyc>=$10
go
break off
change hpcr $84e
change hbar $22
input host host_bus_mux
change pc $43
break #7 cyc>=$40
go
break off
evaluate icr
; host commands: with HCIE a write of cvr with HC set (HV $12) stops at
; $24, whose acknowledge clears HC and HCP; before it, icr's HDRQ puts the
; interface in double request mode, where no request holds pins 14 and 15
; high
change hpcr $40
change hcr 4
output pb14..pb15 host_bus_request
input host host_bus_cmd
change pc $43
break #8 pc==$24
go
break off
evaluate cvr
evaluate hsr
evaluate icr
output off
system -c cat host_bus_request.io
; with the host field of IPR-P 0 nothing is raised
asm p:$40 movep #0,x:$fffe
change pc $40
input host host_bus_cmd
break #8 pc==$24
break #9 cyc>=$60
go
break off
evaluate cvr
evaluate hsr
; HEN turned off resets the host side
change ivr $55
change hpcr 0
change pc $43
break #9 cyc>=4
go
break off
evaluate icr
evaluate cvr
evaluate isr
evaluate ivr
evaluate hsr
; a state saved in mid-transfer (hrx full with a second word from the host
; waiting, a word from the DSP in rxh and rxl) runs on after loading as it
; ran after saving
asm p:$4a move x:$ffc6,x0
asm p:$4c jmp $43
change hcr 0
change hpcr $40
input host host_bus_two
change pc $46
break #10 cyc>=$30
go
break off
evaluate hrx
save s host_bus_mid
input host host_bus_read
output host host_bus_after_save
output t isr host_bus_isr_save
output t hrx host_bus_hrx_save
change pc $4a
break #11 cyc>=$40
go
break off
output off
load s host_bus_mid
input host host_bus_read
output host host_bus_after_load
output t isr host_bus_isr_load
output t hrx host_bus_hrx_load
change pc $4a
break #11 cyc>=$40
go
break off
output off
system -c cmp host_bus_after_save.io host_bus_after_load.io && cmp host_bus_isr_save.tio host_bus_isr_load.tio && cmp host_bus_hrx_save.tio host_bus_hrx_load.tio && echo same
system -c cat host_bus_after_load.io
system -c cat host_bus_isr_load.tio
system -c cat host_bus_hrx_load.tio
help portio
help host
quit
