change r0 $1100 r4 $1100 r1 $1140 r5 $1140 a 0 b 0 x1 0
change x:$1100..$110f $123456 y:$1100..$110f $654321
change x:$1140..$114f 0 y:$1140..$114f 0
change bcr 4
asm p:$40 move x:(r0)+,x0 y:(r4)+,y0
asm p:$41 move x0,x:(r1)+ y0,y:(r5)+
asm p:$42 move l:(r0)+,a
asm p:$43 move a,l:(r1)+
asm p:$44 rep #3
asm p:$45 move x:(r0)+,b
asm p:$46 do #2,$4a
asm p:$48 move x:(r0)+,x1
asm p:$49 move x1,y:(r5)+
asm p:$4a nop
asm p:$4b nop
change pc $40
break #1 pc==$4c
go
break #1 off
display off
display a b x0 x1 y0 r0 r1 r4 r5 lc la sr cyc ictr
display x:$1140..$1145 y:$1140..$1145
