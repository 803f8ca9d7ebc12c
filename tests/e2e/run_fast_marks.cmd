; fast mode's tight loop in runs from a macro file: a breakpoint set by
; another's command while the device runs, and one set between runs
change fast_mode 1
asm p:$40 do #$3,$47
asm p:$42 do #$8,$46
asm p:$44 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0
asm p:$45 inc b
asm p:$46 nop
asm p:$47 nop
asm p:$48 nop
asm p:$49 jmp $49
change pc $40
display off
run_fast_marks_sub
break
quit
