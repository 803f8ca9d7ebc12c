; an edit in mode 0 while the external read of the next
; instruction waits for an acknowledge (ta, bit $1000 of the ctrl pins)
; that the pin input file holds high: the edit cannot wait for the
; pipeline, so the pipeline is restarted at pc from the edited registers
; and refilled in cycles the run does not count (no warning); the program
; then goes on as after a pc write, and once the file lets ta fall (cycle
; 200) the read ends with the edited registers
device dv0 dogwood-c
change fast_mode 0
change bcr 1 r0 $1100 r1 0 x:$1100 $1234
asm p:$40 nop
asm p:$41 move x:(r0)+,x0
asm p:$42 move r1,x1
asm p:$43 nop
asm p:$44 nop
asm p:$45 nop
input t ctrl cycle_model_edit_no_ack_ta
change pc $40
break #1 pc==$41
go
display off
display pc cyc
change r1 $5
break #1 pc==$45
go
input off
display x0 x1 r0 r1 pc
quit
