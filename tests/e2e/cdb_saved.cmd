; a register variable of main lives in r1, which leaf saves on the
; stack before it uses r1 for its own variable
load cdb_saved
change fast_mode 1
display off
break cdb_saved.c@11
go
where
evaluate {q}
; with main's frame selected, r is read and written in leaf's stack slot
up
evaluate {r}
evaluate {r = 7}
evaluate {r}
; the innermost frame still sees the live register
down
evaluate {q}
evaluate {$r1}
; leaf's epilogue restores r1, so main goes on with the new value
break off
break cdb_saved.c@6
go
where
evaluate {r}
quit
