; the program of tbdebugcon/run_step.cmd, stepped in the simulator: the
; chip's stops must show the same registers
asm p:$100 move (r0)+
asm p:$101 jsr $140
asm p:$102 nop
asm p:$103 jmp $100
asm p:$140 move (r1)+
asm p:$141 nop
asm p:$142 rts
change r0 0
change r1 0
change pc $100
step 5 in
display pc r0 r1
change pc $100
trace 3
display pc r0 r1
next
display pc r0 r1
next
display pc r0 r1
change pc $101
until p:$141
display pc r0 r1
finish
display pc r0 r1
quit
