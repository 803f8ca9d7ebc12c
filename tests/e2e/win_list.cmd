; List windows: two windows from one file (its name's capitals kept),
; window 2 replaced, window 3 empty, closing by number and without one
wlist win_list_A.lst
wlist "win_list_A.lst"
wlist win2 win_list_b.lst
wlist win3
wlist win5 off
wlist win_list_missing.lst
wlist win4 off
wlist win4 off
wlist win1 a b
