; dogwood-q: the dsc link comes up 10 clock calls after reset, and the
; controller's timed file, read only from then on, lets it run: ctrl3 is
; cleared at cycle 12, ctrl0 at 13, and the first frame starts at 13.  The
; strobe (ldi low for 8 cycles) requests $24 at count 678 of each frame,
; cycle 690 here and then every 6528 cycles; the handler is entered 2
; cycles later.  The frame sync (afs) pulses for 8 cycles at count 4804.
device dv1 dogwood-q
device dv1
change pc $40
asm p:$40 movep #$30,x:$fffe
asm p:$42 andi #$fc,mr
asm p:$24 nop
asm p:$25 nop
display off
input t dsc dsc_link_ctrl
output t ctrl0 dsc_link_ctrl0
output t ldi dsc_link_ldi
output t afs dsc_link_afs
break #1 pc==$24
go
go
go
go
output off
system -c cat dsc_link_ctrl0.tio
system -c cat dsc_link_ldi.tio
system -c cat dsc_link_afs.tio
; with FBRMDIS a frame is 4096 cycles, the strobe at count 425
device dv1 off
device dv2 dogwood-q
device dv2
change pc $40
asm p:$40 movep #$30,x:$fffe
asm p:$42 andi #$fc,mr
asm p:$24 nop
asm p:$25 nop
display off
input t dsc dsc_link_fbrmdis
break #1 pc==$24
go
go
go
quit
