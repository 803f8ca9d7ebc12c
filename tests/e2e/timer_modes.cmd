; timer0 modes through the program: the overflow request, the prescaler,
; the event counter and the input measurements on TIO input files
change pc $40
asm p:$40 movep #$300,x:$fffe
asm p:$42 andi #$fc,mr
asm p:$43 movep #$fff0,x:$ff8e
asm p:$45 movep #$3,x:$ff8f
asm p:$47 do #$fff,$4a
asm p:$49 nop
asm p:$4a nop
asm p:$4b jmp $47
asm p:$26 move (r2)+
asm p:$27 nop
display off
; TE and TOIE with tlr $FFF0: the first tick loads it, the overflow comes
; 16 ticks (32 cycles) later and enters $26
break #1 pc==$47
go
break #2 pc==$26
go
evaluate d r2
; toggle mode through the prescaler (PCE, tplr 3): each tick takes four
; highs of the half-rate toggle, a level lasts 40 cycles
reset d
change pc $40
break off
asm p:$43 movep #3,x:$ff83
asm p:$45 movep #$8225,x:$ff8f
asm p:$0 nop
change tcpr0 4
break #1 pc==$47
go
break off
output tio0 timer_modes_pce
break #2 cyc>=$120
go
output off
system -c cat timer_modes_pce.io
; event counter (TC 3): rising edges of the TIO input; the first loads tlr
reset d
change pc $40
break off
asm p:$43 movep #0,x:$ff8e
asm p:$45 movep #$31,x:$ff8f
input tio0 timer_modes_edges
break #2 cyc>=$40
go
input off
evaluate tcr0
; input width (TC 4), period (TC 5) and capture (TC 6) of a pulse from a
; pin file (15 ticks high, 25 ticks from rise to rise); TRM loads tlr at
; each start
reset d
change pc $40
break off
asm p:$45 movep #$241,x:$ff8f
input tio0 timer_modes_pulse
break #2 cyc>=$80
go
input off
evaluate tcr0
reset d
change pc $40
break off
asm p:$45 movep #$251,x:$ff8f
input tio0 timer_modes_pulse
break #2 cyc>=$80
go
input off
evaluate tcr0
reset d
change pc $40
break off
asm p:$45 movep #$61,x:$ff8f
input tio0 timer_modes_pulse
break #2 cyc>=$80
go
input off
evaluate tcr0
quit
