change x:$123 $4567
asm p:$40 move #>5,y1
asm p:$42 move #>$1234,x0
asm p:$44 move #>$7,r2
asm p:$46 move x:$0123,a
asm p:$48 nop
asm p:$49 nop
change pc $40
step
step
step
step
step
display off
display pc y1 x0 r2 a
change y1 0 x0 0 r2 0 a 0
change pc $40
break #1 pc==$49
go
break #1 off
display off
display pc y1 x0 r2 a
