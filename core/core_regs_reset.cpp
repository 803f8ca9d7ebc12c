// Reset of the core: the three reset kinds with the power-on values, the
// restart of the cycle model at an address, the copy between the core and
// csim register sets, the acknowledge of interrupt requests and the
// sampling of the reset, NMI and interrupt pins.
#include <cstring>
#include <initializer_list>

#include "core/core_regs.h"
#include "core/pipe_regs.h"
#include "core/pipe_regs_services.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_irq.h"

namespace {

// The 45 registers that the cycle model keeps in the csim block.
constexpr uint8_t shadow_regs[] = {
    reg_a0, reg_a1,  reg_a2,  reg_b0, reg_b1,  reg_b2, reg_x0, reg_x1, reg_y0,
    reg_y1, reg_m0,  reg_m1,  reg_m2, reg_m3,  reg_m4, reg_m5, reg_m6, reg_m7,
    reg_n0, reg_n1,  reg_n2,  reg_n3, reg_n4,  reg_n5, reg_n6, reg_n7, reg_r0,
    reg_r1, reg_r2,  reg_r3,  reg_r4, reg_r5,  reg_r6, reg_r7, reg_sc, reg_sp,
    reg_sr, reg_ssh, reg_ssl, reg_sz, reg_vba, reg_ep, reg_la, reg_lc, reg_omr,
};
static_assert(sizeof shadow_regs == 45);

pin_group *pin_cur(int g) {
    dev_state *st = cur_dev_state;
    if (!st || !dev_pins(st) || g >= cur_dev_type->pin_group_count) return nullptr;
    return &dev_pin_cur(st, g);
}

} // namespace

void core_copy_shadow_regs(cycle_side *side, cycle_ctx *ctx, int direction) {
    uint32_t *dst = direction == 0 ? side->regs : ctx->regs;
    const uint32_t *src = direction == 0 ? ctx->regs : side->regs;
    for (uint8_t r : shadow_regs)
        dst[r] = src[r];
    if (direction == 0) {
        memcpy(side->ssl_stack, ctx->ssl_stack, sizeof side->ssl_stack);
        memcpy(side->ssh_stack, ctx->ssh_stack, sizeof side->ssh_stack);
        dst[reg_omr] = core_omr_to_csim(dst[reg_omr]);
        dst[reg_sr] = core_sr_to_csim(dst[reg_sr]);
    } else {
        memcpy(ctx->ssl_stack, side->ssl_stack, sizeof ctx->ssl_stack);
        memcpy(ctx->ssh_stack, side->ssh_stack, sizeof ctx->ssh_stack);
        dst[reg_omr] = core_omr_from_csim(dst[reg_omr]);
        dst[reg_sr] = core_sr_from_csim(dst[reg_sr]);
    }
}

void core_restart_pipeline() {
    cycle_ctx *c = core_cur.ctx;
    const cycle_side *s = core_cur.side;
    // Everything between the register file and the roll-back bookkeeping.
    auto *from = reinterpret_cast<uint8_t *>(&c->half_mask);
    auto *to = reinterpret_cast<uint8_t *>(&c->roll_state);
    memset(from, 0, size_t(to - from));
    c->irq_pend_a = 0;
    c->irq_pend_b = 0;
    // The pins' priorities follow iprc, which a restart keeps.
    core_iprc_levels();
    c->seq_word = 1;
    core_stack_copies_follow(c, s);
    pipe_reset_signals(c);
}

dev_debug *core_state_debug(const dev_state *st) {
    int n = st ? st->dev_num : -1;
    return n >= 0 && n < dev_max && dev_states[n] == st ? dev_debugs[n] : cur_dev_debug;
}

