; while a run keeps the front end busy only Stop and Quit react; the quit
; confirmation's other button changes nothing, its OK quits
evaluate `1
