; two devices run in lock step; dv1's breakpoint ends the run and makes
; dv1 current
change pc $40
asm p:$40 move (r0)+
asm p:$41 jmp $40
display off
display on r0 cyc
device dv1 dogwood
device dv1
change pc $40
asm p:$40 move (r1)+
asm p:$41 jmp $40
display off
display on r1 cyc
break #1 r1>=$30 h
device dv0
go
evaluate `1
; a question during a run holds the devices and the macro until answered
break #1 off
device dv0
break #2 cyc>=$200 x log s win_devices_old.log
go
evaluate `2
quit
