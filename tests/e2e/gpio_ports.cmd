; portc: with prrc $3F every pin is an output; the output file lists each
; value written to pdrc AND $3F (the write of prrc drives the pins first)
change pc $40
asm p:$40 movep #$3f,x:$ffbe
asm p:$42 movep #$12,x:$ffbd
asm p:$44 movep #$7f,x:$ffbd
asm p:$46 movep #$c5,x:$ffbd
asm p:$48 nop
display off
output portc gpio_ports_c_out
break #1 pc==$48
go
break off
output off
system -c cat gpio_ports_c_out.io
; with prrc 0 the untimed input "(7F 00)" gives each program read of
; x:$ffbd the next value ($3F, 0, $3F, ...); display takes none
change prrc 0
input portc gpio_ports_c
change pc $40
change r0 $10
asm p:$40 do #3,$44
asm p:$42 move x:$ffbd,x0
asm p:$44 move x0,x:(r0)+
asm p:$45 nop
break #1 pc==$45
go
display x:$10..$12
display x:$ffbd
evaluate pdrc
; a read while every pin is an output takes nothing either: the next
; read as an input finds the next value, 0
asm p:$40 movep #$3f,x:$ffbe
asm p:$42 move x:$ffbd,x0
asm p:$44 movep #0,x:$ffbe
asm p:$46 move x:$ffbd,x0
asm p:$48 move x0,x:(r0)+
asm p:$49 nop
change pc $40
break #1 pc==$49
go
break off
input off
display x:$13
; pins of portc whose control bits are set (pcrc $03) are left to rsi0:
; only pc2..pc5 are driven
change pcrc 3
change prrc $3f
output pc0..pc5 gpio_ports_shared
change pdrc $2a
change pc $40
step
output off
system -c cat gpio_ports_shared.io
evaluate pcrc
; a debugger write of $FF reads back $FF in pcrc (over the bus) and $3F
; in prrc
change pcrc $ff
change prrc $ff
evaluate pcrc
evaluate prrc
; portb: a write of hpcr that turns HGEN on drives nothing by itself; the
; next write of a portb register does
change hddr $ffff
output portb gpio_ports_b
change hdr $1234
change hpcr 1
change hdr $1234
output off
system -c cat gpio_ports_b.io
; the pins portb drives under HGEN, HEN, HMUX and HREN (hddr $FFFF, hdr
; $A5A5); with HEN set the host interface drives its request pin pb14
output pb0..pb15 gpio_ports_pb
change pc $40
step
change hpcr $41
change hddr $ffff
change hdr $a5a5
step
change hpcr 1
change hddr 0
change hpcr $51
change hddr $ffff
change hdr $a5a5
step
change hpcr 1
change hddr 0
change hpcr $851
change hddr $ffff
change hdr $a5a5
step
change hpcr 1
change hddr 0
change hpcr $841
change hddr $ffff
change hdr $a5a5
step
change hpcr 1
change hddr 0
change hpcr $7f
change hddr $ffff
change hdr $a5a5
step
output off
system -c cat gpio_ports_pb.io
quit
