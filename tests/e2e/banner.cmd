; a comment line
quit
