; after the stop at a PC-relative instruction while omr's PCD bit is set,
; the device resumes after it: a step and a run to a breakpoint go on from
; the pc of the stop, in the cycle model (mode 0) and
; then in fast mode on the same device (break #3 stops a run that missed
; its breakpoint)
device dv0 dogwood-a
change fast_mode 0
cycle_model_pcd_resume_prog
change fast_mode 1
cycle_model_pcd_resume_prog
quit
