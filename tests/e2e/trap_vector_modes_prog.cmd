; trap as the first, then as the second word at trap's own vector enters
; nothing: the vector's two words run and the program goes on after the
; trap that entered it (b counts the vector's runs, a the program's incs)
change a 0 b 0 sp 0 sr $300
asm p:$8 trap
asm p:$9 inc b
asm p:$40 inc a
asm p:$41 trap
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
break #2 cyc>=$100
go
display off
display a b sp sr pc
display ictr
asm p:$8 inc b
asm p:$9 trap
change pc $40
go
break #1 off
break #2 off
display off
display a b sp sr pc
display ictr
