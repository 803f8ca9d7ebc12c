; Debug words where the filter loop's sequencer acts after them: the
; repeated word and the loop's last.  The core stops at the word with lc
; as that run or pass finds it, at every run and pass, and goes on from
; there after register changes too; mode 0, then fast mode.
load run_example_fir
change fast_mode 0
change x:0..3 0
asm p:$50 debug
change pc $40
display off
go
display pc lc
; a pass is cut short: lc 5 leaves four passes after this one
change x0 $1234
change lc 5
go
display pc lc
go
display pc lc
asm p:$4e debug
go
display pc lc
change y0 1
go
display pc lc
go
display pc lc
go
display pc lc
load run_example_fir
change fast_mode 1
change x:0..3 0
asm p:$50 debug
change pc $40
display off
go
display pc lc
; a pass is cut short: lc 5 leaves four passes after this one
change x0 $1234
change lc 5
go
display pc lc
go
display pc lc
asm p:$4e debug
go
display pc lc
change y0 1
go
display pc lc
go
display pc lc
go
display pc lc
quit
