// Behaviour of a `timer` instance: the program and debugger writes, the
// count step of each clock, the eleven modes' compare and overflow actions
// on the TIO pin, the two interrupt requests and the clock rule.
//
// A clock call of a running timer:
//
//   DI follows a known TIO input (an edge is remembered)
//   a count tick?  PCE: the prescaler's tick for this timer; else a high
//                  half of the half-rate toggle
//     end a pending one-tick pulse
//     the input modes consume the remembered edge (start, compare event)
//     count: load from tlr when a load is due, else increment
//     compare (counter == tcpr) and overflow (wrap to 0) with their actions
//
// The mode is that of tcsr as it was when the timer started; the enables
// (TCIE, TOIE, TRM, PCE) are read from tcsr as it is.  Every word of the
// state block may come from a state file: each is cut to its field before
// it is used, and none indexes anything.
#include "periph/timer.h"

#include "kernel/group_ops.h"
#include "periph/per_toggle.h"
#include "periph/per_models.h"

namespace {

inline uint32_t mode_of(uint32_t tcsr) {
    return (tcsr >> tcsr_tc_shift) & 0xf;
}

inline const reg_group &row_of(int group) {
    return per_row(group);
}

// Driving TIO: the pin becomes an output at `level`; DI shows whether the
// level differs from the inactive level taken at the start.
void drive_tio(int group, uint32_t *w, uint32_t level) {
    const reg_group &row = row_of(group);
    level &= 1;
    per_pins_drive(row.pin_group, row.pin_mask, level ? row.pin_mask : 0);
    uint32_t old = w[timer_tcsr];
    uint32_t now = (old & ~tcsr_di) | (level != (w[timer_inv] & 1) ? tcsr_di : 0);
    if (now != old) {
        w[timer_tcsr] = now;
        per_reg_update(group, timer_tcsr);
    }
}

void add_request(int group, uint32_t *w, uint32_t bit) {
    w[timer_pending] |= bit;
    if (w[timer_irq_on]) per_irq_mark(group);
}

void start(int group, uint32_t *w) {
    uint32_t tcsr = w[timer_tcsr];
    uint32_t tc = mode_of(tcsr);
    uint32_t inv = (tcsr & tcsr_inv) ? 1 : 0;
    if (tc == 2 || tc == 7 || tc == 10) w[timer_next_level] = inv ^ 1;
    w[timer_phase] = (tc == 4 || tc == 5) ? 1 : 2;
    w[timer_edge] = 0;
    w[timer_counter] = 0;
    w[timer_tcr] = 0;
    per_reg_update(group, timer_tcr);
    w[timer_load] = 1;
    w[timer_started] = tcsr;
    w[timer_inv] = inv;
    if (tc == 1 || tc == 2 || tc == 7 || tc == 9 || tc == 10) drive_tio(group, w, inv);
}

void write_tcsr(int group, uint32_t *w, uint32_t v, int debugger) {
    uint32_t old = w[timer_tcsr];
    // A flag stays set only when it is set and written as 1; clearing it
    // withdraws its request.
    if (!((old & tcsr_tof) && (v & tcsr_tof))) {
        v &= ~tcsr_tof;
        w[timer_pending] &= ~timer_req_overflow;
    }
    if (!((old & tcsr_tcf) && (v & tcsr_tcf))) {
        v &= ~tcsr_tcf;
        w[timer_pending] &= ~timer_req_compare;
    }
    v = (v & ~tcsr_di) | (old & tcsr_di);
    if (!(old & tcsr_te)) v &= ~(tcsr_tof | tcsr_tcf);
    w[timer_tcsr] = v;
    if ((v & tcsr_te) && (!(w[timer_started] & tcsr_te) || debugger)) start(group, w);
    if (!(v & tcsr_te)) {
        w[timer_phase] = 0;
        w[timer_started] = v;
        w[timer_pending] = 0;
    }
    const reg_group &row = row_of(group);
    if (uint32_t *ps = prescaler_block()) {
        if ((v & tcsr_pce) && (v & tcsr_te))
            ps[prescaler_enable] |= row.pin_mask;
        else
            ps[prescaler_enable] &= ~row.pin_mask;
    }
    if (mode_of(v) == 0 && (v & tcsr_dir))
        drive_tio(group, w, ((v & tcsr_do) ? 1 : 0) ^ (w[timer_inv] & 1));
}

// A compare event: TCF, the request, and the mode's action.
void compare(int group, uint32_t *w, uint32_t tc) {
    w[timer_tcsr] |= tcsr_tcf;
    per_reg_update(group, timer_tcsr);
    w[timer_compared] = 1;
    if (w[timer_tcsr] & tcsr_tcie) add_request(group, w, timer_req_compare);
    uint32_t inv = w[timer_inv] & 1;
    switch (tc) {
    case 1:
        drive_tio(group, w, inv ^ 1);
        w[timer_pulse_end] = 1;
        break;
    case 2:
        drive_tio(group, w, w[timer_next_level]);
        w[timer_next_level] = (w[timer_next_level] & 1) ^ 1;
        break;
    case 4:
        w[timer_phase] = 1;
        [[fallthrough]];
    case 5:
        w[timer_tcr] = w[timer_counter] & 0xffff;
        per_reg_update(group, timer_tcr);
        break;
    case 6:
        w[timer_tcr] = w[timer_counter] & 0xffff;
        per_reg_update(group, timer_tcr);
        w[timer_phase] = 0;
        return;
    case 7:
        drive_tio(group, w, w[timer_next_level]);
        w[timer_next_level] = (w[timer_next_level] & 1) ^ 1;
        return;
    default:
        break;
    }
    if (w[timer_tcsr] & tcsr_trm) w[timer_load] = 1;
}

void overflow(int group, uint32_t *w, uint32_t tc) {
    w[timer_tcsr] |= tcsr_tof;
    per_reg_update(group, timer_tcsr);
    if (w[timer_tcsr] & tcsr_toie) add_request(group, w, timer_req_overflow);
    if (tc == 7) {
        // The pulse ends at the overflow: TIO rises at the compare and
        // falls here, so the duty cycle follows tcpr within the period
        // that tlr sets.
        drive_tio(group, w, w[timer_next_level]);
        w[timer_next_level] = (w[timer_next_level] & 1) ^ 1;
        if (w[timer_tcsr] & tcsr_trm) w[timer_load] = 1;
    } else if (tc == 9) {
        drive_tio(group, w, (w[timer_inv] & 1) ^ 1);
        w[timer_pulse_end] = 1;
    } else if (tc == 10) {
        drive_tio(group, w, w[timer_next_level]);
        w[timer_next_level] = (w[timer_next_level] & 1) ^ 1;
    }
}

// The remembered edge against a wanted level: a rising edge matches 1, a
// falling one 0; the edge is consumed either way.
bool edge_is(uint32_t *w, uint32_t level) {
    uint32_t e = w[timer_edge];
    w[timer_edge] = 0;
    return (e == 1 && level == 1) || (e == 2 && level == 0);
}

// The DI bit that the TIO input gives, with its level in `level`; -1 while
// the input is not known.
int64_t pin_di(int group, const uint32_t *w, uint32_t *level) {
    const reg_group &row = row_of(group);
    const pin_group *pins = per_pins_now(row.pin_group);
    if (!(pins->known & row.pin_mask)) return -1;
    *level = (pins->levels & row.pin_mask) ? 1 : 0;
    return (*level ^ (w[timer_inv] & 1)) ? tcsr_di : 0;
}

// DI follows a known TIO input; a change is remembered as an edge.
void follow_pin(int group, uint32_t *w) {
    uint32_t level = 0;
    int64_t di = pin_di(group, w, &level);
    if (di < 0 || (w[timer_tcsr] & tcsr_di) == di) return;
    w[timer_tcsr] ^= tcsr_di;
    per_reg_update(group, timer_tcsr);
    w[timer_edge] = level ? 1 : 2;
}

bool pin_moved(int group, const uint32_t *w) {
    uint32_t level = 0;
    int64_t di = pin_di(group, w, &level);
    return di >= 0 && (w[timer_tcsr] & tcsr_di) != di;
}

// Takes this timer's tick from the prescaler; false when none is there.
bool take_tick(int group) {
    uint32_t *ps = prescaler_block();
    uint32_t bit = row_of(group).pin_mask;
    if (!ps || !(ps[prescaler_tick] & bit)) return false;
    ps[prescaler_tick] &= ~bit;
    return true;
}

bool tick_waiting(int group) {
    const uint32_t *ps = prescaler_block();
    return ps && (ps[prescaler_tick] & row_of(group).pin_mask);
}

inline bool compares_count(uint32_t tc) {
    return tc != 4 && tc != 5 && tc != 6;
}

// Count ticks from counter `c` up to and including the next compare or
// overflow event (the counter is not being loaded).
uint32_t ticks_to_event(uint32_t c, uint32_t tcpr, uint32_t tc) {
    c &= 0xffff;
    uint32_t e = 0x10000 - c;
    if (compares_count(tc)) {
        uint32_t cmp = (tcpr - c) & 0xffff;
        if (cmp == 0) cmp = 0x10000;
        if (cmp < e) e = cmp;
    }
    return e;
}

} // namespace

