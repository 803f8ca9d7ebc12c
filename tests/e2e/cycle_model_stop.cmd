; stop left by irqa: a timed pin input file drives irqa (edge mode) low
; in pulses into a program that stops until b holds the count of falling
; edges in x0 (a fast interrupt counts in b1); the cycle model (mode 0) on dv0 and fast mode on dv1.  Each stop resets the
; register groups once and stays while irqa is high; irqa low ends it,
; the interrupt returning past the stop.  Count and registers agree.
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_stop_prog
device dv1
change fast_mode 1
cycle_model_stop_prog
quit
