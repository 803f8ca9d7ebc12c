; the pipeline's copy of the datapath registers (the hidden csim rows,
; "_" before the core name) after a run in the cycle model (mode 0):
; evaluate shows them as the core registers, the
; whole accumulator through _a and the raw 24-bit words of the parts;
; display leaves the hidden rows out
change fast_mode 0
asm p:$40 clr a
asm p:$41 move #>$1234,x0
asm p:$43 add x0,a
asm p:$44 asl a
asm p:$45 move #$5,r3
asm p:$46 nop
asm p:$47 nop
asm p:$48 nop
asm p:$49 jmp $49
change pc $40
break #1 pc==$49
go
evaluate a
evaluate _a
evaluate a1
evaluate _a1
evaluate x
evaluate _x
evaluate r3
evaluate _r3
evaluate sr
evaluate _sr
display on _a1
display _a1
display a1 r3
quit
