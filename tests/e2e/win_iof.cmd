; the Input and Output windows list files 1 and 3 in number order, each
; row saying untimed or timed
winput
woutput
input #3 x:$0 win_iof_in
input #1 t x:$1 win_iof_in
output #3 x:$10 win_iof_out1
output #1 t x:$11 win_iof_out2
input
output
