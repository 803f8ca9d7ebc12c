; the coprocessor registers of a dogwood-g on the chip: the debugger's
; views of vptr, vtcr, encwsr and encen are the chip's X-memory words
; (the simulator's models are never run here)
device dv0 dogwood-g
change vptr $379
change vtcr $c1
change encwsr 2
change encen 1
display vptr vtcr encwsr encen
display x:$ff92
display x:$ff96
display x:$ffcc..$ffcd
quit
