; dogwood-q: an untimed controller file is read one value a cycle from
; the moment the dsc link is up (in cycle 9, the tenth after the reset:
; ctrl3 shows the bring-up), never before; the first value arrives in
; cycle 10.  A value that is no controller write (the "0" at the end) is
; ignored, and as the file's last value it stays in force.
device dv1 dogwood-q
device dv1
change pc $40
display off
input dsc dsc_untimed_ctrl
output t ctrl1 dsc_untimed_ctrl1
output t ctrl3 dsc_untimed_ctrl3
output t ctrl0 dsc_untimed_ctrl0
output t head dsc_untimed_head
break #1 cyc>=$20
go
output off
system -c cat dsc_untimed_ctrl1.tio dsc_untimed_ctrl3.tio dsc_untimed_ctrl0.tio dsc_untimed_head.tio
evaluate ctrl3
evaluate head
quit
