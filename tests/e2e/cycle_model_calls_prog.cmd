change a $0000000000 b $0000000000 r4 $4e
asm p:$40 inc a
change p:$41 $0ea045
change p:$42 $0d004c
change p:$43 $0e2046
asm p:$44 inc b
asm p:$45 inc b
change p:$46 $050806
asm p:$47 inc a
change p:$48 $0be480
asm p:$49 inc b
asm p:$4a jmp $4a
change p:$4c $000009
change p:$4d $00000c
asm p:$4e dec a
change p:$4f $000004
change pc $40
break #1 pc==$4a
go
break #1 off
display off
display a b sp sr
