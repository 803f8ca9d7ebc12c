; dpd of dogwood-g storing what bbp receives: dbar $100, dbsr 3 and dcr
; $d02a (DPE, TE, TCIE, PRQ 0, PA $2a = rxb) at $ffdf written by the
; program; the terminal-count interrupt stops the run at p:$6a
device dv1 dogwood-g
device dv1
help dpd
help dcr
change pc $80
asm p:$80 movep #$c00,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 movep #$100,x:$ffde
asm p:$85 movep #3,x:$ffdb
asm p:$87 movep #$d02a,x:$ffdf
asm p:$89 movep #$4000,x:$ffa6
asm p:$8b movep #$1031,x:$ffa8
asm p:$8d movep #$0200,x:$ffa7
asm p:$8f movep #$bf,x:$ffaf
asm p:$91 nop
asm p:$92 jmp $91
asm p:$6a nop
asm p:$6b nop
input bbp dpd_rx_words
output y:$100..$103 dpd_rx_stores
display off
break #1 pc==$6a
go
output off
display y:$100..$103
evaluate dacn
evaluate dcr
system -c cat dpd_rx_stores.io
quit
