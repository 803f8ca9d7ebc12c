; The parallel moves that store an accumulator and load it from x0 or y0
; in the same instruction run cycle by cycle in mode 0, with no
; warning: a do loop stores a through
; (r0)+ while x0 goes into it beside an add into b, stores b to Y memory
; through -(r4) while y0 goes into it beside a compare, and stores a at
; a long absolute address.  dv0 in mode 0 and dv1 in fast mode end with
; the same registers and memory.
device dv0 dogwood-a
device dv1 dogwood-a
device dv0
change fast_mode 0
cycle_model_exchange_prog
device dv1
change fast_mode 1
cycle_model_exchange_prog
quit
