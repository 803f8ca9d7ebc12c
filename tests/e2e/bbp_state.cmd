; the bbp help topic and register bits, and a state file saved while bbp
; sends a table and receives from its input file: the run after loading
; writes the same output files as the run after saving
device dv1 dogwood-g
device dv1
help bbp
help crbb
help bbpsrb
change pc $80 x:$200 $4f30 x:$201 $ff16 x:$202 $c397 x:$203 $2082 x:$204 $1111 x:$205 $2222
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
input bbp bbp_state_words
display off
break #1 cyc>=$1a5
go
break off
save s bbp_state_mid
output t bbp bbp_state_after_save
output t sc2b..stdb bbp_state_pins_save
break #2 cyc>=$600
go
output off
display y:$100..$105
load s bbp_state_mid
output t bbp bbp_state_after_load
output t sc2b..stdb bbp_state_pins_load
break #2 cyc>=$600
go
output off
display y:$100..$105
system -c cmp bbp_state_after_save.tio bbp_state_after_load.tio && cmp bbp_state_pins_save.tio bbp_state_pins_load.tio && echo same
system -c cat bbp_state_after_load.tio
quit
