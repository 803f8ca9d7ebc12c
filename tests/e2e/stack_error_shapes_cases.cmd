; the stack error's vector (vba+2) records sp at x:(r6)+ and counts in b;
; trap's vector calls a routine at $70 that shifts b
display off
asm p:$2 movec sp,x:(r6)+
asm p:$3 inc b
asm p:$8 jsr $70
asm p:$70 asl b
asm p:$71 rti
change x1 $123 r6 $80
; rep #1 of a push from three below the top
change a 0 b 0 sp $c
asm p:$40 rep #1
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; rep #2 of a push from three below the top
change a 0 b 0 sp $c
asm p:$40 rep #2
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; rep #3 of a push from three below the top
change a 0 b 0 sp $c
asm p:$40 rep #3
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; rep #4 of a push from three below the top
change a 0 b 0 sp $c
asm p:$40 rep #4
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; rep #5 of a push from three below the top
change a 0 b 0 sp $c
asm p:$40 rep #5
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; rep #6 of a push from three below the top
change a 0 b 0 sp $c
asm p:$40 rep #6
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; rep #7 of a push from three below the top
change a 0 b 0 sp $c
asm p:$40 rep #7
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; rep #8 of a push from three below the top
change a 0 b 0 sp $c
asm p:$40 rep #8
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; rep #1 of a push past the top
change a 0 b 0 sp $f
asm p:$40 rep #1
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; rep #2 of a push past the top
change a 0 b 0 sp $f
asm p:$40 rep #2
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; rep #3 of a push past the top
change a 0 b 0 sp $f
asm p:$40 rep #3
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; rep #4 of a push past the top
change a 0 b 0 sp $f
asm p:$40 rep #4
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; rep #5 of a push past the top
change a 0 b 0 sp $f
asm p:$40 rep #5
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; rep #6 of a push past the top
change a 0 b 0 sp $f
asm p:$40 rep #6
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; rep #7 of a push past the top
change a 0 b 0 sp $f
asm p:$40 rep #7
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; rep #8 of a push past the top
change a 0 b 0 sp $f
asm p:$40 rep #8
asm p:$41 movec x1,ssh
asm p:$42 inc a
asm p:$43 nop
change pc $40
break #1 pc==$43
go
break #1 off
display a b sp ssh pc ictr
; nested do loops, sp $b: no error
change a 0 b 0 sp $b
asm p:$40 do #2,$46
asm p:$42 do #2,$45
asm p:$44 inc a
asm p:$45 asl a
asm p:$46 inc b
asm p:$47 nop
change pc $40
break #1 pc==$47
go
break #1 off
display a b sp ssh pc ictr
; nested do loops, sp $c: the inner do past the top
change a 0 b 0 sp $c
asm p:$40 do #2,$46
asm p:$42 do #2,$45
asm p:$44 inc a
asm p:$45 asl a
asm p:$46 inc b
asm p:$47 nop
change pc $40
break #1 pc==$47
go
break #1 off
display a b sp ssh pc ictr
; nested do loops, sp $d: the inner do past the top
change a 0 b 0 sp $d
asm p:$40 do #2,$46
asm p:$42 do #2,$45
asm p:$44 inc a
asm p:$45 asl a
asm p:$46 inc b
asm p:$47 nop
change pc $40
break #1 pc==$47
go
break #1 off
display a b sp ssh pc ictr
; nested do loops, sp $e: the outer do past the top
change a 0 b 0 sp $e
asm p:$40 do #2,$46
asm p:$42 do #2,$45
asm p:$44 inc a
asm p:$45 asl a
asm p:$46 inc b
asm p:$47 nop
change pc $40
break #1 pc==$47
go
break #1 off
display a b sp ssh pc ictr
; nested do loops, sp $f: the outer do past the top
change a 0 b 0 sp $f
asm p:$40 do #2,$46
asm p:$42 do #2,$45
asm p:$44 inc a
asm p:$45 asl a
asm p:$46 inc b
asm p:$47 nop
change pc $40
break #1 pc==$47
go
break #1 off
display a b sp ssh pc ictr
; trap's call at its vector, sp $e: no error
change a 0 b 0 sp $e
asm p:$40 trap
asm p:$41 inc a
asm p:$42 nop
change pc $40
break #1 pc==$42
go
break #1 off
display a b sp ssh pc ictr
; trap's call at its vector, sp $f: past the top
change a 0 b 0 sp $f
asm p:$40 trap
asm p:$41 inc a
asm p:$42 nop
change pc $40
break #1 pc==$42
go
break #1 off
display a b sp ssh pc ictr
display x:$80..$97
