; the menu items and palette buttons that run a fixed line; Repeat runs
; the newest history line again
evaluate `7
