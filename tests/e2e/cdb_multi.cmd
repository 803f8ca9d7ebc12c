; backtraces of a compiled C program of two files, each ending with a
; function that calls others: twice (last of cdb_multi_main.c) pushes its
; return address, total (last of cdb_multi_util.c and of the symbol
; table) goes through the prolog routine and calls itself.  where shows
; main from every function; fast mode, then the cycle-accurate mode 0.
display off
change fast_mode 1
cdb_multi_run
reset d
cdb_multi_run
quit
