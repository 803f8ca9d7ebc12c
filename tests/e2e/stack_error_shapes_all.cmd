; the cases on dv0 in the cycle model (mode 0, the default after reset)
; and on dv1 in fast mode
device dv0
reset s
stack_error_shapes_cases
device dv1
reset s
change fast_mode 1
stack_error_shapes_cases
