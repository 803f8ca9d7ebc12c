load cdb_multi
change sp 0
break cdb_multi_util.c@4
go
where
; the frames of the last functions of both files hold their variables
up
evaluate {v}
up
evaluate {n}
up 2
evaluate {n}
go
where
up
evaluate {t}
break off
break cdb_multi_main.c@14
go
where
break off
break cdb_multi_util.c@13
go
where
evaluate {s}
up
evaluate {n}
break off
break cdb_multi_main.c@8
go
where
evaluate {r}
break off
