; Profiles the FIR filter of the example in fast mode: "log p" opens the
; profile, "log off p" writes it, and quit writes one left open.
load prof_log_fir
change fast_mode 1
display off
break #1 pc==$51
log p prof_log_metrics
log
go $40
log off p
log
log p prof_log_metrics -o
go $40
quit
