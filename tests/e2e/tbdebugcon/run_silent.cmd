; a Relay gone silent while the chip runs: after the time-out the service
; reports the failed poll and leaves the device out of the polling until
; the next command, so wait b ends; once the Relay answers again the chip
; is stopped, started and served as before
display off
asm p:$100 move (r0)+
asm p:$101 nop
asm p:$102 jmp $100
host timeout 1
change pc $100
go
system -c $RELAYCTL silent on
wait b
system -c $RELAYCTL silent off
display pc r0
force b
change pc $100
change r0 0
break al p:$101
go
wait b
display pc r0
quit
