; with quit-on-error a macro error ends the program with status 1 and
; nothing after it runs
quit e
evaluate `1
win_quit_error_sub
evaluate `3
