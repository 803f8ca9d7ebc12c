; the Session window: a 21 x 80 grid, changed values in red, and a
; relayout that follows a resize
change r0 5
display off
display on r0 r1
evaluate `1
