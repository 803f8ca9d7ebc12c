; reads of the coprocessors' registers, which the pin-level bus serves,
; into every kind of destination (data ALU and address registers,
; control registers, the stack, memory, bit tests) in the cycle model
; (mode 0) on dv0 and dv2 and in fast mode on dv1 and
; dv3: the register and memory lines agree, a read right behind a write
; included
device dv0 dogwood-g
device dv0
change fast_mode 0
display off
cycle_model_claimed_reads_g
device dv1 dogwood-g
device dv1
change fast_mode 1
display off
cycle_model_claimed_reads_g
device dv2 dogwood-q
device dv2
change fast_mode 0
display off
cycle_model_claimed_reads_q
device dv3 dogwood-q
device dv3
change fast_mode 1
display off
cycle_model_claimed_reads_q
quit
