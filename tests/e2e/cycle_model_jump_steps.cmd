; single steps over jmp and bra in the cycle model (mode 0) on dv0 and in fast mode on dv1: the pc shown after a
; jump is its target
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_jump_steps_prog
history
device dv1
change fast_mode 1
cycle_model_jump_steps_prog
history
quit
