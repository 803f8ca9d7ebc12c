; a PC-relative instruction while omr's PCD bit is set, in the cycle model
; (mode 0): the run stops after it with the
; illegal-program message, with the registers, pc and history that fast
; mode shows (cycle_model_pcd_fast; the cycle count 3 lower: a jump's
; boundary comes in the first cycle of its flush)
device dv0 dogwood-a
device dv0
change fast_mode 0
cycle_model_pcd_prog
quit
