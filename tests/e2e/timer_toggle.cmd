; timer0 toggling TIO with reload (TC 2, TRM, tlr 0, tcpr 4): a level every
; 5 ticks of the half-rate toggle, 10 cycles; each compare is taken as a
; fast interrupt at $24 that counts in r1, and its acknowledge clears TCF
change pc $40
asm p:$40 movep #$300,x:$fffe
asm p:$42 andi #$fc,mr
asm p:$43 movep #4,x:$ff8d
asm p:$45 movep #0,x:$ff8e
asm p:$47 movep #$225,x:$ff8f
asm p:$49 do #$fff,$4c
asm p:$4b nop
asm p:$4c nop
asm p:$4d jmp $49
asm p:$24 move (r1)+
asm p:$25 nop
display off
break #1 pc==$49
go
break #1 off
output tio0 timer_toggle_tio
output t tcsr0 timer_toggle_tcsr
break #2 cyc>=$80
go
evaluate d r1
evaluate tcsr0
; fast_mode 2 leaves the peripherals unclocked: the waveform stops
change fast_mode 2
break #2 cyc>=$c0
go
evaluate d r1
output off
system -c cat timer_toggle_tio.io
system -c cat timer_toggle_tcsr.tio
; the level field 0: the flags are set, no interrupt is taken (tlr $FFF0:
; an overflow, then the compare at 4 and the reload)
reset d
change pc $40
change r1 0
asm p:$40 movep #0,x:$fffe
asm p:$45 movep #$fff0,x:$ff8e
asm p:$47 movep #$227,x:$ff8f
output t tcsr0 timer_toggle_quiet
break #2 cyc>=$60
go
output off
evaluate d r1
system -c cat timer_toggle_quiet.tio
quit
