; the rsi help topic and register bits, and state files saved in mid
; transfer: rsi0 sending to rsi1 on dogwood-a, then sap sending and
; receiving from its input file on dogwood-g; the run after loading
; writes the same output files as the run after saving
device dv1 dogwood-a
device dv1
help rsi
help crb0
help rsisr0
change pc $80 x:$200 $4f30 x:$201 $ff16 x:$202 $c397 x:$203 $2082 x:$204 $1111 x:$205 $2222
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
display off
break #1 cyc>=$1a5
go
break off
save s rsi_state_mid
output t rsi0 rsi_state_after_save
output t sc20..std0 rsi_state_pins_save
break #2 cyc>=$600
go
output off
display y:$100..$105
load s rsi_state_mid
output t rsi0 rsi_state_after_load
output t sc20..std0 rsi_state_pins_load
break #2 cyc>=$600
go
output off
display y:$100..$105
system -c cmp rsi_state_after_save.tio rsi_state_after_load.tio && cmp rsi_state_pins_save.tio rsi_state_pins_load.tio && echo same
system -c cat rsi_state_after_load.tio
; sap of dogwood-g, its timer counting down from 5 (TCE with the control
; register B)
device dv1 off
device dv2 dogwood-g
device dv2
change pc $80 x:$200 $4f30 x:$201 $ff16 x:$202 $c397 x:$203 $2082 x:$204 $1111 x:$205 $2222
asm p:$80 movep #$30,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 move #$201,r1
asm p:$85 move #$100,r0
asm p:$87 movep #$4000,x:$ffb6
asm p:$89 movep #$1031,x:$ffb8
asm p:$8b movep #$0f04,x:$ffb7
asm p:$8d move x:$200,x0
asm p:$8f movep x0,x:$ffbc
asm p:$90 movep #$bf,x:$ffbf
asm p:$92 do #$fff,$95
asm p:$94 nop
asm p:$95 nop
asm p:$96 jmp $92
asm p:$40 movep x:$ffba,y:(r0)+
asm p:$41 nop
asm p:$46 movep x:(r1)+,x:$ffbc
asm p:$47 nop
input sap rsi_state_words
change tclr 5
display off
break #1 cyc>=$1a5
go
break off
save s rsi_state_sap
output t sap rsi_state_sap_save
break #2 cyc>=$1400
go
output off
display y:$100..$105
evaluate tcra
load s rsi_state_sap
output t sap rsi_state_sap_load
break #2 cyc>=$1400
go
output off
display y:$100..$105
evaluate tcra
system -c cmp rsi_state_sap_save.tio rsi_state_sap_load.tio && echo same
quit
