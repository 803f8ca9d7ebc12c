; saved devices come back through their device lines (an entry without
; its converter, TMS line and chain position, or with one out of range,
; is left out); quit saves them again with the same fields
device dv2
