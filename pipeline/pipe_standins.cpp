// Minimal stand-ins for services of the cycle model and the fast
// instruction-level simulator that the core register groups call.  Each is
// deleted here when its real implementation lands.
#include "core/pipe_regs_services.h"

uint32_t pipe_fast_read_memory(uint32_t, int) {
    return 0;
}
void pipe_fast_write_memory(uint32_t, int, uint32_t) {}
