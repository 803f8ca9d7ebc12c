display off
asm p:$02 inc b
asm p:$03 nop
asm p:$40 do #4,$45
asm p:$42 inc a
asm p:$43 move a0,x:(r0)+
asm p:$44 asl a
asm p:$45 movec lc,y:(r5)+
asm p:$46 movec la,y:(r5)+
asm p:$47 movec sp,y:(r5)+
asm p:$48 movec sr,y:(r5)+
asm p:$49 nop
asm p:$4a nop
asm p:$50 do #2,$57
asm p:$52 inc a
asm p:$53 do #3,$56
asm p:$55 move a0,x:(r0)+
asm p:$56 inc a
asm p:$57 movec sp,y:(r5)+
asm p:$58 movec lc,y:(r5)+
asm p:$59 nop
asm p:$5a nop
change r0 $10 r5 $30 a 0 b 0 lc 0 la $ffff sp 0 sr $300
change pc $40
break #1 pc==$43
go :2
break #1 off
change la $43
break #2 pc==$4a
go
break #2 off
display a b r0 r5 lc la sr sp ssh ssl ictr cyc
display x:$10..$1b y:$30..$37
change r0 $10 r5 $30 a 0 b 0 lc 0 la $ffff sp 0 sr $300
change pc $40
break #1 pc==$44
go :2
break #1 off
change ssh $43
break #2 pc==$4a
go
break #2 off
display a b r0 r5 lc la sr sp ssh ssl ictr cyc
display x:$10..$1b y:$30..$37
change r0 $10 r5 $30 a 0 b 0 lc 0 la $ffff sp 0 sr $300
change pc $40
break #1 pc==$42
go :3
break #1 off
change ssl $0301
break #2 pc==$4a
go
break #2 off
display a b r0 r5 lc la sr sp ssh ssl ictr cyc
display x:$10..$1b y:$30..$37
change r0 $10 r5 $30 a 0 b 0 lc 0 la $ffff sp 0 sr $300
change pc $50
break #1 pc==$55
go :2
break #1 off
change sp 2
break #2 pc==$5a
go
break #2 off
display a b r0 r5 lc la sr sp ssh ssl ictr cyc
display x:$10..$1b y:$30..$37
change r0 $10 r5 $30 a 0 b 0 lc 0 la $ffff sp 0 sr $300
change pc $40
break #1 pc==$43
go :2
break #1 off
change r0 $18
break #2 pc==$44
go
break #2 off
change lc 2 la $43
break #3 pc==$4a
go
break #3 off
display a b r0 r5 lc la sr sp ssh ssl ictr cyc
display x:$10..$1b y:$30..$37
change r0 $10 r5 $30 a 0 b 0 lc 0 la $ffff sp 0 sr $300
change pc $40
break #1 pc==$44
go :2
break #1 off
change sp $12
break #2 pc==$4a
go
break #2 off
display a b r0 r5 lc la sr sp ssh ssl ictr cyc
display x:$10..$1b y:$30..$37
change r0 $10 r5 $30 a 0 b 0 lc 0 la $ffff sp 0 sr $300 omr 0
change pc $40
break #1 pc==$43
go :2
break #1 off
change omr $200
break #2 pc==$4a
go
break #2 off
display a b r0 r5 lc la sr sp ssh ssl omr ictr cyc
display x:$10..$1b y:$30..$37
