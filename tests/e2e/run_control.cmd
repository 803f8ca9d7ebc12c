; run control on a small program with nested subroutine calls
asm p:$40 jsr $60
asm p:$41 nop
asm p:$42 jmp $40
asm p:$60 nop
asm p:$61 jsr $70
asm p:$62 nop
asm p:$63 rts
asm p:$70 nop
asm p:$71 rts
change fast_mode 1
display off
display pc
; next runs the whole subroutine and stops after the call
change pc $40
next
; finish inside $60 steps over the nested call and returns after the call
change pc $40
step
finish
; until stops at the target
change pc $40
until p:$71
; trace by cycles counts down
change pc $41
trace 3 cy
; go stops at the second hit of breakpoint 1
change pc $40
break #1 pc==$70
go #1 :2
display pc
; a halting breakpoint ends a plain go
break #2 pc==$42
go
quit
