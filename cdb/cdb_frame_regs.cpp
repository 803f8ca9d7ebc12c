// The frame pointer and stack pointer of the current frame, and the steps
// outward from one frame to its caller.
//
// With a frame list the selected frame holds both pointers.  Without one
// they are live values: a device type's frame operations answer when they
// have read_fp / read_sp; otherwise the pointer is a register of the core,
// chosen by core id, plus the stack adjustment of the code at the pc where
// the core's epilogue is about to move the register:
//
//                         frame pointer                  stack pointer
//   backtrace, frame #0   711: r2 + adjust, others: r0   711: r2 + adjust,
//                                                        others: r6 + adjust
//   cdb_frame_pointer     711: r2 + adjust               (read_sp only)
//                         712, 714, 715: r6 + adjust
//                         709, 710, 713, 716: r0
#include "cdb/cdb_frame.h"

#include "cdb/cdb_frame_live.h"
#include "cdb/cdb_util.h"
#include "kernel/core_support.h"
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

// The register of the rule plus the stack adjustment at pc; false after
// the report (an internal error naming `missing_line` when the type has
// no such register, else `failure`).
bool read_pointer(pointer_rule rule, uint32_t pc, int missing_line, const char *failure,
                  uint32_t *out) {
    int group = 0, reg = 0;
    if (!cur_dev_state || !cur_dev_type || !dev_reg_find_in(cur_dev_type, rule.reg, &group, &reg)) {
        cdb_internal_error(cdb_module_bt, missing_line);
        return false;
    }
    uint32_t words[3] = {0, 0, 0};
    if (!dev_reg_read(cur_dev_state->dev_num, group, reg, words)) {
        cdb_error(failure);
        return false;
    }
    uint32_t value = words[0];
    if (rule.adjust) value += uint32_t(cdb_stack_adjust(pc));
    *out = value & cdb_params.addr_mask;
    return true;
}

} // namespace

const cdb_frame_ops *cdb_current_frame_ops() {
    if (!cur_core_support || !cur_core_support->cdb_ops) return nullptr;
    return *cur_core_support->cdb_ops;
}

bool cdb_live_pointers(uint32_t pc, uint32_t *fp, uint32_t *sp) {
    const cdb_frame_ops *ops = cdb_current_frame_ops();
    const bool r2 = cdb_params.core_id == 711;
    if (ops && ops->read_fp)
        *fp = ops->read_fp();
    else if (!read_pointer(r2 ? pointer_rule{.reg = "r2", .adjust = true}
                              : pointer_rule{.reg = "r0", .adjust = false},
                           pc, 607, "unable to read frame register", fp))
        return false;
    if (ops && ops->read_sp) {
        *sp = ops->read_sp();
        return true;
    }
    return read_pointer({.reg = r2 ? "r2" : "r6", .adjust = true}, pc, 641,
                        "unable to read stack register", sp);
}

uint32_t cdb_frame_pointer() {
    if (const cdb_frame *f = cdb_selected_frame()) return f->frame_ptr;
    const cdb_frame_ops *ops = cdb_current_frame_ops();
    if (ops && ops->read_fp) return ops->read_fp();
    uint32_t fp = 0;
    if (!read_pointer(frame_rule(cdb_params.core_id), cdb_view_pc(), 961,
                      "unable to read frame register", &fp))
        return 0;
    return fp;
}

uint32_t cdb_stack_pointer() {
    if (const cdb_frame *f = cdb_selected_frame()) return f->stack_ptr;
    const cdb_frame_ops *ops = cdb_current_frame_ops();
    if (ops && ops->read_sp) return ops->read_sp();
    cdb_internal_error(cdb_module_bt, 1000);
    return 0;
}

uint32_t cdb_caller_pc(uint32_t pc, uint32_t fp, uint32_t sp, int32_t *hw_level) {
    const cdb_frame_ops *ops = cdb_current_frame_ops();
    if (ops && ops->caller_pc) return ops->caller_pc(pc, fp, sp, hw_level);
    return cdb_core_caller_pc(pc, fp, sp, hw_level);
}

uint32_t cdb_caller_fp(uint32_t pc, uint32_t fp, uint32_t sp, uint32_t caller_pc) {
    const cdb_frame_ops *ops = cdb_current_frame_ops();
    if (ops && ops->caller_fp) return ops->caller_fp(pc, fp, sp, caller_pc);
    return cdb_core_caller_fp(pc, fp, sp, caller_pc);
}

uint32_t cdb_caller_sp(uint32_t pc, uint32_t sp, uint32_t caller_pc) {
    const cdb_frame_ops *ops = cdb_current_frame_ops();
    if (ops && ops->caller_sp) return ops->caller_sp(pc, sp, caller_pc);
    return cdb_core_caller_sp(pc, sp, caller_pc);
}

void cdb_frame_ops_init() {
    const cdb_frame_ops *ops = cdb_current_frame_ops();
    if (ops && ops->init) ops->init();
}
