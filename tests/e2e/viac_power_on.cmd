; the Viterbi accelerator of a new dogwood-g in fast mode: its power-on
; pulse, a few cycles after the device starts, clears vptr; a change after
; it stays; in fast_mode 2 the accelerator stands still and vptr keeps
; what the debugger wrote
device dv1 dogwood-g
device dv1
change fast_mode 1 pc $40
asm p:$40 nop
asm p:$41 jmp $41
change vptr $1234
display vptr
break #1 cyc>=10
go
break off
display vptr
change vptr $1234
break #1 cyc>=40
go
break off
display vptr
device dv2 dogwood-g
device dv2
change fast_mode 2 pc $40
asm p:$40 nop
asm p:$41 jmp $41
change vptr $1234
break #1 cyc>=20
go
break off
display vptr
quit
