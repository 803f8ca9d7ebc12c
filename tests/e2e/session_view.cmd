; the assembly view prints its rows; list moves it, view cycles the modes
asm p:$40 move #>$1234,x0
asm p:$42 jmp $40
change pc $40
list p:$40
list +
view
view
view r
display pc
quit
