; a program in external P memory, run in the cycle model (mode 0) on dv0 and in fast mode on dv1, with bcr 31 and then
; bcr 1: the same registers and memory on both; the cycle model's stall
; words go to a trace file.  Then, with bcr 0, a program in internal
; memory runs until its first read of external X memory stops it.
device dv0 dogwood-a
device dv1 dogwood-a
device dv2 dogwood-c
device dv0
change fast_mode 0
output t ehistory cycle_model_external_ws
cycle_model_external_prog
output off
device dv1
change fast_mode 1
cycle_model_external_prog
device dv2
change fast_mode 0
change bcr 0 r0 $1100
asm p:$40 move #$000111,a
asm p:$42 nop
asm p:$43 move x:(r0),x0
asm p:$44 move #$000222,b
change pc $40
go
display a b pc
quit
