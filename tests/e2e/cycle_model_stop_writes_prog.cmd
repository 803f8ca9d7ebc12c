; port C all outputs; three writes of its data register, the last right
; before the stop: the register and the file closed at the stop hold it,
; and a file opened there gets nothing when the run goes on
change pc $40
asm p:$40 movep #$3f,x:$ffbe
asm p:$42 movep #$12,x:$ffbd
asm p:$44 movep #$7f,x:$ffbd
asm p:$46 movep #$c5,x:$ffbd
asm p:$48 nop
asm p:$49 nop
asm p:$4a nop
asm p:$4b nop
output portc cycle_model_stop_writes_a
break #1 pc==$48
go
break #1 off
evaluate pdrc
output off
system -c cat cycle_model_stop_writes_a.io
output portc cycle_model_stop_writes_b
break #2 pc==$4b
go
break #2 off
output off
system -c cat cycle_model_stop_writes_b.io
system -c rm cycle_model_stop_writes_a.io cycle_model_stop_writes_b.io
