; run as the start-up line 8 virtual seconds after the program starts
evaluate `1
more
; paging is for typed lines: a macro's long output runs on
help
evaluate `2
quit