uint32_t *prescaler_block() {
    const dev_type *type = cur_dev_type;
    int g = type->pin_iface ? type->pin_iface->prescaler_group : -1;
    if (g <= 0 || g >= type->group_count || type->groups[g].ops != &per_prescaler_ops)
        return nullptr;
    return per_state(g);
}

void timer_write(int group, int r, uint32_t value, int debugger) {
    if (r < 0 || r >= timer_reg_count) return;
    uint32_t *w = per_state(group);
    value &= timer_regs[r].writable;
    switch (r) {
    case timer_tcr:
        w[timer_counter] = value;
        w[timer_tcr] = value;
        break;
    case timer_tlr: {
        uint32_t tc = mode_of(w[timer_tcsr]);
        if (tc == 9 || tc == 10) w[timer_load] = 1;
        w[timer_tlr] = value;
        break;
    }
    case timer_tcpr:
        w[timer_tcpr] = value;
        break;
    default:
        write_tcsr(group, w, value, debugger);
        break;
    }
    per_reg_update(group, r);
}

int timer_get_reg(int group, int r, uint32_t *out) {
    return per_get_reg_masked(group, r, out);
}

int timer_set_reg(int group, int r, const uint32_t *value) {
    per_set_reg_routed(group, r, value, timer_write);
    return 1;
}

