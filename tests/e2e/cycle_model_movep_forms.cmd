; movep between a peripheral register and memory with an address field of
; mode 6 in mode 0 and in fast mode: the immediate through the
; program-memory form's field, a field of register 1 (left empty: nothing
; moves, the extension word is taken) and a move from a peripheral
; register into an immediate (read, written nowhere) run through the
; stages, with no warning; a refused form runs as nop, and the word
; behind it as the next instruction.  dv0 in mode 0 and dv1 in fast mode
; end with the same registers and peripheral words.
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_movep_forms_prog
device dv1
change fast_mode 1
cycle_model_movep_forms_prog
quit
