; dogwood-q: the dsc link looped back (txd into rxd), the program running
; down a line of nops at one instruction a cycle.  A DSP message of type 1
; comes back to the DSP's receive registers; the controller's message of
; type 3 comes back to the controller's registers (data2 and data1,
; cleared while it is on the line, are written again) with a 3-cycle
; pulse on adi when it is sent and another when it is received.  A DSP
; message of type 2 asked for while the controller's is on the line goes
; out in a later frame.  Reading drxh clears its address, type and ORF.
device dv1 dogwood-q
device dv1
change pc $40
asm p:$40 movep #$1111,x:$ffed
asm p:$42 movep #$2222,x:$ffee
asm p:$44 movep #$3333,x:$ffef
asm p:$46 movep #$0d,x:$ffec
asm p:$3700 movep #$7777,x:$ffed
asm p:$3702 movep #$8888,x:$ffee
asm p:$3704 movep #$9999,x:$ffef
asm p:$3706 movep #$16,x:$ffec
asm p:$6a00 movep x:$ffe8,x0
asm p:$6a01 movep x:$ffe8,x1
display off
input rxd txd
input t dsc dsc_loop_ctrl
output t adi dsc_loop_adi
break #1 cyc>=$3a98
go
evaluate drxh
evaluate drd0
evaluate drd1
evaluate drd2
evaluate data2
evaluate data1
break #1 pc==$6a02
go
evaluate head
evaluate data2
evaluate data1
evaluate data0
evaluate drd0
evaluate drd1
evaluate drd2
evaluate x0
evaluate x1
evaluate drxh
output off
system -c cat dsc_loop_adi.tio
quit