namespace {

// Address offsets: tcr, tcpr, tlr, tcsr.
constexpr int8_t timer_read_decode[] = {timer_tcr, timer_tcpr, -1, timer_tcsr};
constexpr int8_t timer_write_decode[] = {-1, timer_tcpr, timer_tlr, timer_tcsr};

} // namespace

void timer_read_x(int group, uint32_t address, uint32_t *out, int) {
    int r = per_decode(group, address, timer_read_decode, 4);
    if (r >= 0) out[0] = per_state(group)[r] & timer_regs[r].writable;
}

int timer_write_x(int group, uint32_t address, uint32_t value, int) {
    if (address == timer_iprp_address) {
        uint32_t *w = per_state(group);
        w[timer_irq_on] = (value & row_of(group).prio_mask) ? 1 : 0;
        if (w[timer_irq_on] && w[timer_pending]) per_irq_mark(group);
        return 0;
    }
    int r = per_decode(group, address, timer_write_decode, 4);
    if (r >= 0) timer_write(group, r, value, 0);
    return 0;
}

int timer_write_quiet(int group, uint32_t address) {
    return address != timer_iprp_address && per_decode(group, address, timer_write_decode, 4) < 0;
}

void timer_clock(int group) {
    uint32_t *w = per_state(group);
    const reg_group &row = row_of(group);
    // A stopped timer whose pin nothing drives from outside has nothing to
    // do, gated or not.
    if (!(w[timer_phase] | w[timer_compared]) &&
        !(per_pins_now(row.pin_group)->known & row.pin_mask))
        return;
    if (per_clock_gated()) return;
    w[timer_compared] = 0;
    follow_pin(group, w);
    uint32_t phase = w[timer_phase];
    if (phase == 0) return;
    uint32_t tcsr = w[timer_tcsr];
    uint32_t tc = mode_of(w[timer_started]);
    if (tc != 3 && (tcsr & tcsr_pce)) {
        if (!take_tick(group)) return;
    } else if (!(per_sim_control()->toggle & 1)) {
        return;
    }
    if (w[timer_pulse_end]) {
        w[timer_pulse_end] = 0;
        drive_tio(group, w, w[timer_inv]);
    }
    uint32_t inv = w[timer_inv] & 1;
    if (phase == 1 && (tc == 4 || tc == 5)) {
        if (edge_is(w, inv ^ 1)) {
            w[timer_phase] = 2;
            if (tcsr & tcsr_trm) w[timer_load] = 1;
        }
    } else if (phase == 2) {
        if ((tc == 4 && edge_is(w, inv)) || (tc == 6 && edge_is(w, inv)) ||
            (tc == 5 && edge_is(w, inv ^ 1)))
            compare(group, w, tc);
    }
    if (w[timer_phase] != 2) return;
    if (tc == 3) {
        bool counts = (tcsr & tcsr_pce) ? take_tick(group) : edge_is(w, inv ^ 1);
        if (!counts) return;
    }
    bool loaded = w[timer_load] != 0;
    if (loaded) {
        w[timer_load] = 0;
        w[timer_counter] = w[timer_tlr] & 0xffff;
    } else {
        w[timer_counter] = (w[timer_counter] + 1) & 0xffff;
    }
    if (compares_count(tc)) {
        w[timer_tcr] = w[timer_counter];
        per_reg_update(group, timer_tcr);
        if (w[timer_counter] == (w[timer_tcpr] & 0xffff)) compare(group, w, tc);
    }
    if (!loaded && w[timer_counter] == 0) overflow(group, w, tc);
}

