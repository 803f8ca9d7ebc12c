; An input file holds the reset pin low for two clock calls and then
; releases it: the core leaves reset and runs its program from the reset
; address, in the cycle model (dv0, mode 0) as in fast mode (dv1); step
; and go used to wait for ever in the cycle model.  Each mode runs on a
; fresh device alone (dv0 is switched off before dv1 runs): both count
; the two cycles held in reset as boundaries and run the same
; instructions after the release
device dv0 dogwood
asm p:$8000 move (r0)+
asm p:$8001 move (r0)+
asm p:$8002 jmp $8000
input reset reset_pin_release_in
step 3
display off
display r0 pc
step 10
display off
display r0 pc
device dv1 dogwood
device dv1
device dv0 off
change fast_mode 1
asm p:$8000 move (r0)+
asm p:$8001 move (r0)+
asm p:$8002 jmp $8000
input reset reset_pin_release_in
step 3
display off
display r0 pc
step 10
display off
display r0 pc
quit
