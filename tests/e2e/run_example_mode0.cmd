; Runs the FIR filter of fir.lod cycle by cycle (mode 0) and writes a trace
; of every instruction, with the pipeline's stall words, to fir_mode0.
load run_example_fir
change fast_mode 0
output t ehistory fir_mode0
break #1 pc==$51
go $40
output off
display off
display a r0 r1 r5 pc cyc
display y:$200..$207
; the pipeline's own copy of the registers (the hidden csim group, "_"
; before the core name), read by evaluate: the same values as a, r1, r5
evaluate _a
evaluate _r1
evaluate _r5
quit