void core_restart_at(uint32_t addr, int reinit, int full) {
    cycle_ctx *c = core_cur.ctx;
    if (reinit) core_restart_pipeline();
    dev_state *st = cur_dev_state;
    st->pc = addr & 0xffff;
    c->regs[reg_pc] = addr & 0xffff;
    c->lat.cm_pc = addr & 0xffffff;
    c->lat.cm_fetch = addr & 0xffffff;
    c->lat.fetch_latch = addr & 0xffffff;
    c->lat.pa_latch = (addr - 1) & 0xffffff;
    core_cur.side->regs[reg_pc] = addr & 0xffff;
    int32_t cls = 0;
    if (cur_dev_type->methods && cur_dev_type->methods->classify)
        cls = cur_dev_type->methods->classify(0, addr);
    c->lat.pc_mem_class = uint32_t(cls);
    c->lat.pc_external = cls == 13; // pe
    cw_put(c->ctl_m3, cw3("stop"), false);
    c->edit_holdoff = 3;
    c->step_skip = 3;
    if (core_cur.sim) {
        core_cur.sim->stop = 0;
        core_cur.sim->reset_held = 0;
    }
    if (pin_group *p0 = pin_cur(0)) {
        p0->mode_a |= 0x8000;
        p0->mode_b |= 0x8000;
    }
    if (full) {
        st->cycle_count = 0;
        st->insn_count = 0;
        c->cycle_stamp = 0;
        c->cycle_counter = 0;
        c->insn_count = 1;
        c->insn_cycle = 1;
        c->max_insn_count = 1;
        c->refill_state = 0;
        c->pending_writes.count = 0;
        c->write_log.count = 0;
        pipe_forget_history(c);
        // The restarted device's history: a register write may name a
        // device other than the current one, whose history stays.
        if (dev_debug *db = core_state_debug(st)) {
            db->hist_count = 0;
            db->hist_index = 0;
        }
    }
    pipe_reset_state(c);
    c->sig.a2_sign = core_cur.side->regs[reg_a2] & 0x80;
    c->sig.b2_sign = core_cur.side->regs[reg_b2] & 0x80;
}

void core_power_on_reset() {
    cycle_ctx *c = core_cur.ctx;
    memset(static_cast<void *>(c), 0, sizeof *c);
    cycle_ctx_bind_blocks(c, core_cur.core_block, core_cur.csim_block);
    core_copy_shadow_regs(core_cur.side, c, 0);

    uint32_t mode = core_cur.sim ? core_cur.sim->mode_pins : 0;
    uint32_t omr = mode & (core_cur.deriv == 0x1 ? 7 : 15);
    core_write_reg(reg_sr, 0x22300);
    core_write_reg(reg_la, 0xffff);
    core_write_reg(reg_omr, omr);
    if (cur_dev_type->methods && cur_dev_type->methods->remap) cur_dev_type->methods->remap(omr);
    core_write_reg(reg_sp, 0);
    c->lat.sp_copy = 0;
    core_write_reg(reg_ep, 0);
    core_write_reg(reg_vba, 0);

    // roll-back bookkeeping
    c->roll_state = 0;
    c->snap_index = 1;
    c->log_next = 1;
    c->seq_word = 1;

    memset(c->patch_armed, 0, sizeof c->patch_armed);
    pipe_reset_agu(c);
    pipe_reset_signals(c);
    core_write_reg(reg_bcr, 0x1f);
    core_write_reg(99, 9);
    core_write_reg(reg_idr, core_idr_value(core_cur.deriv));

    c->irq_pend_a = 0;
    c->irq_pend_b = 0;
    for (int g : {1, 7})
        if (pin_group *p = pin_cur(g)) {
            p->known = 0;
            p->mode_b = 0;
        }
    if (pin_group *p0 = pin_cur(0)) {
        p0->mode_a = 0x67afc0;
        p0->mode_b = 0x67afc0;
    }
    core_restart_at(omr ? 0x0400 : 0x8000, 0, 1);
    pipe_reset_registers(c, omr);
}

void core_reset_common(int kind) {
    cycle_ctx *c = core_cur.ctx;
    if (kind != 0) {
        core_write_reg(reg_iprc, 0);
        dev_bus_write(0xfffe, 0, 1); // iprp, over the bus
    }
    c->irq_pend_a = 0;
    c->irq_pend_b = 0;
    c->illegal_program_flags = 0;
    if (core_cur.sim) core_cur.sim->toggle = 0;
}

void core_reset(int group, int kind, int32_t pins) {
    if (group != 0 || !core_bind_current()) return;
    if (pins >= 0 && core_cur.sim) core_cur.sim->mode_pins = uint32_t(pins);
    if (kind == 1) core_power_on_reset();
    core_reset_common(kind);
}

