; a state file saved while both halves of the baseband interface are in
; mid-word (the input files' places are saved with it): the run after
; loading it writes the same pins, registers and buffer stores as the run
; after saving it
device dv1 dogwood-q
device dv1
change pc $40
asm p:$40 movep #$c,x:$fffe
asm p:$42 andi #$fc,mr
asm p:$43 movep #$100,x:$ffa5
asm p:$45 movep #3,x:$ffa4
asm p:$47 movep #$81c,x:$ffa3
asm p:$49 do #$fff,$4c
asm p:$4b nop
asm p:$4c nop
asm p:$4d jmp $49
asm p:$30 move (r1)+
asm p:$31 nop
asm p:$32 move (r2)+
asm p:$33 nop
display off
change dxr $c3a5
break #1 pc==$4b
go
break #1 off
input l1en bbif_state_en
input clkx bbif_state_clk
input t dr..clkr bbif_state_words
break #2 cyc>=$48
go
save s bbif_state_mid
output t xint_n..clkx bbif_state_pins_save
output t y:$100..$103 bbif_state_abu_save
break #2 cyc>=$f0
go
output off
evaluate d r1
evaluate d r2
load s bbif_state_mid
output t xint_n..clkx bbif_state_pins_load
output t y:$100..$103 bbif_state_abu_load
break #2 cyc>=$f0
go
output off
evaluate d r1
evaluate d r2
system -c cmp bbif_state_pins_save.tio bbif_state_pins_load.tio && cmp bbif_state_abu_save.tio bbif_state_abu_load.tio && echo same
system -c cat bbif_state_abu_load.tio
quit
