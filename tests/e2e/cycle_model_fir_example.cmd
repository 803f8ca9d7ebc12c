; The shipped example's command file (fir.cmd) as it stands, in fast
; mode, then again after a reset of the simulator state with fast_mode 0,
; through the cycle model: the registers and the
; filtered samples shown are the same.
load run_mode0_fir
change fast_mode 1
break #1 pc==$51
go $40
display off
display a r0 r1 r5 pc
display y:$200..$207
reset s
load run_mode0_fir
change fast_mode 0
break #1 pc==$51
go $40
display off
display a r0 r1 r5 pc
display y:$200..$207
quit
