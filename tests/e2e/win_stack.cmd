; Stack window: the occupied levels red, the stack pointer's warnings
wstack
