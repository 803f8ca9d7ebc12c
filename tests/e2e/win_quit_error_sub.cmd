evaluate `2
nosuchcommand 1 2
evaluate `9
