change r0 $1100 r4 $1100 r1 $1110 r5 $1110 a 0 x:$1100..$1103 $1a72b4 y:$1100..$1103 $c0ffee
change bcr $1f
asm p:$9840 move x:(r0)+,x0 y:(r4)+,y0
asm p:$9841 move x0,y:(r5)+
asm p:$9842 move y0,x:(r1)+
asm p:$9843 mac x0,y0,a x:(r0)+,x1
asm p:$9844 move a,x:(r1)+
asm p:$9845 move x1,y:(r5)+
asm p:$9846 nop
change pc $9840
break #1 pc==$9847
go
break #1 off
display off
display a x0 x1 y0 r0 r1 r4 r5 x:$1110..$1112 y:$1110..$1112
change bcr $1
change r1 $1118 r5 $1118
change pc $9840
break #1 pc==$9847
go
break #1 off
display a x0 x1 y0 r0 r1 r4 r5 x:$1118..$111a y:$1118..$111a
