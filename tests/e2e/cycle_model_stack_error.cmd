; the stack error in the cycle model (mode 0) on dv0 and in fast mode on
; dv1: a pop from the empty stack, and again after sp is cleared, each
; enters the stack-error vector (vba + 2), whose two words count in b;
; the run does not stop there, and both show the same registers (sp keeps
; the error and underflow flags of the second pop)
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_stack_error_prog
device dv1
change fast_mode 1
cycle_model_stack_error_prog
quit
