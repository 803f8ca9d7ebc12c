; a state file saved while timer0 toggles TIO and interrupts: the run
; after loading it writes the same waveform as the run after saving it
change pc $40
asm p:$40 movep #$300,x:$fffe
asm p:$42 andi #$fc,mr
asm p:$43 movep #6,x:$ff8d
asm p:$45 movep #$fff8,x:$ff8e
asm p:$47 movep #$227,x:$ff8f
asm p:$49 do #$fff,$4c
asm p:$4b nop
asm p:$4c nop
asm p:$4d jmp $49
asm p:$24 move (r1)+
asm p:$25 nop
asm p:$26 move (r2)+
asm p:$27 nop
display off
break #1 cyc>=$35
go
break off
save s timer_state_mid
output tio0 timer_state_after_save
output t tcsr0 timer_state_flags_save
break #2 cyc>=$135
go
output off
evaluate d r1
evaluate d r2
load s timer_state_mid
output tio0 timer_state_after_load
output t tcsr0 timer_state_flags_load
break #2 cyc>=$135
go
output off
evaluate d r1
evaluate d r2
system -c cmp timer_state_after_save.io timer_state_after_load.io && cmp timer_state_flags_save.tio timer_state_flags_load.tio && echo same
system -c cat timer_state_after_load.io
; reset d stops the timers, clears their registers and releases TIO
reset d
evaluate tcsr0
evaluate tcr0
output tio0 timer_state_reset
break #2 cyc>=$10
go
output off
system -c cat timer_state_reset.io
; reset s does the same to the timers and clears the prescaler
change tplr $4003 tcsr0 $221
evaluate tpcr
reset s
evaluate tplr
evaluate tpcr
evaluate tcsr0
quit
