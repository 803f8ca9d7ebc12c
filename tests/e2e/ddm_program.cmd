; a program picks the page behind quadrant 0 and runs the code there, in
; both simulation modes; a load lands in the page shown
device dv1 dogwood-f
device dv1
change pcr 1
asm p:$8000 inc b
asm p:$8001 rts
change pcr 0
asm p:$8000 inc a
asm p:$8001 rts
asm p:$40 jsr $8000
asm p:$42 bset #0,y:$ffe5
asm p:$43 jsr $8000
asm p:$45 bclr #0,y:$ffe5
asm p:$46 jsr $8000
asm p:$48 jmp $48
break p:$48
change pc $40
go
display a b pcr
change fast_mode 1 a 0 b 0 pc $40
go
display a b pcr
change pcr 1
load ddm_program_page
display pb:$8000..$8001 pa:$8000..$8001
