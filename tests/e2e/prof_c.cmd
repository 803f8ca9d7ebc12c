; a compiled C program of two files (cdb_multi) profiled end to end: its
; code counts as code, not P data; each C line collects the instructions
; compiled from it, lines of different functions stay apart; routines
; carry their C names; and a profile saved with the session halfway and
; restored lists its routines as the run that never stopped did.  Fast
; mode, then the cycle-accurate mode 0.
display off
change fast_mode 1
prof_c_run
reset d
prof_c_run
quit
