; a subroutine that calls itself twenty times with the system stack's
; extension on (omr SEN, sz $30, ep $100): the entries past fourteen go
; out to X memory at ep and come back as the calls return; run in the
; cycle model (mode 0) on dv0 and in fast mode on dv1,
; both stop at the same breakpoint with the same registers and extension
; memory; the cycle model counts 30 cycles more, the transfers of the six
; entries that go out (three cycles each) and come back (two each), which
; fast mode does not count
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_stack_ext_prog
device dv1
change fast_mode 1
cycle_model_stack_ext_prog
quit
