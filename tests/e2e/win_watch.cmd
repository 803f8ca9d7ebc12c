; Watch windows: items by wwatch lines, values in every radix, C values,
; editing in place, removal by double click, the OFF forms
load win_watch_c
display off
change x:$100 $1234
change r0 $8001
