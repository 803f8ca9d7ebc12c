// One step outward for device types without frame operations: the
// caller's pc, frame pointer and stack pointer of an activation, on the
// core families whose compilers record a prologue kind (word 5 of the
// auxiliary entry of the function's scope entry).
//
//   prologue kind                               return address
//   0 1 4 5 12 13 16 17 20 21 28 29             hardware stack
//   -1 3 6 7 14 15 19 22 23 30 31               software stack: (fp - 1)
//     (families without a software-stack method: prologue scan)
//   any other                                   prologue scan: (sp - c - 1),
//                                               c = pushes after the marker
//
//   prologue kind                               caller's frame pointer
//   0 2 16 18                                   fp
//   4 12 20 28                                  (fp - 1)
//   -1 1 3 5 6 7 13 14 15 17 19 21 22 23 29-31  (fp - 2)
//   any other                                   0
//
//   caller's sp = sp - (words the prologue pushed) + stack adjust (caller pc)
#include "cdb/cdb_core_frames.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"

namespace {

enum class kind_group { hardware_stack, software_stack, prologue_scan };

kind_group group_of(int32_t kind, bool software_stack) {
    switch (kind) {
    case 0: case 1: case 4: case 5: case 12: case 13:
    case 16: case 17: case 20: case 21: case 28: case 29:
        return kind_group::hardware_stack;
    case -1: case 3: case 6: case 7: case 14: case 15:
    case 19: case 22: case 23: case 30: case 31:
        return software_stack ? kind_group::software_stack : kind_group::prologue_scan;
    default:
        return kind_group::prologue_scan;
    }
}

// Where the caller's frame pointer is: 0 the frame pointer itself, 1 and 2
// the word that far below it, -1 unknown.
int32_t caller_fp_depth(int32_t kind) {
    switch (kind) {
    case 0: case 2: case 16: case 18:
        return 0;
    case 4: case 12: case 20: case 28:
        return 1;
    case -1: case 1: case 3: case 5: case 6: case 7: case 13: case 14: case 15:
    case 17: case 19: case 21: case 22: case 23: case 29: case 30: case 31:
        return 2;
    default:
        return -1;
    }
}

const cdb_caller_family *callers_of_core() {
    const cdb_core_frame_row *row = cdb_core_frames_of(cdb_params.core_id);
    return row ? row->callers : nullptr;
}

bool prologue_kind(uint32_t pc, int32_t *kind) {
    const int32_t scope = cdb_function_scope_at(pc);
    if (scope < 0) return false;
    *kind = int32_t(cdb_aux_word(scope, 5));
    return true;
}

// A word of the software stack; false after the failure message.
bool stack_word(const cdb_caller_family &f, uint32_t address, const char *failure, uint32_t *out) {
    int32_t space = cdb_data_space();
    if (f.stack_l_as_y && space == space_l) space = space_y;
    uint32_t w[2] = {0, 0};
    if (!cur_dev_state || !dev_mem_read(cur_dev_state->dev_num, space, address & cdb_params.addr_mask, w)) {
        cdb_error(failure);
        return false;
    }
    *out = w[0];
    return true;
}

// The return address below the words pushed after the prologue's marker.
uint32_t scanned_return(const cdb_caller_family &f, uint32_t pc, uint32_t sp) {
    cdb_code code;
    if (!cdb_code_at(pc, false, &code)) return 0;
    const uint32_t end = code.prologue_end(pc);
    bool marked = false;
    uint32_t c = 0, w = 0;
    for (uint32_t a = code.start; a < end && code.word(a, &w); a++) {
        if (!marked)
            marked = cdb_match_any(&f.marker, 1, w);
        else if (cdb_match_any(f.scan_pushes, f.scan_push_count, w))
            c++;
    }
    if (code.failed) return 0;
    uint32_t ret = 0;
    if (!stack_word(f, sp - c - 1, "error reading from memory", &ret)) return 0;
    return ret & cdb_params.addr_mask;
}

} // namespace

uint32_t cdb_core_caller_pc(uint32_t pc, uint32_t fp, uint32_t sp, int32_t *hw_level) {
    const cdb_core_frame_row *row = cdb_core_frames_of(cdb_params.core_id);
    const cdb_caller_family *f = row ? row->callers : nullptr;
    int32_t kind = 0;
    if (!f || !prologue_kind(pc, &kind)) return 0;
    switch (group_of(kind, f->software_stack)) {
    case kind_group::hardware_stack:
        return cdb_hw_stack_return(*row, hw_level);
    case kind_group::software_stack: {
        uint32_t ret = 0;
        if (!stack_word(*f, fp - 1, "error reading from memory", &ret)) return 0;
        return ret & cdb_params.addr_mask;
    }
    case kind_group::prologue_scan:
        break;
    }
    return scanned_return(*f, pc, sp);
}

uint32_t cdb_core_caller_fp(uint32_t pc, uint32_t fp, uint32_t sp, uint32_t caller_pc) {
    const cdb_caller_family *f = callers_of_core();
    if (!f) return 0;
    if (f->fp_is_caller_sp) return cdb_core_caller_sp(pc, sp, caller_pc);
    int32_t kind = 0;
    if (!prologue_kind(pc, &kind)) return 0;
    const int32_t depth = caller_fp_depth(kind);
    if (depth <= 0) return depth == 0 ? fp : 0;
    uint32_t word = 0;
    if (!stack_word(*f, fp - uint32_t(depth), "error reading from software stack", &word)) return 0;
    return word & cdb_params.addr_mask;
}

uint32_t cdb_core_caller_sp(uint32_t pc, uint32_t sp, uint32_t caller_pc) {
    const cdb_caller_family *f = callers_of_core();
    cdb_code code;
    if (!f || !cdb_code_at(pc, false, &code)) return 0;
    const int32_t pushed = cdb_prologue_count(code, f->count, code.prologue_end(pc));
    if (code.failed) return 0;
    return (sp - uint32_t(pushed) + uint32_t(cdb_stack_adjust(caller_pc))) & cdb_params.addr_mask;
}
