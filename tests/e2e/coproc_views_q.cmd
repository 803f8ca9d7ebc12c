; the coprocessor interfaces of dogwood-q as a program sees them: it writes
; vptr, vpmara, vpmarb, encwsr and encen at their addresses and stores
; what it reads back at x:$10..$14, once the accelerator's power-on pulse
; is over.  Its moves reach the accelerator as bus cycles: a write lands
; in the cycle after the next, so the read of vptr right after its write
; finds it still 0 (x:$10), the later ones find their values
device dv1 dogwood-q
device dv1
change pc $30
asm p:$30 rep #$10
asm p:$31 nop
asm p:$32 jmp $40
; vptr, vpmara and vpmarb of the Viterbi accelerator
asm p:$40 move #>$5,x0
asm p:$42 move x0,x:$ffb2
asm p:$44 move x:$ffb2,x1
asm p:$46 move x1,x:$10
asm p:$48 move #>$1234,x0
asm p:$4a move x0,x:$ffb9
asm p:$4c move #>$fc00,x0
asm p:$4e move x0,x:$ffba
asm p:$50 move x:$ffb9,x1
asm p:$52 move x1,x:$11
asm p:$54 move x:$ffba,x1
asm p:$56 move x1,x:$12
; encwsr and encen of the cipher coprocessor
asm p:$58 move #>$fff5,x0
asm p:$5a move x0,x:$ffad
asm p:$5c move x:$ffad,x1
asm p:$5e move x1,x:$13
asm p:$60 move #>$2,x0
asm p:$62 move x0,x:$ffac
asm p:$64 move x:$ffac,x1
asm p:$66 move x1,x:$14
asm p:$68 move x:$ffb2,x1
asm p:$6a jmp $6a
; every program read of vptr reaches its register output file
output vptr term
break #1 pc==$6a
go
display off
display x:$10..$14
display vptr vpmara vpmarb encwsr encen
help enc
help viac
quit
