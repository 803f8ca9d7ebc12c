// STAND-IN, to be deleted by the task that builds caller discovery per
// core: the code at every address is taken to leave the stack pointer
// where it is, no core has a method of its own for the caller's pc, frame
// pointer and stack pointer, and no prologue is scanned for saved
// registers.
#include "cdb/cdb_frame.h"

int32_t cdb_stack_adjust(uint32_t) {
    return 0;
}

uint32_t cdb_core_caller_pc(uint32_t, uint32_t, uint32_t, int32_t *) {
    return 0;
}

uint32_t cdb_core_caller_fp(uint32_t, uint32_t, uint32_t, uint32_t) {
    return 0;
}

uint32_t cdb_core_caller_sp(uint32_t, uint32_t, uint32_t) {
    return 0;
}

cdb_saved_register *cdb_frame_args(uint32_t, uint32_t) {
    return nullptr;
}
