; a modulo buffer set up by movec and walked by parallel moves past its
; end (both directions), then words moved to and from program memory
; (movem, movep at a long address and through an address register), run
; in the cycle model (mode 0) on dv0 and in fast mode
; on dv1: the same registers and memory
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_modulo_pmem_prog
history
device dv1
change fast_mode 1
cycle_model_modulo_pmem_prog
history
quit