void core_ack_interrupt(int group, int32_t vector) {
    if (group != 0 || !core_bind_current()) return;
    cycle_ctx *c = core_cur.ctx;
    uint32_t v = uint32_t(vector);
    uint32_t d = core_cur.deriv;
    if (d == 0x100) { // dogwood-q
        switch (v) {
        case 0x60:
            c->irq_pend_a &= ~(1u << 15);
            break;
        case 0x62:
            c->irq_pend_a &= ~(1u << 14);
            break;
        case 0x64:
            c->irq_pend_a &= ~(1u << 13);
            break;
        case 0x24:
            c->irq_pend_a &= ~(1u << 12);
            break;
        default:
            break;
        }
    } else if (d == 0x200 || d == 0x400) { // dogwood-g, dogwood-h
        if (v >= 0x20 && v <= 0x3e && !(v & 1))
            c->irq_pend_a &= ~(1u << (12 + (v - 0x20) / 2));
        else if (v >= 0x62 && v <= 0x68 && !(v & 1))
            c->irq_pend_a &= ~(1u << (28 + (v - 0x62) / 2));
    } else if (d == 0x800 || d == 0x2000) { // dogwood-f, -i, -j, -k
        if (v >= 0x60 && v <= 0x68 && !(v & 1))
            c->irq_pend_b &= ~(1u << ((v - 0x60) / 2));
        else if (v >= 0x70 && v <= 0x92 && !(v & 1))
            c->irq_pend_b &= ~(1u << (5 + (v - 0x70) / 2));
    }
    uint32_t top = d == 0x1 ? 0x14 : 0x16;
    if (v >= 0x02 && v <= top && !(v & 1)) c->irq_pend_a &= ~(1u << (v / 2));
}

namespace {

// The request lines at bits 26-29 of group 0 (dogwood-q's int_ pins)
// idle high and request on a falling edge; the type's initial image
// leaves them undriven (not known, level 0).  An undriven line reads as
// idle, so that the first time a pin file or an edit drives one low is an
// edge, as for irqa.
constexpr uint32_t undriven_high_lines = 0x3c000000;

inline uint32_t group0_levels(const pin_group &g) {
    return g.levels | (~g.known & undriven_high_lines);
}

// Group 0's levels taken as the sampled lines under `mask`: a low reset pin
// holds the reset, a low 0x20 line asks for the non-maskable interrupt.
inline void take_pin_levels(cycle_ctx *ctx, uint32_t levels, uint32_t mask, sim_control *sim) {
    ctx->pin_levels_prev = ctx->pin_levels;
    ctx->pin_levels = levels & mask;
    if (!(levels & 0x10) && sim) sim->reset_held = 1;
    if (!(levels & 0x20)) ctx->irq_pend_a |= 0x20;
}

} // namespace

void core_sample_interrupt_pins(cycle_ctx *ctx, sim_control *sim) {
    const dev_type *type = cur_dev_type;
    const dev_state *st = cur_dev_state;
    uint32_t mask = core_irq_pin_mask(type ? type->deriv_bit : 0x1);
    uint32_t levels = 0xffffffff;
    if (st && dev_pins(st) && type && type->pin_group_count > 0)
        levels = group0_levels(dev_pins(st)[0].cur);
    take_pin_levels(ctx, levels, mask, sim);
    // Last: the edge sampling only sets further pending bits.
    pipe_sample_irq_pins(ctx);
}

bool core_sampling_settled(const cycle_ctx *ctx) {
    const pin_group_pair *pins = dev_pins(cur_dev_state);
    int groups = pins ? core_cur.pin_groups : 0;
    uint32_t levels = groups > 0 ? group0_levels(pins[0].cur) : 0xffffffff;
    uint32_t now = levels & core_cur.irq_pin_mask;
    // take_pin_levels would store what is there, hold no reset and raise
    // no request that is not pending already; no edge on a device line.
    if (ctx->pin_levels != now || ctx->pin_levels_prev != now || !(levels & 0x10) ||
        (!(levels & 0x20) && !(ctx->irq_pend_a & 0x20)))
        return false;
    if (groups > pin_group_dev_lines) {
        const pin_group_pair &lines = pins[pin_group_dev_lines];
        if (lines.prev.levels & ~lines.cur.levels) return false;
    }
    return true;
}

void core_sample_bound_pins(cycle_ctx *ctx) {
    // The binding's type facts stand for the current type.
    const pin_group_pair *pins = dev_pins(cur_dev_state);
    int groups = pins ? core_cur.pin_groups : 0;
    uint32_t levels = groups > 0 ? group0_levels(pins[0].cur) : 0xffffffff;
    uint32_t prev = ctx->pin_levels;
    take_pin_levels(ctx, levels, core_cur.irq_pin_mask, core_cur.sim);
    uint32_t now = ctx->pin_levels;
    // Last: the edge sampling, only after a falling edge of a core pin or
    // a device line (it finds the same edges again).
    uint32_t fell = prev & ~now;
    if (groups > pin_group_dev_lines) {
        const pin_group_pair &lines = pins[pin_group_dev_lines];
        fell |= lines.prev.levels & ~lines.cur.levels;
    }
    if (fell) pipe_sample_irq_pins(ctx);
}
