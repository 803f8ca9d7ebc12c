// The current frame pointer and stack pointer.  A device type's frame
// operations answer when they have read_fp / read_sp; otherwise the
// pointer is a register of the core, chosen by core id, plus the stack
// adjustment of the code at the view pc where the core's prologue moves
// the register before the frame is set up:
//
//   frame pointer   711: r2 + adjust   712, 714, 715: r6 + adjust
//                   709, 710, 713, 716: r0
// Without a frame list and without read_sp there is no stack pointer to
// give: the stack registers above serve the backtrace's first frame only.
#include "cdb/cdb_frame.h"

#include "cdb/cdb_util.h"
#include "commands/sym_lookup.h"
#include "core/core_support.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

namespace {

struct pointer_rule {
    const char *reg;
    bool adjust;
};

pointer_rule frame_rule(int32_t core_id) {
    switch (core_id) {
    case 711:
        return {.reg = "r2", .adjust = true};
    case 712:
    case 714:
    case 715:
        return {.reg = "r6", .adjust = true};
    default:
        return {.reg = "r0", .adjust = false};
    }
}

uint32_t read_pointer(pointer_rule rule, int missing_line, const char *failure) {
    int group = 0, reg = 0;
    if (!cur_dev_state || !cur_dev_type || !dev_reg_find_in(cur_dev_type, rule.reg, &group, &reg)) {
        cdb_internal_error(cdb_module_bt, missing_line);
        return 0;
    }
    uint32_t words[3] = {0, 0, 0};
    if (!dev_reg_read(cur_dev_state->dev_num, group, reg, words)) {
        cdb_error(failure);
        return 0;
    }
    uint32_t value = words[0];
    if (rule.adjust) value += uint32_t(cdb_stack_adjust(sym_view_pc()));
    return value & cdb_params.addr_mask;
}

} // namespace

const cdb_frame_ops *cdb_current_frame_ops() {
    if (!cur_core_support || !cur_core_support->cdb_ops) return nullptr;
    return *cur_core_support->cdb_ops;
}

uint32_t cdb_frame_pointer() {
    const cdb_frame_ops *ops = cdb_current_frame_ops();
    if (ops && ops->read_fp) return ops->read_fp();
    return read_pointer(frame_rule(cdb_params.core_id), 961, "unable to read frame register");
}

uint32_t cdb_stack_pointer() {
    const cdb_frame_ops *ops = cdb_current_frame_ops();
    if (ops && ops->read_sp) return ops->read_sp();
    cdb_internal_error(cdb_module_bt, 1000);
    return 0;
}
