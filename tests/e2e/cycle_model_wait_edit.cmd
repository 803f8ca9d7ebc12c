; registers changed while the core waits: the cycle model (mode 0) on dv0 and fast mode on dv1 stop inside a wait, r0
; and y1 are changed there, and one irqa edge wakes the core; a fast
; interrupt adds y1 to b, and the words after the wait use the new r0.
; The core still waits after the change (the restart that applies it goes
; on at the wait), and both devices end with the same registers and
; memory.
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_wait_edit_prog
device dv1
change fast_mode 1
cycle_model_wait_edit_prog
quit
