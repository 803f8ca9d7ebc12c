; wait b on a list of devices until Ctrl-C: device 1 counts its breakpoint
; hits and runs on, device 2 stands by; the interrupt ends the wait and
; leaves device 1 running until it is forced into debug mode
device dv1 on
device dv2 on
display off
device dv1
asm p:$100 move (r0)+
asm p:$101 nop
asm p:$102 jmp $100
break al p:$101 i2
change pc $100
go
system -c (sleep 1; kill -INT $PPID) >/dev/null 2>&1 &
wait dv1,2 b
force dv1 b
display dv1 cnt2
quit
