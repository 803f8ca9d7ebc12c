; with quit-on-error an error ends the program with status 1
quit e
evaluate `1
macro_quit_on_error_sub
evaluate `9
