; Watch items are listed after every stop: a register, memory words and
; constants in the radix letters, a long expression whose value goes on
; the next line, a C expression on a device register.  Without C
; information the call-stack commands print nothing.
load run_watch_fir
change fast_mode 1
break #1 pc==$51
watch #7 r5
watch y:$200
watch d y:$201
watch u $ffff
watch b 5
watch y:$200+y:$201+y:$202+y:$203+y:$204+y:$205
watch h {$r5}
watch
display off
go $40
watch #2 off
watch #2
watch
up
down 2
frame
where
where -1
where 2
watch off
watch
quit
