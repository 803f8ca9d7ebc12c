; A push past the top of the system stack or a pull from the empty one
; enters the stack error's vector right behind the instruction in both
; modes: the cycle model (dv0) and fast mode (dv1) on dogwood-a show the same
; registers, memory and instruction counts
device dv0 dogwood-a
device dv1 dogwood-a
stack_error_modes_all
quit
