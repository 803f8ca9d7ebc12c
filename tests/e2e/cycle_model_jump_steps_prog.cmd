asm p:$40 inc a
asm p:$41 jmp $44
asm p:$44 inc b
change p:$45 $050c03
asm p:$48 nop
change p:$49 $050c02
asm p:$4b jmp $4b
change pc $40
step
display off
display pc
step
display pc
step
display pc
step
display pc
