; dogwood-q: the timers' vectors are $54, $56 (timer0), $58, $5A and $5C,
; $5E; $24 and $28 belong to dsc and enc
device dv1 dogwood-q
device dv1
change pc $40
asm p:$40 movep #$c0,x:$fffe
asm p:$42 andi #$fc,mr
asm p:$43 movep #4,x:$ff9d
asm p:$45 movep #0,x:$ff9e
asm p:$47 movep #$225,x:$ff9f
asm p:$49 do #$fff,$4c
asm p:$4b nop
asm p:$4c nop
asm p:$4d jmp $49
asm p:$24 move (r7)+
asm p:$25 nop
asm p:$54 move (r1)+
asm p:$55 nop
display off
break #1 pc==$24
break #2 pc==$54
go
evaluate tcsr0
break #3 cyc>=$80
break #2 off
go
evaluate d r1
evaluate d r7
quit
