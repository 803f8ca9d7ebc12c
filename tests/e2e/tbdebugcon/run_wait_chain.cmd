; two dogwood chips on one scan chain: dv1 at chain position 0, dv2 at
; position 1 (a position past the chain is refused), each with a program
; of its own.  Both go from dv0, which does not run, so no line serves
; them before the wait; wait on the list serves dv1 until it halts (its
; count-2 breakpoint restarts it once), then dv2, which stopped at its
; first hit meanwhile and is restarted twice; relaysim's trace shows each
; request on its own core
device dv1 on
device dv2 pos1
device dv3 pos2
device
display off
device dv1
asm p:$100 move (r0)+
asm p:$101 nop
asm p:$102 jmp $100
change r0 0
change pc $100
break al p:$101 2
device dv2
asm p:$140 move (r1)+
asm p:$141 move (r1)+
asm p:$142 jmp $140
change r1 $10
change pc $140
break al p:$142 3
display dv1 p:$101
display dv2 p:$141
device dv0
system -c $RELAYCTL trace on
go dv1,2
system -c $RELAYCTL trace | grep -E "^(go|halt|step) "
wait dv1,2 b
system -c $RELAYCTL trace | grep -E "^(go|halt|step) "
display dv1 pc r0 r1
display dv2 pc r0 r1
; each device's own memory: dv2 never held dv1's program
display dv2 p:$100..$102 p:$140..$142
quit
