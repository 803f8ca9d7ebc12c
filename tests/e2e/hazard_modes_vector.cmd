; a bit-test call as the first word at trap's vector: taken, it pushes
; and the two words at the vector end with it (the routine it names does
; not run); not taken, it pushes nothing; the program goes on after each
; trap
change a 0 b 0 x:$20 $1
asm p:$8 jsset #0,x:$20,$60
asm p:$60 inc b
asm p:$61 rts
asm p:$40 inc a
asm p:$41 trap
asm p:$42 inc a
asm p:$43 bclr #0,x:$20
asm p:$44 trap
asm p:$45 inc a
asm p:$46 nop
change pc $40
break #1 pc==$46
go
break #1 off
display off
display a b sp sr pc ssh ssl
display ictr
