; register edits inside a do loop whose body stores to external X, with the
; data bus's port output file on: dv0 in the cycle model (mode 0) and
; dv1 in fast mode stop at a breakpoint in the loop's second turn; r0,
; a and sr (its loop flag kept) are changed and
; both run to the end with the same registers, la, lc, sp and external
; words; each store shows once in the output file, the edited values from
; the next store on
device dv0 dogwood-c
device dv1 dogwood-c
device dv0
change fast_mode 0
change bcr 1 r0 $1100 x0 $10
asm p:$40 do #4,$45
asm p:$42 add x0,a
asm p:$43 move a1,x:(r0)+
asm p:$44 inc a
asm p:$45 nop
asm p:$46 jmp $46
output t data term
change pc $40
break #1 pc==$43
go
go
break #1 off
display off
change r0 $1108
change a $0000200000
change sr $8309
break #2 pc==$46
go
break #2 off
output off
display a r0 pc la lc sp sr
display x:$1100..$110b
device dv1
change fast_mode 1
change bcr 1 r0 $1100 x0 $10
asm p:$40 do #4,$45
asm p:$42 add x0,a
asm p:$43 move a1,x:(r0)+
asm p:$44 inc a
asm p:$45 nop
asm p:$46 jmp $46
output t data term
change pc $40
break #1 pc==$43
go
go
break #1 off
display off
change r0 $1108
change a $0000200000
change sr $8309
break #2 pc==$46
go
break #2 off
output off
display a r0 pc la lc sp sr
display x:$1100..$110b
quit
