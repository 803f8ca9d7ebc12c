; a peripheral write made by the instruction right before a stop, in the
; cycle model (mode 0) on dv0 and in fast mode on dv1:
; the register shows it at the stop, the port's output file closed there
; holds it, and the pipeline's own write after the stop makes nothing more
device dv0 dogwood-c
device dv1 dogwood-c
device dv0
change fast_mode 0
display off
cycle_model_stop_writes_prog
device dv1
change fast_mode 1
display off
cycle_model_stop_writes_prog
quit
