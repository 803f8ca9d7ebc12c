load cdb_saved
change sp 0
break {1} n
break #2 pc==$10c
go :2
break off
load cdb_multi
change sp 0
break {1} n
break #2 pc==$119
go
break off
