; the coprocessor interfaces of dogwood-g as a program sees them, run in
; the cycle model (mode 0): it writes vptr, vpmara,
; vpmarb, encwsr and encen at their addresses and stores what it reads
; back at x:$10..$14.  The pipeline writes in the cycle of its own
; address cycle (coproc_views_g runs the instruction-level step, which
; puts a write on the bus a cycle after its step), so the read of vptr
; right after its write finds the new value (x:$10 = 5); the others, the
; views and the saved state are as there
device dv1 dogwood-g
device dv1
change pc $30
asm p:$30 rep #$10
asm p:$31 nop
asm p:$32 jmp $40
asm p:$40 move #>$5,x0
asm p:$42 move x0,x:$ff92
asm p:$44 move x:$ff92,x1
asm p:$46 move x1,x:$10
asm p:$48 move #>$1234,x0
asm p:$4a move x0,x:$ff99
asm p:$4c move #>$fc00,x0
asm p:$4e move x0,x:$ff9a
asm p:$50 move x:$ff99,x1
asm p:$52 move x1,x:$11
asm p:$54 move x:$ff9a,x1
asm p:$56 move x1,x:$12
asm p:$58 move #>$fff5,x0
asm p:$5a move x0,x:$ffcd
asm p:$5c move x:$ffcd,x1
asm p:$5e move x1,x:$13
asm p:$60 move #>$2,x0
asm p:$62 move x0,x:$ffcc
asm p:$64 move x:$ffcc,x1
asm p:$66 move x1,x:$14
asm p:$68 move x:$ff92,x1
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
save s cycle_model_coproc_views_st
change vptr 0
change encwsr 0
change vpmara 0
display vptr vpmara encwsr
load s cycle_model_coproc_views_st
display vptr vpmara vpmarb encwsr encen
quit
