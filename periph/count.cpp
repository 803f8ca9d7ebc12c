// Behaviour of the `count` pseudo-peripheral: reads and writes of the live
// counters and switches, the per-cycle refresh of the register copies (and
// with it the watch output of a watched counter), the half-rate toggle that
// the prescaler counts, and the simulation-mode switch with its refusals.
//
// The simulation mode goes from 0 to 1 or 2, between 1 and 2, and back to 0
// only through a reset: the instruction-level model cannot hand a
// consistent pipeline state to the cycle-accurate one.
#include "periph/count.h"

#include <cstring>

#include "fe/fe_output.h"
#include "kernel/device.h"

namespace {

// The live value behind a counter or flag register; `unified` and
// `fast_mode` are handled apart.
uint32_t live_get(int r) {
    switch (r) {
    case count_cnt1:
    case count_cnt2:
    case count_cnt3:
    case count_cnt4:
        return static_cast<uint32_t>(cur_dev_debug->cnt[r - count_cnt1]);
    case count_cyc:
        return cur_dev_state->cycle_count;
    case count_eof:
        return cur_dev_debug->end_of_input;
    case count_ictr:
        return cur_dev_state->insn_count;
    case count_jump:
        return cur_dev_debug->boundary_word;
    case count_stop:
        return cur_dev_state->sim->stop;
    default:
        return 0;
    }
}

// The copy of register `r` follows the live value; a change gets the
// register update step (change marks, watch output).
inline void follow(const periph_ops *ops, uint32_t *copy, uint32_t *flags, int group, int r,
                   uint32_t live) {
    if (copy[r] != live) {
        copy[r] = live;
        per_reg_update_in(ops, copy, flags, group, r, false);
    }
}

} // namespace

int count_get_reg(int group, int r, uint32_t *out) {
    (void)group;
    sim_control *sc = per_sim_control();
    if (r == count_unified) {
        out[0] = sc->unified & 3;
    } else if (r == count_fast_mode) {
        if (sc->fast_mode > count_mode_fast_no_periph) sc->fast_mode = count_mode_cycle;
        out[0] = sc->fast_mode;
    } else if (r >= 0 && r < count_reg_count) {
        out[0] = live_get(r);
    }
    return 1;
}

int count_set_reg(int group, int r, const uint32_t *value) {
    if (r < 0 || r >= count_reg_count) return 1;
    // 32-bit registers arrive as two 16-bit halves, low half first; a
    // caller that passes the whole value in the first word (second word 0)
    // gets the same result.
    uint32_t v = value[0] | (value[1] << 16);
    per_state(group)[r] = v;
    sim_control *sc = per_sim_control();
    switch (r) {
    case count_cnt1:
    case count_cnt2:
    case count_cnt3:
    case count_cnt4:
        cur_dev_debug->cnt[r - count_cnt1] = static_cast<int32_t>(v);
        break;
    case count_cyc:
        cur_dev_state->cycle_count = v;
        break;
    case count_ictr:
        cur_dev_state->insn_count = v;
        break;
    case count_unified:
        sc->unified = v & 3;
        break;
    case count_fast_mode:
        if (v > count_mode_fast_no_periph)
            gui_report_error("Invalid simulation mode. See help.");
        else if (v == count_mode_cycle && sc->fast_mode != count_mode_cycle)
            gui_report_error("Failed to change simulation mode from fast to normal. Use reset.");
        else
            sc->fast_mode = v;
        break;
    default: // eof, jump, stop: only the copy changes
        break;
    }
    per_reg_update_nomem(group, r);
    return 1;
}

namespace {

// The whole clock step: change marks, watch output, break counters.
[[gnu::noinline]] void clock_full(int group, uint32_t *copy, uint32_t *flags) {
    // The group's table is this model's own (only it has this clock), so its
    // register facts are constants here.
    const periph_ops *ops = &per_count_ops;
    per_reg_update_in(ops, copy, flags, group, count_cyc, false);
    cur_dev_state->sim->toggle ^= 1;
    follow(ops, copy, flags, group, count_ictr, cur_dev_state->insn_count);
    // The break counters rarely change: compared as one block first.
    static_assert(count_cnt2 == count_cnt1 + 1 && count_cnt4 == count_cnt1 + 3);
    if (memcmp(copy + count_cnt1, cur_dev_debug->cnt, 4 * sizeof(uint32_t)) == 0) return;
    for (int i = 0; i < 4; i++)
        follow(ops, copy, flags, group, count_cnt1 + i,
               static_cast<uint32_t>(cur_dev_debug->cnt[i]));
}

} // namespace

void count_clock(int group) {
    uint32_t *copy = per_state(group);
    uint32_t *flags = per_reg_flags(group);
    // The common cycle: neither cyc nor ictr is watched and the break
    // counters are as copied, so only the copies, their marks and the toggle
    // change; no call is made.
    if (!((flags[count_cyc] | flags[count_ictr]) & per_flag_watch) &&
        memcmp(copy + count_cnt1, cur_dev_debug->cnt, 4 * sizeof(uint32_t)) == 0) {
        dev_state *st = cur_dev_state;
        copy[count_cyc] &= count_regs[count_cyc].writable;
        flags[count_cyc] |= per_flag_changed;
        st->sim->toggle ^= 1;
        if (copy[count_ictr] != st->insn_count) {
            copy[count_ictr] = st->insn_count & count_regs[count_ictr].writable;
            flags[count_ictr] |= per_flag_changed;
        }
        return;
    }
    clock_full(group, copy, flags);
}

// Idle while no output file watches cyc or ictr (their every copy would be
// written out): the missed calls only mark cyc, flip the toggle and bring
// the copies of ictr and the break counters up to date, which the catch-up
// does once.  The toggle is owned by this group; a prescaler that counts it
// is clocked every cycle itself.
uint32_t count_clock_idle(int group) {
    const uint32_t *flags = per_reg_flags(group);
    return ((flags[count_cyc] | flags[count_ictr]) & per_flag_watch) ? 0 : per_clock_idle;
}

void count_clock_skip(int group, uint32_t calls) {
    if (calls == 0) return;
    count_clock(group);
    // The first call did the rest; later calls would only flip the toggle
    // again and find the copies as they are.
    if (!(calls & 1)) per_sim_control()->toggle ^= 1;
}

void count_reset(int group, int kind, int32_t mode_pins) {
    (void)kind;
    (void)mode_pins;
    per_sim_control()->fast_mode = count_mode_cycle;
    per_state(group)[count_fast_mode] = count_mode_cycle;
}

constexpr periph_ops per_count_ops = {
    .get_reg = count_get_reg,
    .set_reg = count_set_reg,
    .read_x = per_read_none,
    .write_x = per_write_none,
    .clock = count_clock,
    .reset = count_reset,
    .io_flags = 0,
    .state_words = count_state_words,
    .reg_count = count_reg_count,
    .reg_table = count_regs,
    .clock_idle = count_clock_idle,
    .clock_skip = count_clock_skip,
    .write_quiet = per_write_quiet_any,
    .reads_live = 1,
};
