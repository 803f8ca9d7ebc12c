; a two-word instruction as the second word of a vector is refused in
; both modes: the run stops after it with the restricted-instruction
; message (dv0 in the cycle model, mode 0; dv1 in
; fast mode), with the registers and pc that fast mode shows
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_vector_two_word_prog
device dv1
change fast_mode 1
cycle_model_vector_two_word_prog
quit
