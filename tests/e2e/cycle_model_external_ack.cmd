; the acknowledge input (ta, bit $1000 of the ctrl pins) held high by a
; pin input file (which keeps the bus busy line, bit $8000, high: the bus
; stays free for the port) holds an external read in the cycle model (mode 0) until cycle 20, each held cycle reported "ws" in the
; trace file; then the program goes on with the word read
device dv0 dogwood-c
change fast_mode 0
change bcr 1 r0 $1100 x:$1100 $1234
asm p:$40 move x:(r0),x0
asm p:$41 nop
asm p:$42 nop
asm p:$43 nop
asm p:$44 nop
input t ctrl cycle_model_external_ack_ta
output t ehistory cycle_model_external_ack_ev
change pc $40
break #1 pc==$44
go
output off
input off
display x0 cyc
quit
