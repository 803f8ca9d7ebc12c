// Interrupt sampling and arbitration of the core, shared by both core
// models.
//
// Pending word A (irq_pend_a):
//     0x2 stack error (vector 0x02)   0x4 illegal instruction (0x04)
//     0x10 trap (0x08)                0x20 nmi pin low (never taken)
//     0x100-0x800  irqa-irqd in edge mode (0x10-0x16)
//     dogwood-q:   0x1000 int_tslt (0x24), 0x2000 int_l1tx (0x64),
//                  0x4000 int_l1fr (0x62), 0x8000 int_l1rx (0x60)
//     dogwood-g/h: bit k + 9 for pin group 22 line k = 3-22 (lines 3-18
//                  0x20-0x3e, lines 19-22 0x62-0x68)
// Pending word B (irq_pend_b, dogwood-f, -i, -j, -k): bit k = pin group 22
// line k = 0-22 (lines 0-4 0x60-0x68, lines 5-22 0x70-0x92).
//
// A vector is an offset from the vector base register: the request is
// taken at vba plus the vector, in both models.  The arbitration leaves the
// offset in `arb_vector`, the source in `arb_source` (0 the core, -1 the
// pin-level bus or a core boundary line, else the register group) and the
// level in `arb_level`.
#pragma once

#include <cstdint>

#include "kernel/dev_records.h"
#include "pipeline/cycle_ctx.h"

// Derivative codes with their own interrupt variants.
enum pipe_deriv : uint32_t {
    deriv_a = 0x1,     // dogwood-a: no irqd
    deriv_p = 0x4,     // dogwood-p
    deriv_core = 0x10, // dogwood: the bare core
    deriv_q = 0x100,   // dogwood-q
    deriv_g = 0x200,   // dogwood-g
    deriv_h = 0x400,   // dogwood-h
    deriv_ijk = 0x800, // dogwood-i, -j, -k
    deriv_f = 0x2000,  // dogwood-f
};

// The core's own interrupt sources of a derivative: the irq lines that have
// a level mode, and the lines of pending word B that request.
inline uint32_t pipe_irq_level_lines(uint32_t deriv) {
    return deriv == deriv_a ? 0x7 : 0xf;
}
inline uint32_t pipe_irq_word_b_lines(uint32_t deriv) {
    return deriv == deriv_ijk || deriv == deriv_f ? 0x7fffff : 0;
}
// No source of the core's own asks: no exception (bits 1, 2, 4 of word A),
// no pending edge or further source (bits 8 up), no level-mode line low,
// nothing in word B.
inline bool pipe_core_sources_quiet(const cycle_ctx *ctx, uint32_t level_lines,
                                    uint32_t word_b_lines) {
    return !((ctx->irq_pend_a & 0xffffff16u) | (~ctx->pin_levels & level_lines) |
             (ctx->irq_pend_b & word_b_lines));
}

// Pin groups of the interrupt lines.
constexpr int pin_group_core_bnd = 9;   // bare core: mnmirq 0x20, pinmivse 0x100
constexpr int pin_group_mirqn = 16;     // bare core: request lines mirqn0-11
constexpr int pin_group_vab = 17;       // bare core: vector address vab0-7
constexpr int pin_group_pivsse = 18;    // bare core: acknowledge lines
constexpr int pin_group_dev_lines = 22; // device interrupt lines

// Words of the pin-level bus record that carry interrupts.
enum pipe_bus_irq_word {
    bus_irq_lines = 18, // bit k = 0: line k requests
    bus_irq_nmi = 19,   // 0: non-maskable request
    bus_irq_vector_strobe = 20,
    bus_irq_ack_strobe = 21,
    bus_irq_vector = 22,
    bus_irq_ack = 23,
    bus_irq_nmi_ack = 24,
};

// Whether the pin-level bus asks over its request words (fast_mode 0,
// whichever model steps the core) rather than the device lines.
inline bool pipe_irq_bus_mode(const sim_control *sim) {
    return !sim || sim->fast_mode == 0;
}
// Before the step changes a bus word that the models read: their parked
// clock edges wake.
void pipe_irq_bus_touch();

// Adds this cycle's new requests (edges between pin_levels_prev and
// pin_levels, and on the device lines) to the pending words.
void pipe_sample_irq_pins(cycle_ctx *ctx);
// The best request of the core's own sources: its level (0 none, 1-3, 4 an
// exception), vector and latched flag (the pending bit must be cleared on
// acknowledge).
uint32_t pipe_arbitrate_core(cycle_ctx *ctx, uint32_t *vector, uint32_t *latched);
// Chooses the interrupt to take over the core, the register groups and the
// pin-level bus.  1 when one is taken (arb_source, arb_level, arb_vector
// written), else 0.  *latched takes the latched flag; *level the level
// taken, 0 when nothing is pending, unchanged when the sr mask blocks it.
int pipe_arbitrate_irq(cycle_ctx *ctx, uint32_t *latched, uint32_t *level);
// True when no source of the current device asks at all (so that
// pipe_arbitrate_irq takes nothing and changes nothing, whatever the sr
// mask): the core's own sources, the register groups and the pin-level bus.
bool pipe_irq_quiet(const cycle_ctx *ctx);
// The same, or the only sources that ask are register groups whose
// priority field disables them: the arbitration takes nothing while the
// priority register stays as it is.
bool pipe_irq_quiet_or_disabled(const cycle_ctx *ctx);
// Acknowledges the interrupt recorded by the arbitration.
void pipe_ack_irq(cycle_ctx *ctx);
// The pending word with the bit of a taken vector offset cleared (word A,
// and word B on dogwood-f, -i, -j, -k); other offsets leave it unchanged.
uint32_t pipe_clear_vector_flag(uint32_t word, uint32_t offset);
uint32_t pipe_clear_vector_flag_ext(uint32_t word, uint32_t offset);
