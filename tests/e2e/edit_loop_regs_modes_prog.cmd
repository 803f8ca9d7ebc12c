asm p:$40 do #4,$45
asm p:$42 inc a
asm p:$43 add x0,b
asm p:$44 move a,x:(r0)+
asm p:$45 movec lc,y:(r5)+
asm p:$46 movec sp,y:(r5)+
asm p:$47 movec sr,y:(r5)+
asm p:$48 nop
change r0 $10 r5 $30 a $20 b 0 x0 $1000 lc 0 sp 0 sr $300
change pc $40
break #1 pc==$44
go :2
break #1 off
change lc 2
break #2 pc==$48
go
break #2 off
display off
display a b r0 r5 lc la sr sp sc sz ep vba omr ssl ictr
display x:$10..$17 y:$30..$32
change r0 $10 r5 $30 a $40 b 0 x0 $1000 lc 0 sp 0 sr $300
change pc $40
break #1 pc==$43
go :2
break #1 off
change sc 5 sz $123 ep $abcd vba $1200 sr $8309 ssl $0301 omr $100
break #2 pc==$48
go
break #2 off
display a b r0 r5 lc la sr sp sc sz ep vba omr ssl ictr
display x:$10..$17 y:$30..$32
