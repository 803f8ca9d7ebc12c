; dogwood-q: a state file saved in mid-frame while a looped-back dsc
; message is on the line; the run after loading it writes the same pins
; as the run after saving it
device dv1 dogwood-q
device dv1
help dsc
change pc $40
asm p:$40 movep #$1234,x:$ffed
asm p:$42 movep #$5678,x:$ffee
asm p:$44 movep #$9abc,x:$ffef
asm p:$46 movep #$11,x:$ffec
display off
input rxd txd
input t dsc dsc_state_ctrl
break #1 cyc>=$fa0
go
break off
save s dsc_state_mid
output t txd dsc_state_txd_save
output t dclkout dsc_state_dclk_save
output t adi dsc_state_adi_save
output t ldi dsc_state_ldi_save
break #2 cyc>=$4e20
go
output off
evaluate drxh
evaluate data0
load s dsc_state_mid
output t txd dsc_state_txd_load
output t dclkout dsc_state_dclk_load
output t adi dsc_state_adi_load
output t ldi dsc_state_ldi_load
break #2 cyc>=$4e20
go
output off
evaluate drxh
evaluate data0
system -c for f in txd dclk adi ldi; do cmp dsc_state_${f}_save.tio dsc_state_${f}_load.tio || exit 1; done && echo same
system -c cat dsc_state_adi_load.tio
quit
