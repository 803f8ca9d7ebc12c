; a state file saved while dma of dogwood-f packs what bbp receives (PKE,
; PPM 3: the nibble phase turns over with every word): the run after
; loading stores the same words at the same cycles as the run after saving
device dv1 dogwood-f
device dv1
change pc $80
asm p:$80 movep #$100,x:$ff9e
asm p:$82 movep #15,x:$ff9b
asm p:$84 movep #$d,x:$ff99
asm p:$86 movep #$c02a,x:$ff9f
asm p:$88 movep #$4000,x:$ffa6
asm p:$8a movep #$1031,x:$ffa8
asm p:$8c movep #$0200,x:$ffa7
asm p:$8e movep #$bf,x:$ffaf
asm p:$90 nop
asm p:$91 jmp $90
input bbp dma_state_words
display off
break #1 cyc>=$500
go
break off
save s dma_state_mid
output t y:$100..$10f dma_state_after_save
break #2 cyc>=$1200
go
output off
display y:$100..$10f
evaluate dacn
load s dma_state_mid
output t y:$100..$10f dma_state_after_load
break #2 cyc>=$1200
go
output off
display y:$100..$10f
evaluate dacn
system -c cmp dma_state_after_save.tio dma_state_after_load.tio && echo same
system -c cat dma_state_after_load.tio
quit
