; the XINT control register of dogwood-q: read and written by the program
; and by the debugger, never interrupting; reset d keeps it, reset s
; re-initialises every register block and so clears it
device dv1 dogwood-q
device dv1
change pc $40
asm p:$40 movep #3,x:$fffe
asm p:$42 andi #$fc,mr
asm p:$43 movep #$ab1234,x:$ffcf
asm p:$45 movep x:$ffcf,x:$10
asm p:$47 do #$20,$49
asm p:$49 nop
asm p:$4a movep x:$ffcf,x:$11
asm p:$4c jmp $4c
asm p:$60 move (r5)+
asm p:$61 nop
display off
break #1 pc==$47
go
evaluate xctrl
change xctrl $ffabcd
evaluate xctrl
break #1 pc==$4c
go
display x:$10..$11
evaluate d r5
reset d
evaluate xctrl
reset s
evaluate xctrl
help xint
quit
