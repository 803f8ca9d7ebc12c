; bbp words over pin links: dv1 sends a table (the fast interrupt at $58
; feeds txb from x:$201 onwards) and receives its own STD through the link
; of srdb to stdb (the fast interrupt at $50 stores rxb at y:$100 onwards)
device dv1 dogwood-g
device dv1
change pc $80 x:$200 $4f30 x:$201 $ff16 x:$202 $c397 x:$203 $2082
asm p:$80 movep #$c,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 move #$201,r1
asm p:$85 move #$100,r0
asm p:$87 movep #$4000,x:$ffa6
asm p:$89 movep #$1031,x:$ffa8
asm p:$8b movep #$0f00,x:$ffa7
asm p:$8d move x:$200,x0
asm p:$8f movep x0,x:$ffac
asm p:$90 movep #$bf,x:$ffaf
asm p:$92 do #$fff,$95
asm p:$94 nop
asm p:$95 nop
asm p:$96 jmp $92
asm p:$50 movep x:$ffaa,y:(r0)+
asm p:$51 nop
asm p:$58 movep x:(r1)+,x:$ffac
asm p:$59 nop
input srdb stdb
display off
break #1 cyc>=$500
go
display y:$100..$103
; dv2 takes its bit clock, frame sync and data from dv1's pins: SCK and
; SC2 are inputs (SCKD and SCD2 clear), the sync is detected
input off
change y:$100..$103 0
device dv2 dogwood-g
device dv2
change pc $80
asm p:$80 movep #$c,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 move #$100,r0
asm p:$85 movep #$4000,x:$ffa6
asm p:$87 movep #$1001,x:$ffa8
asm p:$89 movep #$0a00,x:$ffa7
asm p:$8b movep #$bf,x:$ffaf
asm p:$8d do #$fff,$90
asm p:$8f nop
asm p:$90 nop
asm p:$91 jmp $8d
asm p:$50 movep x:$ffaa,y:(r0)+
asm p:$51 nop
input sckb dv1:sckb
input sc2b dv1:sc2b
input srdb dv1:stdb
device dv1
reset d
change pc $80 y:$100..$103 0
device dv2
output t bbpsrb bbp_link_flags
output t sckb..stdb bbp_link_pins
break #1 cyc>=$500
go
output off
display y:$100..$103
system -c head -16 bbp_link_flags.tio
system -c head -24 bbp_link_pins.tio
quit