namespace {

// The countdown of clock calls from now, the toggle being `toggle` before
// the next call.
uint32_t idle_from(int group, uint32_t toggle) {
    if (per_clock_gated()) return per_clock_idle;
    const uint32_t *w = per_state(group);
    if (w[timer_compared] || pin_moved(group, w)) return 0;
    if (w[timer_phase] == 0) return per_clock_idle;
    if (w[timer_pulse_end] || w[timer_edge]) return 0;
    uint32_t tc = mode_of(w[timer_started]);
    bool pce = (w[timer_tcsr] & tcsr_pce) != 0;
    if (pce || tc == 3) {
        // Between ticks and edges nothing counts; the prescaler's own
        // countdown ends the batch before its next reload.
        if (pce && tick_waiting(group)) return 0;
        return per_clock_idle;
    }
    if (w[timer_phase] != 2) return per_clock_idle;
    uint32_t tcpr = w[timer_tcpr] & 0xffff;
    uint32_t event;
    if (w[timer_load]) {
        uint32_t loaded = w[timer_tlr] & 0xffff;
        // The load tick compares but brings no overflow.
        event = compares_count(tc) && loaded == tcpr ? 1 : 1 + ticks_to_event(loaded, tcpr, tc);
    } else {
        event = ticks_to_event(w[timer_counter], tcpr, tc);
    }
    return per_toggle_calls_before(group, toggle, event);
}

// `calls` calls within the countdown: only the counter moves.
void skip_counting(int group, uint32_t toggle, uint32_t calls) {
    if (per_clock_gated()) return;
    uint32_t *w = per_state(group);
    w[timer_compared] = 0;
    uint32_t tc = mode_of(w[timer_started]);
    if (w[timer_phase] != 2 || tc == 3 || (w[timer_tcsr] & tcsr_pce)) return;
    uint32_t ticks = per_toggle_highs(group, toggle, calls);
    if (!ticks) return;
    if (w[timer_load]) {
        w[timer_load] = 0;
        w[timer_counter] = w[timer_tlr] & 0xffff;
        ticks--;
    }
    w[timer_counter] = (w[timer_counter] + ticks) & 0xffff;
    if (compares_count(tc)) {
        w[timer_tcr] = w[timer_counter];
        per_reg_update(group, timer_tcr);
    }
}

} // namespace

