; Runs the 4-tap FIR filter of fir.lod (made by make_fir.cmd) over its
; eight input samples and shows the result.
load fir
; instruction-level simulation
change fast_mode 1
; stop when the filter loop has finished (the program waits at done, p:$51)
break #1 pc==$51
go $40
display off
display a r0 r1 r5 pc
; the filtered output: impulse response, then the step response
display y:$200..$207
quit
