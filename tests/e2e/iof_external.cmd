; memory input and output files on external X memory (x:$1100 and
; x:$1101 on dogwood-c): in fast mode on dv0 and in the cycle model (mode 0) on dv1 the reads take the input file's values in
; order, the writes reach the output file, and both files agree
device dv0 dogwood-c
device dv1 dogwood-c
device dv0
change fast_mode 1
output x:$1101 iof_external_fast
iof_external_prog
device dv1
change fast_mode 0
output x:$1101 iof_external_cycle
iof_external_prog
quit
