// The entry points of the generated cipher model that the `enc` peripheral
// drives, on an instance laid out as ciph_instance.h draws it (blocks A,
// B, C, D; B[0] the model time), and its evaluators, each named after the
// slot of the 50-unit period at which the schedule runs it:
//
//   rising edge  (+3)   slots 24, 25, 26
//   falling edge (+47)  slots 48, 49, 0, 1, 23
//
// so one DSP cycle is 100 units.  Slots 0 and 23 run three evaluators:
// the bus side (a), the clocked control logic (b), the update phase (c).
#pragma once

#include <cstdint>

#include "cipher/ciph_instance.h"

// The reset step: the warning about an ignored "-init", the constant nets,
// standard output as channel 0, and the time 0xFFFFFFFF.  Signals,
// registers and pending pairs keep their values.
void ciph_reset(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_warn_init(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_init_signals(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);

// Runs the slots until the model time reaches `target`; returns at once
// while the current device simulates instruction by instruction (fast_mode
// 1 or 2; with no current device, as in a stand-alone run, the model runs).
// The target is compared with the time as a serial number, so one at or
// behind the time runs nothing, and the time is moved down by a multiple of
// 100 before it nears the top of its range; a stored time off the slot grid
// (a damaged state) restarts the schedule as after ciph_reset, keeping the
// distance asked for.  0xFFFFFFFF always runs slot 0 first.
void ciph_advance(uint32_t target, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);

// The time is moved down once it reaches this.
constexpr uint32_t ciph_rebase_at = 0x80000000u;

// The time after `cycles` DSP cycles of edges (3, 47, 3 and 47 units) in
// which the model repeats its last cycle: moved as ciph_advance moves it,
// down by a multiple of 100 near the top.  An unstarted time or one off the
// slot grid is left as it is.
void ciph_skip_cycles(uint32_t *B, uint32_t cycles);

// A quiet model's cycle in which the core held the second half of its
// cycle (bus word 7) or showed another data word (bus word 5), the rest of
// the bus as in its steady cycle.  The hold disables the second-phase
// clock: the disable's complement and slot 0's previous values of that
// clock follow the hold as the cycle ends; the monitor copy, taken at
// every rise of the first-phase clock, holds the data word.
// ciph_held_ok: whether the model runs in such a cycle as that rule says
// (started, its first-phase clock not stopped, not disabled by word 6).
// ciph_held_cycle: the words as such a cycle ending with bus record C
// leaves them; 1 when one changed.
bool ciph_held_ok(const uint32_t *B, const uint32_t *C);
int ciph_held_cycle(uint32_t *A, uint32_t *B, const uint32_t *C);

// -- The evaluators ------------------------------------------------------------

// Bus interface and register-file datapath of slots 0 and 23, each with
// its own copy of the read multiplexer.
void ciph_eval_00a(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_eval_23a(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_eval_comb_a(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_eval_comb_b(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
// Clocked control logic and update phase of slots 0 and 23.
void ciph_eval_00b(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_eval_23b(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_eval_00c(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_eval_23c(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
// The bus latches between: read side (01, 24, 26, 49), two-pass (25, 48).
void ciph_eval_01(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_eval_24(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_eval_25(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_eval_26(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_eval_48(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_eval_49(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
