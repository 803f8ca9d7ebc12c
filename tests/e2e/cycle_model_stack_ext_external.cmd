; the subroutine of cycle_model_stack_ext calling itself twenty times on
; dogwood-c, with the system stack's extension in external X memory at
; $1100 and bcr 4 (five wait cycles per static access); the cycle model
; (mode 0) on dv0 and fast mode on dv1 stop at the
; same breakpoint with the same registers and extension memory; the
; cycle model waits five cycles for each of the 24 words the six
; entries take out and back, each an external access of its own, on top
; of the 237 cycles it takes with the extension on chip: 357; fast mode
; counts the words by its own rule for data accesses, which finds no
; wait states for them on this type: 207 as on chip
device dv0 dogwood-c
device dv1 dogwood-c
device dv0
change fast_mode 0
cycle_model_stack_ext_external_prog
device dv1
change fast_mode 1
cycle_model_stack_ext_external_prog
quit
