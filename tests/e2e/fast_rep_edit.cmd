; A register changed while rep repeats its instruction (fast mode): the
; repeat goes on for its remaining runs.  add x0,a runs three times: once
; with x0 $0010, twice with $0100 after the change.
device dv0 dogwood
asm p:$40 rep #3
asm p:$41 add x0,a
asm p:$42 nop
asm p:$43 jmp $43
change x0 $0010
change a $0000000000
change pc $40
step 2
change x0 $0100
break #1 pc==$43
go
break #1 off
display off
display a x0 lc pc
quit
