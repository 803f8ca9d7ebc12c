// STAND-IN, to be deleted by the task that builds caller discovery per
// core: the code at every address is taken to leave the stack pointer
// where it is.
#include "cdb/cdb_frame.h"

int32_t cdb_stack_adjust(uint32_t) {
    return 0;
}
