; the data bus's port output file across an edit: the program stores to
; external X; stopped right after a store in the cycle model (mode 0) on dv0 and in fast mode on dv1, x0 is changed and the
; run goes on; both keep that store and show each store's word once, the
; edited value from the next store on
device dv0 dogwood-c
device dv1 dogwood-c
device dv0
change fast_mode 0
change bcr 1 r0 $1100 x0 $111
asm p:$40 move x0,x:(r0)+
asm p:$41 inc a
asm p:$42 move x0,x:(r0)+
asm p:$43 nop
asm p:$44 move x0,x:(r0)+
asm p:$45 move x0,x:(r0)+
asm p:$46 nop
asm p:$47 nop
output t data term
change pc $40
break #1 pc==$43
go
display off
change x0 $222
break #1 pc==$47
go
output off
display x0 a r0 x:$1100..$1103
device dv1
change fast_mode 1
change bcr 1 r0 $1100 x0 $111
asm p:$40 move x0,x:(r0)+
asm p:$41 inc a
asm p:$42 move x0,x:(r0)+
asm p:$43 nop
asm p:$44 move x0,x:(r0)+
asm p:$45 move x0,x:(r0)+
asm p:$46 nop
asm p:$47 nop
output t data term
change pc $40
break #1 pc==$43
go
display off
change x0 $222
break #1 pc==$47
go
output off
display x0 a r0 x:$1100..$1103
quit
