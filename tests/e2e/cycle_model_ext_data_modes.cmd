; external X and Y data on dogwood-c with the program in internal memory,
; in the cycle model (mode 0) on dv0 and in fast mode on dv1: the same
; registers, memory and instruction count.  The cycle model holds the
; pipeline for every external data access by the static count of bcr
; (bcr 4: 5 cycles), each access of a dual or long move one after the
; other: 15 accesses, 75 cycles more than fast mode, which charges no
; wait to an access of external data memory.  Its stall words go to a
; trace file, one "ws" a held cycle.
device dv0 dogwood-c
device dv1 dogwood-c
device dv0
change fast_mode 0
output t ehistory cycle_model_ext_data_modes_ws
cycle_model_ext_data_modes_prog
output off
device dv1
change fast_mode 1
cycle_model_ext_data_modes_prog
quit
