; A btst whose mode-6 address field names register 1 (no memory operand
; for the instruction-level model; a long address for the decoders),
; inside a do loop, beside a movep reading memory at a long absolute
; address into a peripheral register, runs through the cycle model in
; mode 0 with no warning: it reads nothing and clears the carry.  dv0 in
; mode 0 and dv1 in fast mode end with the same registers, memory and
; peripheral words.
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_no_operand_prog
device dv1
change fast_mode 1
cycle_model_no_operand_prog
quit
