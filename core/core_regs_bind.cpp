// Binding of the current device's core blocks, the device's own copies of
// the writable masks, the derivative constants and the value-record
// conversions of the two register groups.
#include "core/core_regs.h"

#include "core/core_regs_bind.h"
#include "core/pipe_regs.h"
#include "kernel/device.h"
#include "pipeline/pipe_irq.h"

core_binding core_cur;

core_bind_key core_bound_for = {&core_bound_for, nullptr, nullptr, 0};

const cycle_ctx *pipe_bound_step_ctx = nullptr;

namespace {

// What the interrupt arbitration of a type may skip (see core_arb_kind).
// A type other than the bare core skips the groups and the pin bus when no
// group can request (the rule of the type's requesting list) and its pin
// interface is off; with the interface on, while no group is marked and
// the pin bus asks nothing.
uint32_t arb_kind_of(const dev_type *type) {
    if (type->deriv_bit == deriv_core)
        return type->pin_group_count > pin_group_mirqn && type->pin_group_count > pin_group_core_bnd
                   ? arb_bare_pins
                   : arb_none;
    const dev_group_lists &lists = dev_group_lists_of(type);
    if (dev_type_pin_iface_on(type)) return lists.requests_marked ? arb_pins_marked : arb_none;
    if (lists.requesting.empty()) return arb_core_only;
    return lists.requests_marked ? arb_core_marked : arb_none;
}

} // namespace

int core_bind_current() {
    // Bound already (the common case: every phase of every cycle asks).
    if (core_bound_still()) return 1;
    dev_state *st = cur_dev_state;
    const dev_type *type = cur_dev_type;
    core_bound_for = {&core_bound_for, nullptr, nullptr, 0};
    core_cur.step_ctx = nullptr;
    pipe_bound_step_ctx = nullptr;
    if (!st || !type || !st->reg_blocks || type->group_count < 2 || !st->reg_blocks[0] ||
        !st->reg_blocks[1])
        return 0;
    core_cur.core_block = st->reg_blocks[0];
    core_cur.csim_block = st->reg_blocks[1];
    core_cur.ctx = cycle_ctx_of(core_cur.core_block);
    core_cur.side = cycle_side_of(core_cur.csim_block);
    core_cur.extra = core_extra_of(core_cur.ctx);
    core_cur.core_flags = nullptr;
    core_cur.csim_flags = nullptr;
    if (cur_dev_debug && cur_dev_debug->reg_flags) {
        core_cur.core_flags = cur_dev_debug->reg_flags[0].flags;
        core_cur.csim_flags = cur_dev_debug->reg_flags[1].flags;
    }
    core_cur.group = &type->groups[0];
    core_cur.sim = st->sim;
    core_cur.deriv = type->deriv_bit;
    core_cur.irq_pin_mask = core_irq_pin_mask(type->deriv_bit);
    core_cur.pin_groups = type->pin_group_count;
    core_cur.remap = type->methods ? type->methods->remap : nullptr;
    core_cur.arb_kind = arb_kind_of(type);
    core_cur.arb_level_lines = pipe_irq_level_lines(type->deriv_bit);
    core_cur.arb_word_b = pipe_irq_word_b_lines(type->deriv_bit);
    core_cur.pc_touch = core_pc_touch_of(core_cur.group);
    cycle_ctx_bind_blocks(core_cur.ctx, core_cur.core_block, core_cur.csim_block);
    if (!core_cur.extra->masks_ready) core_init_masks();
    core_bound_for = {st, cur_dev_debug, type, dev_region_gen};
    return 1;
}

void core_init_masks() {
    core_block_extra *x = core_cur.extra;
    const reg_group *groups = cur_dev_type->groups;
    const periph_ops *core_ops = groups[0].ops;
    const periph_ops *csim_ops = groups[1].ops;
    for (int i = 0; i < core_table_rows; i++)
        x->core_masks[i] = (core_ops && core_ops->reg_table && uint32_t(i) < core_ops->reg_count)
                               ? core_ops->reg_table[i].writable
                               : 0xffffff;
    for (int i = 0; i < csim_table_rows; i++)
        x->csim_masks[i] = (csim_ops && csim_ops->reg_table && uint32_t(i) < csim_ops->reg_count)
                               ? csim_ops->reg_table[i].writable
                               : 0xffffff;
    x->masks_ready = 1;
}

