; output and input assignments: listing in number order, replacing an
; assignment of the same target, numbers per direction, removal
output x:$0 iof_xo
output t x:$1..$3 iof_xr -rd
output x:$0 iof_xo2
output #5 history iof_h
output t abus term
output
output #1 off
output x:$1..$3 off
output t x:$1..$3 off
output
input x:$0 iof_assign_in
input t pd0..pd3 iof_assign_pins
input x:$9 iof_nofile
input tio0 dv0:tio1 pullup
input
input off
input
output off
output
