change a $0000000000 b $0000000000 x:$20 $00abcd y:$30 $000000 x:$21 $000000
asm p:$40 movep #$300,x:$fffe
asm p:$42 movep #$1234,x:$ffc4
asm p:$44 movep #$abcd,x:$ff85
asm p:$46 movep x:$ff85,y:$30
asm p:$48 movep x:$ffc4,x:$21
asm p:$4a movep x:$ff85,a1
asm p:$4b nop
change pc $40
break #1 pc==$4b
go
break #1 off
display off
display a sr
display x:$20..$21
display y:$30
display x:$ffc4
display x:$ff85
display x:$fffe
