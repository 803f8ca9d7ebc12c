; a C condition is tested where a source line starts: break {1} stops at
; every line start of every function, in a program of one file whose
; register variable moves through a callee (cdb_saved) and in one of two
; files (cdb_multi); fast mode, then the cycle-accurate mode 0
display off
change fast_mode 1
cdb_line_starts_run
reset d
cdb_line_starts_run
quit
