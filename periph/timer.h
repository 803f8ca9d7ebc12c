// The triple timer module: three `timer` instances and the `prescaler`
// that divides a clock for them.
//
// A timer is a 16-bit up-counter with a load register (`tlr`), a compare
// register (`tcpr`) and a control/status register:
//
//   tcsr  15 PCE 14 TCF 13 TOF 12 DO 11 DI 10 DIR 9 TRM 8 INV 7-4 TC 2 TCIE 1 TOIE 0 TE
//
// TC selects one of eleven modes (0 timer, 1 pulse, 2 toggle, 3 event
// counter, 4 input width, 5 input period, 6 capture, 7 pulse-width
// modulation, 8 reserved, 9 watchdog pulse, 10 watchdog toggle); the TIO
// pin of each timer is a bit of pin group 0 (the row's pin mask).  A timer
// counts on every high half of the half-rate toggle, or with PCE on the
// ticks of the prescaler, a 14-bit down-counter that gives one tick to
// every timer at each reload (PL + 1 source events per tick; the source is
// the toggle or the TIO pin of timer0, 1 or 2).
//
// State words after the registers: see timer_word.  The prescaler's words
// after its two registers are the tick word (a timer's pin bit is set at a
// reload and taken by the timer) and the enable word (the pin bits of the
// running timers with PCE).
#pragma once

#include <cstdint>

#include "periph/periph.h"

enum timer_word : int {
    timer_tcsr = 0,
    timer_tcr = 1,
    timer_tlr = 2,
    timer_tcpr = 3,
    timer_counter = 4,
    timer_irq_on = 5,     // the instance's IPR-P field was non-zero at its last write
    timer_phase = 6,      // 0 stopped, 1 waiting for the first input edge, 2 counting
    timer_edge = 7,       // 0 none, 1 TIO input went high, 2 it went low
    timer_started = 8,    // tcsr as it was at the last start or stop
    timer_pending = 9,    // bit 0 compare request, bit 1 overflow request
    timer_pulse_end = 10, // a pulse ends at the next count tick
    timer_load = 11,      // the counter is loaded from tlr at the next count tick
    timer_next_level = 12,
    timer_inv = 13,       // INV as it was at the last start
    timer_compared = 14,  // a compare event happened in this cycle
};
constexpr int timer_reg_count = 4;
constexpr int timer_state_words = 16;

// Bits of tcsr.
constexpr uint32_t tcsr_te = 0x1;
constexpr uint32_t tcsr_toie = 0x2;
constexpr uint32_t tcsr_tcie = 0x4;
constexpr uint32_t tcsr_inv = 0x100;
constexpr uint32_t tcsr_trm = 0x200;
constexpr uint32_t tcsr_dir = 0x400;
constexpr uint32_t tcsr_di = 0x800;
constexpr uint32_t tcsr_do = 0x1000;
constexpr uint32_t tcsr_tof = 0x2000;
constexpr uint32_t tcsr_tcf = 0x4000;
constexpr uint32_t tcsr_pce = 0x8000;
constexpr uint32_t tcsr_tc_shift = 4;
constexpr uint32_t timer_req_compare = 0x1;
constexpr uint32_t timer_req_overflow = 0x2;

enum prescaler_word : int {
    prescaler_tpcr = 0,
    prescaler_tplr = 1,
    prescaler_tick = 2,
    prescaler_enable = 3,
};
constexpr int prescaler_reg_count = 2;
constexpr int prescaler_state_words = 4;
constexpr uint32_t prescaler_ticks_all = 0x3800000; // the TIO bits of timer0-2
constexpr uint32_t prescaler_tio0 = 0x800000;

// The address of IPR-P, whose writes every timer watches.
constexpr uint32_t timer_iprp_address = 0xfffe;

extern const reg_desc timer_regs[timer_reg_count];
extern const reg_desc prescaler_regs[prescaler_reg_count];

// The current device's prescaler block (through the type's prescaler
// group), or null when the type has none.
uint32_t *prescaler_block();

// The timer write of register `r` (program: debugger 0).
void timer_write(int group, int r, uint32_t value, int debugger);
void timer_clock(int group);
uint32_t timer_clock_idle(int group);
void timer_clock_skip(int group, uint32_t calls);
void prescaler_clock(int group);
uint32_t prescaler_clock_idle(int group);
void prescaler_clock_skip(int group, uint32_t calls);
