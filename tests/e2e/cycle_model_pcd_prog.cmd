change a $0000000000 b $0000000000 omr $20
asm p:$40 inc a
asm p:$41 inc b
change p:$42 $050c02
asm p:$43 inc b
asm p:$44 inc a
change p:$45 $0d1080
change p:$46 $000003
asm p:$47 inc b
asm p:$48 jmp $48
asm p:$49 rts
change pc $40
go 20
display off
display a b pc sp omr
history
