; trap at trap's vector on dogwood-c in the cycle model (dv0, mode 0, the
; default after reset) and in fast mode (dv1, on its own device once dv0
; is off): the same registers and instruction counts at every stop
device dv0 dogwood-c
device dv0
trap_vector_modes_prog
device dv1 dogwood-c
device dv1
device dv0 off
change fast_mode 1
trap_vector_modes_prog
quit