void pipe_bind_context(cycle_ctx *ctx) {
    // No flags binds the same as a flag count below the table's rows.
    uint32_t *flags = nullptr;
    void (*remap)(uint32_t) = nullptr;
    if (ctx == core_cur.step_ctx) {
        // The step of the one-call cycle: the core binding holds the same
        // parts, and mostly the register file is bound to them already
        // (from the last step); then only the queue is emptied.
        if (pipe_step_bound(ctx)) {
            pipe_clear_write_queue();
            return;
        }
        pipe_bind_core(ctx, core_cur.core_flags, core_table_rows, core_extra_of(ctx)->core_masks,
                       core_cur.remap);
        pipe_bound_step_ctx = ctx;
        return;
    }
    if (cur_dev_debug && cur_dev_debug->reg_flags) flags = cur_dev_debug->reg_flags[0].flags;
    if (cur_dev_type && cur_dev_type->methods) remap = cur_dev_type->methods->remap;
    pipe_bind_core(ctx, flags, core_table_rows, core_extra_of(ctx)->core_masks, remap);
}

uint32_t core_omr_mask(uint32_t deriv) {
    switch (deriv) {
    case 0x40:
        return 0xff7f; // dogwood-e
    case 0x2:
        return 0xdf7f; // dogwood-d
    case 0x20:
        return 0x9f7f; // dogwood-b, dogwood-c
    default:
        return 0x9f77;
    }
}

uint32_t core_omr_write_mask(const uint32_t *table_masks) {
    const uint32_t deriv_bits = core_omr_mask(core_cur.deriv);
    return table_masks ? deriv_bits & table_masks[reg_omr] : deriv_bits;
}

uint32_t core_omr_write_mask() {
    return core_omr_write_mask(core_cur.extra ? core_cur.extra->core_masks : nullptr);
}

uint32_t core_irq_pin_mask(uint32_t deriv) {
    if (deriv == 0x1) return 7;
    // 0x100, 0x200, 0x400, 0x800 and 0x2000 sample four more lines.
    if ((deriv & 0x2f00) && !(deriv & (deriv - 1))) return 0x3c00000f;
    return 15;
}

uint32_t core_idr_value(uint32_t deriv) {
    switch (deriv) {
    case 0x2:
    case 0x40:
        return 0x2e2; // dogwood-d, dogwood-e
    case 0x4:
    case 0x200:
        return 0x2f3; // dogwood-p, dogwood-g
    case 0x800:
    case 0x2000:
        return 0x2f4; // dogwood-f, -i, -j, -k
    case 0x400:
        return 0x2f6; // dogwood-h
    default:
        return 0x2e1;
    }
}

int core_reg_is_composite(uint32_t reg) {
    return reg == reg_a || reg == reg_b || reg == reg_x || reg == reg_y;
}

void core_reg_value_out(int group, uint32_t reg, const uint32_t *word, uint32_t *out) {
    // word: the register's own word, or for a composite its three parts
    out[0] = word[0];
    out[1] = 0;
    out[2] = 0;
    if (core_reg_is_composite(reg)) {
        out[1] = word[1] & 0xffffff;
        out[2] = (reg == reg_a || reg == reg_b) ? (word[2] & 0xff) : 0;
        out[0] = (out[0] & 0xffffff) >> 8;
        out[1] >>= 8;
        return;
    }
    (void)group;
    out[0] &= 0xffffff;
}

void core_reg_value_in(uint32_t reg, const uint32_t *in, uint32_t *out) {
    out[0] = in[0] & 0xffffff;
    out[1] = 0;
    out[2] = 0;
    if (core_reg_is_composite(reg)) {
        out[1] = (in[1] & 0xffff) << 8;
        out[2] = in[2] & 0xff;
        out[0] <<= 8;
    }
}

const char *core_pending_error() {
    if (!core_bind_current()) return "";
    return core_cur.extra->pending_error;
}
