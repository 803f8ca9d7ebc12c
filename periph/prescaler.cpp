// Behaviour of the `prescaler`: a 14-bit down-counter over the half-rate
// toggle or the rising edges of a timer's TIO pin that reloads from PL
// (`tplr` bits 0-13) and at each reload gives one tick to every timer
// (PL + 1 source events per tick).  It counts only while a timer with
// PCE runs (the enable word).
//
//   tplr  15-14 PS (0 toggle, 1-3 TIO of timer0-2)  13-0 PL
#include "kernel/group_ops.h"
#include "periph/per_toggle.h"
#include "periph/timer.h"

namespace {

constexpr uint32_t pl_mask = 0x3fff;

inline uint32_t source_of(const uint32_t *w) {
    return (w[prescaler_tplr] >> 14) & 3;
}

// The TIO bit of the timer a pin source selects (PS 1-3).
inline uint32_t source_pin(uint32_t ps) {
    return prescaler_tio0 << (ps - 1);
}

// Counting stops (and the count reads 0) while the device is stopped, its
// reset pin held, or no timer uses the prescaler.
inline bool held(const uint32_t *w) {
    const sim_control *sc = per_sim_control();
    return sc->stop != 0 || sc->reset_held == 1 || w[prescaler_enable] == 0;
}

void write_reg(int group, int r, uint32_t value) {
    uint32_t *w = per_state(group);
    w[r] = value & prescaler_regs[r].writable;
    if (r == prescaler_tplr) {
        w[prescaler_tpcr] = w[prescaler_tplr] & pl_mask;
        per_reg_update(group, prescaler_tpcr);
    }
    per_reg_update(group, r);
}

constexpr int8_t prescaler_decode[] = {prescaler_tpcr, prescaler_tplr};

} // namespace

int prescaler_get_reg(int group, int r, uint32_t *out) {
    return per_get_reg_masked(group, r, out);
}

int prescaler_set_reg(int group, int r, const uint32_t *value) {
    if (r >= 0 && r < prescaler_reg_count) write_reg(group, r, value[0]);
    return 1;
}

void prescaler_read_x(int group, uint32_t address, uint32_t *out, int) {
    int r = per_decode(group, address, prescaler_decode, 2);
    if (r >= 0) out[0] = per_state(group)[r] & prescaler_regs[r].writable;
}

int prescaler_write_x(int group, uint32_t address, uint32_t value, int) {
    int r = per_decode(group, address, prescaler_decode, 2);
    if (r >= 0) write_reg(group, r, value);
    return 0;
}

int prescaler_write_quiet(int group, uint32_t address) {
    return per_decode(group, address, prescaler_decode, 2) < 0;
}

void prescaler_clock(int group) {
    if (per_fast_no_periph()) return;
    uint32_t *w = per_state(group);
    if (held(w)) {
        w[prescaler_tpcr] = 0;
        return;
    }
    uint32_t count = w[prescaler_tpcr] & pl_mask;
    uint32_t ps = source_of(w);
    if (ps == 0) {
        if (!(per_sim_control()->toggle & 1)) return;
    } else {
        uint32_t pin = source_pin(ps);
        if (!(per_pins_now(0)->known & pin) || !per_pins_rising(0, pin)) return;
    }
    uint32_t next = count - 1;
    if (count == 0) {
        next = w[prescaler_tplr] & pl_mask;
        w[prescaler_tick] = prescaler_ticks_all;
    }
    w[prescaler_tpcr] = next & pl_mask;
    per_reg_update(group, prescaler_tpcr);
}

namespace {

// Idle until the source event that reloads: a countdown over the toggle,
// or, with a pin source, until the pin moves (it cannot while the clocks
// are owed).
uint32_t idle_from(int group, uint32_t toggle) {
    if (per_fast_no_periph()) return per_clock_idle;
    const uint32_t *w = per_state(group);
    if (held(w)) return w[prescaler_tpcr] ? 0 : per_clock_idle;
    uint32_t ps = source_of(w);
    if (ps != 0) {
        uint32_t pin = source_pin(ps);
        return (per_pins_now(0)->known & pin) && per_pins_rising(0, pin) ? 0 : per_clock_idle;
    }
    uint32_t events = (w[prescaler_tpcr] & pl_mask) + 1;
    return per_toggle_calls_before(group, toggle, events);
}

void skip_counting(int group, uint32_t toggle, uint32_t calls) {
    uint32_t *w = per_state(group);
    if (per_fast_no_periph() || held(w) || source_of(w) != 0) return;
    uint32_t n = per_toggle_highs(group, toggle, calls);
    if (!n) return;
    w[prescaler_tpcr] = ((w[prescaler_tpcr] & pl_mask) - n) & pl_mask;
    per_reg_update(group, prescaler_tpcr);
}

} // namespace

uint32_t prescaler_clock_idle(int group) {
    return idle_from(group, per_sim_control()->toggle);
}

void prescaler_clock_skip(int group, uint32_t calls) {
    per_toggle_catch_up(group, calls, idle_from, skip_counting, prescaler_clock);
}

void prescaler_reset(int group, int kind, int32_t mode_pins) {
    (void)kind;
    (void)mode_pins;
    uint32_t *w = per_state(group);
    w[prescaler_tplr] = 0;
    per_reg_update(group, prescaler_tplr);
    w[prescaler_tpcr] = 0;
    per_reg_update(group, prescaler_tpcr);
    w[prescaler_tick] = 0;
    w[prescaler_enable] = 0;
}

constexpr periph_ops per_prescaler_ops = {
    .get_reg = prescaler_get_reg,
    .set_reg = prescaler_set_reg,
    .read_x = prescaler_read_x,
    .write_x = prescaler_write_x,
    .clock = prescaler_clock,
    .reset = prescaler_reset,
    .io_flags = 0x26,
    .state_words = prescaler_state_words,
    .reg_count = prescaler_reg_count,
    .reg_table = prescaler_regs,
    .clock_idle = prescaler_clock_idle,
    .clock_skip = prescaler_clock_skip,
    .write_quiet = prescaler_write_quiet,
};
