; Interrupt entries on dogwood-q in the cycle model (dv0, mode 0, the default
; after reset) and in fast mode (dv1, on its own device once dv0 is off):
; the same registers and instruction counts at every stop
device dv0 dogwood-q
device dv0
irq_entry_modes_prog
device dv1 dogwood-q
device dv1
device dv0 off
change fast_mode 1
irq_entry_modes_prog
quit
