// Stand-ins for services of other subsystems that the core register groups
// call (register output files).  Each is deleted here when its owner lands
// the real one.
#include "core/pipe_regs_services.h"

void iof_put_reg(int, int) {}
