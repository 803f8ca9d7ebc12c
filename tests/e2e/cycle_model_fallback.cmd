; An instruction the cycle model does not carry (a btst whose mode-6
; address field names register 1, which the instruction-level model runs
; without a memory operand, inside a do loop, beside a movep reading
; memory at a long absolute address into a peripheral register, which it
; carries)
; runs at instruction level in mode 0: the first time
; at each address a warning names it, and the model restarts after it.
; dv0 in mode 0 and dv1 in fast mode end with the same registers, memory
; and peripheral words.
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_fallback_prog
device dv1
change fast_mode 1
cycle_model_fallback_prog
quit
