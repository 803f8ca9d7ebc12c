; A device left in simulation mode 0 still executes and stops at its
; breakpoint.
load run_mode0_fir
break #1 pc==$51
go $40
display off
display y:$200..$203
quit