// Idle while no count tick can bring an event: stopped, waiting for an
// input edge or a prescaler tick, or counting towards a compare or an
// overflow that is still ticks away (a countdown in clock calls).
uint32_t timer_clock_idle(int group) {
    const uint32_t *w = per_state(group);
    if (w[timer_pending] && w[timer_irq_on]) per_irq_mark(group);
    return idle_from(group, per_sim_control()->toggle);
}

void timer_clock_skip(int group, uint32_t calls) {
    // A stopped timer whose input has not moved misses its calls without
    // a trace (the catch-up would find it idle and skip them all): an idle
    // timer's owed calls cost a look at its state and its pin.
    const uint32_t *w = per_state(group);
    if (w[timer_phase] == 0 && !w[timer_compared] && !pin_moved(group, w)) return;
    per_toggle_catch_up(group, calls, idle_from, skip_counting, timer_clock);
}

void timer_reset(int group, int kind, int32_t mode_pins) {
    (void)kind;
    (void)mode_pins;
    const reg_group &row = row_of(group);
    per_pins_release(row.pin_group, row.pin_mask);
    uint32_t *w = per_state(group);
    for (int r = 0; r < timer_reg_count; r++) {
        w[r] = 0;
        per_reg_update(group, r);
    }
    for (int i = timer_reg_count; i <= timer_compared; i++)
        w[i] = 0;
    per_io_word(group) = per_timer_ops.io_flags;
}

int32_t timer_irq_pending(int group) {
    const uint32_t *w = per_state(group);
    if (!w[timer_irq_on]) return -1;
    int32_t vector = static_cast<int32_t>(row_of(group).vector);
    if (w[timer_pending] & timer_req_compare) return vector;
    if (w[timer_pending] & timer_req_overflow) return vector + 2;
    return -1;
}

// Compare at the row's vector offset, overflow 2 above.
int timer_irq_vectors(int group, int32_t *out) {
    out[0] = static_cast<int32_t>(row_of(group).vector);
    out[1] = out[0] + 2;
    return 2;
}

void timer_irq_ack(int group, int32_t vector) {
    uint32_t *w = per_state(group);
    int32_t own = static_cast<int32_t>(row_of(group).vector);
    if ((vector & ~1) == own) {
        w[timer_tcsr] &= ~tcsr_tcf;
        w[timer_pending] &= ~timer_req_compare;
    } else if ((vector & ~1) == own + 2) {
        w[timer_tcsr] &= ~tcsr_tof;
        w[timer_pending] &= ~timer_req_overflow;
    } else {
        return;
    }
    per_reg_update(group, timer_tcsr);
}

uint32_t timer_req_mask(int group) {
    return per_state(group)[timer_compared] ? row_of(group).req_a : 0;
}

constexpr periph_ops per_timer_ops = {
    .get_reg = timer_get_reg,
    .set_reg = timer_set_reg,
    .read_x = timer_read_x,
    .write_x = timer_write_x,
    .clock = timer_clock,
    .reset = timer_reset,
    .irq_pending = timer_irq_pending,
    .irq_ack = timer_irq_ack,
    .io_flags = 0x26,
    .state_words = timer_state_words,
    .reg_count = timer_reg_count,
    .reg_table = timer_regs,
    .req_mask = timer_req_mask,
    .clock_idle = timer_clock_idle,
    .clock_skip = timer_clock_skip,
    .irq_marks = 1,
    .write_quiet = timer_write_quiet,
};
