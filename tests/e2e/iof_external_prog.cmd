change bcr 1 r0 $1100 r1 $1101
asm p:$40 move x:(r0),a
asm p:$41 move a,x:(r1)
asm p:$42 move x:(r0),b
asm p:$43 add a,b
asm p:$44 move b,x:(r1)
asm p:$45 move b,x:(r0)
asm p:$46 move x:(r0),x0
asm p:$47 move x0,x:(r1)
asm p:$48 nop
asm p:$49 nop
asm p:$4a nop
input x:$1100 iof_external_in
change pc $40
break #1 pc==$4a
go
break #1 off
display off
display a b x0 x:$1100..$1101
input off
output off
