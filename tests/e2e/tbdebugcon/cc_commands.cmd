; the command converter: its flag, pointers and memories
cchange x:0..9 $123456 flag $abcdef xptr $4 yptr $22
cdisplay x:0..9
cdisplay flag xptr yptr
cchange y:$10..$1f 0.5
cdisplay y:$e..$21
; an Emport sequence of kinds 10, 2, 4 and 1 (y memory: the p: token)
cchange p:0 $a p:1 $2 p:2 $4 p:3 $77 p:4 $88 p:5 $1 xptr 0 yptr 0
cstep
cstep
cstep
cstep
cchange xptr 0 yptr 0
ctrace 3
cchange xptr 0
cgo 0
cdisplay p:0..5
; its memory saved and loaded back
csave p:0..7 cc_commands_out
cchange p:0..7 0
cload cc_commands_out
cdisplay p:0..7
; upper-case space names: nothing is written
cload cc_commands_upper
cdisplay x:0..3
; a sequence that never ends, stopped by cforce b
cchange p:0..$ffff $a
cgo
cforce b
; debug and user mode
cforce u
change r0 1
cforce d
change r0 1
display r0
quit
