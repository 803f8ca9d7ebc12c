change a $ffffffffff b $0000000000
asm p:$40 inc a
change p:$41 $0e8043
asm p:$42 inc b
asm p:$43 inc a
change p:$44 $058402
asm p:$45 inc b
asm p:$46 inc a
asm p:$47 jmp $47
change pc $40
break #3 cyc>200
break #1 pc==$43
go 20
break #1 off
break #2 pc==$46
go
break #2 off
break #3 off
display off
display a b pc
history
change pc $40
change a $ffffffffff b $0000000000
step
step
step
step
step
