// STAND-IN, to be replaced by the source view: the source display does
// nothing yet.
#include "kernel/cmd_neighbours.h"

void src_show_current_line(int) {}
