; clearing XRST resets the transmitter two cycles later, unless XRST is set
; again in between: the handler of each word start ($32, a long interrupt)
; clears XRST; after the reset the transmitter waits for a new rise of
; l1en, and the running xint_n pulse ends
device dv1 dogwood-q
device dv1
change pc $40
asm p:$40 movep #$c,x:$fffe
asm p:$42 andi #$fc,mr
asm p:$43 do #$fff,$46
asm p:$45 nop
asm p:$46 nop
asm p:$47 jmp $43
asm p:$32 jsr $70
asm p:$70 movep #$808,x:$ffa3
asm p:$72 rti
display off
change dxr $aaaa
break #1 pc==$45
go
input l1en bbif_xrst_en
input clkx bbif_xrst_clk
output t dx..clkx bbif_xrst_cut
output xint_n bbif_xrst_xint
break #1 cyc>=$50
go
output off
input off
evaluate spc
system -c cat bbif_xrst_cut.tio
system -c cat bbif_xrst_xint.io
; XRST set again right after: both words go out whole
reset d
asm p:$72 movep #$80c,x:$ffa3
asm p:$74 rti
change pc $40
break #1 pc==$45
go
input l1en bbif_xrst_en
input clkx bbif_xrst_clk
output t dx..clkx bbif_xrst_kept
break #1 cyc>=$50
go
output off
input off
evaluate spc
system -c cat bbif_xrst_kept.tio
; int_btx held high: the fast handler at $32 runs again and again, its
; acknowledge clears nothing
reset d
asm p:$32 move (r1)+
asm p:$33 nop
change pc $40 r1 0
break #1 pc==$45
go
input int_btx bbif_xrst_btx
break #1 cyc>=$40
go
evaluate d r1
quit
