load cdb_multi
change sp 0
break #2 pc==$119
log p whole -o
go
log off p
system tr -d '\r' < whole.log | sed -n '/^Static/,/^Max loop/p;/^Routine /,/^Subroutine Stack/p;/^Code Coverage Report/,$p' | grep -v '^Quillon Profiler'
break off
load cdb_multi
change sp 0
break #1 pc==$12b
break #2 pc==$119
log p cont -o
go
save s prof_c_state -o
load s prof_c_state
break #1 off
go
log off p
system grep -v '^Quillon Profiler' whole.log > whole.txt; grep -v '^Quillon Profiler' cont.log > cont.txt; cmp whole.txt cont.txt && echo the continued report is the whole report
break off
