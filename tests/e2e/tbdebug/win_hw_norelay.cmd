; never runs: the program ends before
