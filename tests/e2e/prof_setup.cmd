; Profiles a COFF program with its source: the profiler reads the load
; file and the source itself; the source is made older than the load file
; so that its lines are used.
system touch -d @1700000000 prof_setup_prog.asm
system touch -d @1700000600 prof_setup_prog.cld
load prof_setup_prog.cld
display off
break #1 pc==$42
log p prof_setup_metrics
go $40
log off p
log p prof_setup_metrics -o
go $40
quit
