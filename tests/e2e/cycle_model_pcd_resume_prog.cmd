change a $0000000000 b $0000000000 omr $20
asm p:$40 inc a
asm p:$41 inc b
change p:$42 $050c02
asm p:$43 inc b
asm p:$44 inc a
asm p:$45 inc b
asm p:$46 jmp $46
change pc $40
go
display off
display a b pc
step
break #1 pc==$46
break #3 cyc>200
go
break #1 off
break #3 off
display a b pc
history
