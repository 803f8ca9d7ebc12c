; illegal enters vector 4 and the run stops there, counted
change a 0 b 0
asm p:$40 inc a
asm p:$41 illegal
asm p:$42 inc a
change pc $40
go
display off
display a b sp sr pc ssh ssl
display ictr
