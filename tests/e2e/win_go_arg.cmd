; not run: the start-up line "go" is the command, not this file
evaluate `99
