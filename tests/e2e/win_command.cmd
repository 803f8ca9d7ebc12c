; lines typed into the Command window run like these
evaluate 1
