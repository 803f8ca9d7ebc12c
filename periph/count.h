// The `count` pseudo-peripheral: the simulator's own counters and switches
// presented as a register group, so that the ordinary register commands,
// windows, watches and register files reach them.
//
// The live values stay where the kernel keeps them (break counters, cycle
// and instruction counters, end-of-input and jump flags, the stop flag, the
// unified external-memory mode and the simulation mode of `sim_control`);
// the group's 11 state words are copies that carry the change marks and
// the watch output.
#pragma once

#include <cstdint>

#include "periph/periph.h"

enum count_reg : int {
    count_cnt1 = 0,
    count_cnt2 = 1,
    count_cnt3 = 2,
    count_cnt4 = 3,
    count_cyc = 4,
    count_eof = 5,
    count_ictr = 6,
    count_jump = 7,
    count_stop = 8,
    count_unified = 9,
    count_fast_mode = 10,
};
constexpr int count_reg_count = 11;
constexpr int count_state_words = 11;

// Simulation modes of `fast_mode`.
enum count_sim_mode : uint32_t {
    count_mode_cycle = 0,          // cycle-accurate
    count_mode_fast = 1,           // instruction-level
    count_mode_fast_no_periph = 2, // instruction-level without peripherals
};

extern const reg_desc count_regs[count_reg_count];
extern const periph_module per_count_module;
extern const periph_ops per_count_ops;

int count_get_reg(int group, int r, uint32_t *out);
int count_set_reg(int group, int r, const uint32_t *value);
void count_clock(int group);
void count_reset(int group, int kind, int32_t mode_pins);
uint32_t count_clock_idle(int group);
void count_clock_skip(int group, uint32_t calls);
