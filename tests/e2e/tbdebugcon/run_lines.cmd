; line steps on the chip through a loaded program with line records: into
; the call past its prologue, back out and on through main, one step
; request for each instruction but the prologue, which runs to the body
load run_lines_prog.cld
display off
change pc $104
system -c $RELAYCTL trace on
step 5 li
wait b
system -c $RELAYCTL trace | grep -E "^(step|go) "
display pc sp r0
change pc $104
step li
wait b
display pc sp
step li
wait b
display pc sp
step 3 li
wait b
display pc sp
step 2 in
wait b
display pc sp
quit
