; reads of external X, Y and P memory take the data bus's input file, one
; word each, with nops between them and the program itself external
change bcr 4 r0 $1100 r4 $1100 r1 $1180 a 0 b 0 x:$1100..$1103 $1a72b4 y:$1100..$1103 $c0ffee p:$9900 $5a5a5a
asm p:$9840 move x:(r0)+,x0 y:(r4)+,y0
asm p:$9841 nop
asm p:$9842 nop
asm p:$9843 move x0,x:(r1)+
asm p:$9844 move x:(r0)+,a
asm p:$9845 nop
asm p:$9846 move y:(r4)+,b
asm p:$9847 movem p:$9900,x1
asm p:$9849 move a,x:(r1)+
asm p:$984a move b,x:(r1)+
asm p:$984b nop
input data cycle_model_bus_files_words
change pc $9840
break #1 pc==$984c
go
break #1 off
input off
display a b x0 x1 y0 r0 r1 r4 x:$1100..$1101 y:$1100..$1101 x:$1180..$1182 p:$9900
; a break right after a store, with the data bus's output file and a
; memory output file closed at the stop: both hold every store; a file
; opened for the run after it gets only the stores that come later
change bcr 1 r0 $1110 a1 $3456
asm p:$40 move a,x:(r0)+
asm p:$41 move #$cdef,a
asm p:$43 move a,x:(r0)+
asm p:$44 move #$3456,a
asm p:$46 move a,x:(r0)+
asm p:$47 move #$789a,a
asm p:$49 move a,x:(r0)+
asm p:$4a nop
asm p:$4b nop
output data cycle_model_bus_files_stores
output x:$1110..$1113 cycle_model_bus_files_mem
change pc $40
break #1 pc==$47
go
output off
output data cycle_model_bus_files_after
break #1 pc==$4b
go
break #1 off
output off
system -c cat cycle_model_bus_files_stores.io; echo; cat cycle_model_bus_files_mem.io; cat cycle_model_bus_files_after.io; echo
system -c rm cycle_model_bus_files_stores.io cycle_model_bus_files_mem.io cycle_model_bus_files_after.io
