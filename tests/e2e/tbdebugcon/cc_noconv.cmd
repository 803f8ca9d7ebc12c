; a Relay without the converter's requests
cdisplay flag
cchange p:0..7 1
cgo
cstep
quit
