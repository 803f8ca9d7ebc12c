; on dogwood-g the cipher model runs in cycle-accurate simulation: encadr
; shows the model's register-file address, so a value put there by the
; debugger reads back 0 a cycle later; in instruction-level simulation the
; model stands still and the value stays
device dv1 dogwood-g
device dv1
display off
change fast_mode 0
change encadr 1234
display encadr
step
display encadr cyc
change fast_mode 1
change encadr 1234
step
display encadr cyc
quit
