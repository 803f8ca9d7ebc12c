; the baseband transmitter on pin input files: l1en high, clkx toggling
; every cycle; dxr $A5F0 goes out on dx most significant bit first, one
; bit per rising edge of clkx, from the edge that loads it; dxen_n falls at
; the first word and stays low; xint_n is low for 9 cycles per word, and
; the fast handler at $32 (BBIF Tx) runs once per word
device dv1 dogwood-q
device dv1
change pc $40
asm p:$40 movep #$c,x:$fffe
asm p:$42 andi #$fc,mr
asm p:$43 do #$fff,$46
asm p:$45 nop
asm p:$46 nop
asm p:$47 jmp $43
asm p:$32 move (r1)+
asm p:$33 nop
display off
break #1 pc==$45
go
break #1 off
evaluate spc
change dxr $a5f0
input l1en bbif_tx_en
input clkx bbif_tx_clk
output t dx bbif_tx_dx
output t dx..clkx bbif_tx_pins
output dxen_n bbif_tx_dxen
output xint_n bbif_tx_xint
break #2 cyc>=$60
go
output off
input off
evaluate d r1
system -c cat bbif_tx_dx.tio
system -c cat bbif_tx_dxen.io
system -c cat bbif_tx_xint.io
help bbif
help spc
quit
