; symbols and source lines of a program with debug information
load dbg_symbols
evaluate loop
evaluate UTIL@loop
evaluate helper+1
evaluate @12
evaluate dbg_symbols_util.asm@4
; a second load without symbols clears them
load d dbg_symbols_bare
evaluate 1
evaluate helper
