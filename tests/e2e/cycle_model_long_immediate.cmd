; Two-word instructions with a small value in the extension word run in
; the cycle model (mode 0) on dv0 and in fast mode on
; dv1: single steps stop after each at the instruction behind its
; extension word (which would decode as an illegal word), and a run to a
; breakpoint passes them; both devices show the same registers and pc
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_long_immediate_prog
device dv1
change fast_mode 1
cycle_model_long_immediate_prog
quit
