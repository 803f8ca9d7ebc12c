; in the cycle model (mode 0) a run beside breakpoints owes the idle
; peripherals their clock calls; a breakpoint that reads a timer's count
; sees it as if the timer were clocked every cycle: #1 counts the cycles
; in which timer 0's count ends in 3 (its interrupt counts in r2), #2
; stops at cycle $2000; then a run stops where the count first reads $20
device dv0 dogwood-a
change fast_mode 0
asm p:$24 move (r2)+
asm p:$25 nop
asm p:$100 movep #$33c,x:$fffe
asm p:$102 andi #$fc,mr
asm p:$103 movep #49,x:$ff8d
asm p:$105 movep #$225,x:$ff8f
asm p:$140 do #$fff,$143
asm p:$142 inc a
asm p:$143 move (r5)+
asm p:$144 jmp $140
change pc $100
display off
break #1 (tcr0&7)==3 i1
break #2 cyc>=$2000
go
display pc cyc r2 cnt1 tcr0
break #1 off
break #2 off
break #3 tcr0==$20
go
display pc cyc r2 tcr0
quit
