; a generated C program of two files: references to C functions by file
; and name, and line steps into a called function
load cdb_symbols
change fast_mode 1
display off
display pc
; a function reference names the body start, after the prologue
disassemble cdb_symbols_main.c@main#3
disassemble ma@main..cdb_symbols_main.c@main+5
disassemble cdb_symbols_util@add#3
evaluate cdb_symbols_util.c@add
; a static function of util.c, by its file
evaluate cdb_symbols_util.c@twice
; the call's line steps into add and stops at its body start, past the
; prologue at its start
disassemble p:$180#3
change pc $104
step li
step li
step li
step li
; a breakpoint at a C function by its file halts at its body start
break cdb_symbols_util.c@add
break
change pc $100
go
step 2 li
; twice is no function of main.c
evaluate cdb_symbols_main.c@twice
