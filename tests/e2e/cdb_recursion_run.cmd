; rec(3), called from rec(4): finish returns into rec(4)
load cdb_frames
change sp 0
break cdb_frames.c@19
go
go
where
finish
where
; next li in rec(3) over rec(n - 1) stays in rec(3)
break off
load cdb_frames
change sp 0
break cdb_frames.c@20
go
go
where
next li
where
next li
where
; total(2), called from total(3): finish returns into total(3), and next
; li there goes over twice(3) to the next line of total(3)
break off
load cdb_multi
change sp 0
break cdb_multi_util.c@10
go
go
where
finish
where
next li
where
; next li in total(2) over total(1) and twice(2)
break off
load cdb_multi
change sp 0
break cdb_multi_util.c@10
go
go
next li
where
break off
