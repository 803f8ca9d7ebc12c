; the baseband receiver on timed pin files of dr, fsr and clkr: a high fsr
; at a falling edge of clkr starts a word, whose 16 bits are taken from dr
; at the falling edges (a bit every two cycles, two idle cycles between
; words)
device dv1 dogwood-q
device dv1
change pc $40
asm p:$40 movep #$c,x:$fffe
asm p:$42 andi #$fc,mr
asm p:$43 do #$fff,$46
asm p:$45 nop
asm p:$46 nop
asm p:$47 jmp $43
asm p:$30 move (r1)+
asm p:$31 nop
display off
break #1 pc==$45
go
break #1 off
; without BRE each word lands in drr (a register output file lists it),
; rint_n pulses low for 9 cycles and the fast handler at $30 runs
input t dr..clkr bbif_rx_words3
output t drr bbif_rx_drr
output rint_n bbif_rx_rint
break #2 cyc>=$80
go
input off
output off
evaluate d r1
system -c cat bbif_rx_drr.tio
system -c cat bbif_rx_rint.io
; with BRE, ar $100, bk 3 and iwc 4 (written by the program; writing ar
; moves rca) the words go to Y:$100 onwards and wrap after $103; every
; fourth word requests $30; the stores reach a memory output file and
; the change marks of the memory display
asm p:$60 movep #$100,x:$ffa5
asm p:$62 movep #3,x:$ffa4
asm p:$64 movep #4,x:$ffa1
asm p:$66 movep #$81c,x:$ffa3
asm p:$68 jmp $43
change rca $55
change pc $60 r1 0
break #1 pc==$45
go
break #1 off
evaluate rca
input t dr..clkr bbif_rx_words8
output t y:$100..$103 bbif_rx_abu
display on yi:$100..$103
break #2 cyc>=$1a0
go
display off
input off
output off
evaluate d r1
evaluate rca
system -c cat bbif_rx_abu.tio
; ALTR: the stores stop at the end of the buffer, rca stays past it
asm p:$66 movep #$85c,x:$ffa3
change y:$100 0 y:$101 0 y:$102 0 y:$103 0 y:$104 0
change pc $60 r1 0
break #1 pc==$45
go
break #1 off
input t dr..clkr bbif_rx_words8
break #2 cyc>=$1a0
go
input off
evaluate d r1
evaluate rca
display y:$100..$104
quit
