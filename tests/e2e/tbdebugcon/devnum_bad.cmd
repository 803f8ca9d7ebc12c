; a device number beyond the table is named as the reason the command
; file stops
step dv40
display r0
