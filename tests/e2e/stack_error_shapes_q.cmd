; The stack error behind a repeat of pushes at every count, behind two
; nested do loops whose pushes reach the top in either do, and behind the
; call at trap's vector past the top: the cycle model (dv0) and fast mode
; (dv1) on dogwood-q show the same registers, stack and instruction counts;
; the cycle counts at the breakpoints are each mode's own
device dv0 dogwood-q
device dv1 dogwood-q
stack_error_shapes_all
quit
