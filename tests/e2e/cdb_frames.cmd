; backtraces of a compiled C program: main calls f (prolog and epilog),
; f calls g, g calls the leaf h from a hardware loop; rec calls itself
load cdb_frames
change fast_mode 1
display off
break cdb_frames.c@h
go
where
frame
up
up
evaluate {x}
evaluate {t}
type {t}
list .
view r
up
up
down
frame #3
frame #9
frame #0
down
up 2
up -5
where -1
where 2
where -2
; a run drops the list and where builds it again
step
where
; a recursive function five levels deep
break off
break cdb_frames.c@21
go
where
; a smashed return address (rec(3)'s, in x:$43) ends the list with an
; unknown frame
change x:$43 $7777
where
; a program without C information has no call stack
load cdb_frames_bare
where
up
frame
quit
