; debug in the cycle model (mode 0) on dv0 and in fast mode
; on dv1: the run stops after it at the same pc and cycle
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
asm p:$40 inc a
asm p:$41 debug
asm p:$42 inc b
asm p:$43 jmp $43
change pc $40
go 20
display off
display a b pc
history
device dv1
change fast_mode 1
asm p:$40 inc a
asm p:$41 debug
asm p:$42 inc b
asm p:$43 jmp $43
change pc $40
go 20
display off
display a b pc
history
quit
