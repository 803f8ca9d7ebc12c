; the program of tbdebugcon/run_lines.cmd, line-stepped in the simulator:
; the chip's stops must show the same registers
load cdb_symbols
display off
change pc $104
step 5 li
display pc sp r0
change pc $104
step li
display pc sp
step li
display pc sp
step 3 li
display pc sp
step 2 in
display pc sp
quit
