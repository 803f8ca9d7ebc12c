// The ring that divides a device cycle into eight phases, and the entries
// through which the core runs the cycle model.
#include "pipeline/phase_ring.h"

#include "core/core_regs.h"
#include "kernel/device.h"
#include "pipeline/phase_handlers.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/sim_mode.h"

// Steps the cycle model through the eight phases of a device cycle, by single phase, by edge (two
// phases) or by whole cycle. The current phase code is kept in the context and, where there is
// one, in the device's sim_control, whose copy wins when a phase is run. A handler may freeze the
// model: the remaining phases then pass without work until the start of the next cycle clears the
// flag.
int pipe_cycle_model_present = 0;

namespace {

struct phase_row {
    uint32_t code;
    uint32_t next;
    void (*handler)(cycle_ctx *ctx);
};

// clang-format off
constexpr phase_row phase_ring[8] = {
    {.code = phase_0500,   .next = phase_0900,   .handler = pipe_phase_0500},
    {.code = phase_0900,   .next = phase_1100,   .handler = pipe_phase_0900},
    {.code = phase_1100,   .next = phase_2100,   .handler = pipe_phase_1100},
    {.code = phase_2100,   .next = phase_4200,   .handler = pipe_phase_2100},
    {.code = phase_4200,   .next = phase_8200,   .handler = pipe_phase_4200},
    {.code = phase_8200,   .next = phase_10200,  .handler = pipe_phase_8200},
    {.code = phase_10200,  .next = phase_120200, .handler = pipe_phase_10200},
    {.code = phase_120200, .next = phase_0500,   .handler = pipe_phase_120200},
};
// clang-format on
static_assert(phase_ring[0].code == phase_0500 && phase_ring[1].code == phase_0900 &&
              phase_ring[2].code == phase_1100 && phase_ring[3].code == phase_2100 &&
              phase_ring[4].code == phase_4200 && phase_ring[5].code == phase_8200 &&
              phase_ring[6].code == phase_10200 && phase_ring[7].code == phase_120200);

// The indices repeat the order of the table, which the static_assert above pins down. An unknown
// code gives null.
const phase_row *find_phase(uint32_t code) {
    switch (code) {
    case phase_0500: return &phase_ring[0];
    case phase_0900: return &phase_ring[1];
    case phase_1100: return &phase_ring[2];
    case phase_2100: return &phase_ring[3];
    case phase_4200: return &phase_ring[4];
    case phase_8200: return &phase_ring[5];
    case phase_10200: return &phase_ring[6];
    case phase_120200: return &phase_ring[7];
    default: return nullptr;
    }
}

// Both copies are written together, since the next phase is read from the device's when it has
// one.
void set_phase(cycle_ctx *ctx, uint32_t code) {
    ctx->phase = code;
    if (cur_dev_state && cur_dev_state->sim) cur_dev_state->sim->phase = code;
}

// Before the first pass of each half-cycle (phases 0x500 and 0x4200): the
// bare core's clock output and the pin-level bus's clock half.
void drive_clock(uint32_t code) {
    dev_state *st = cur_dev_state;
    const dev_type *type = cur_dev_type;
    if (!st || !type) return;
    // The clock is low through the first half-cycle and goes high at 0x4200.
    bool high = code == phase_4200;
    if (type->deriv_bit == deriv_core && dev_pins(st) &&
        type->pin_group_count > pin_group_core_bnd) {
        pin_group &g = dev_pin_cur(st, pin_group_core_bnd);
        g.mode_b |= pin_gclkw;
        g.mode_a = high ? (g.mode_a | pin_gclkw) : (g.mode_a & ~pin_gclkw);
    }
    if (dev_type_pin_iface_on(type) && st->bus_pins && type->pin_iface->bus_words > bus_word_phase)
        st->bus_pins[bus_word_phase] = high ? 1 : 0;
}

} // namespace

void pipe_restart_phase(cycle_ctx *ctx) {
    set_phase(ctx, phase_0500);
}

void pipe_run_phase(cycle_ctx *ctx) {
    // The device's code rules: a peripheral model may have moved it.
    sim_control *sim = cur_dev_state ? cur_dev_state->sim : nullptr;
    const uint32_t code = sim ? sim->phase : ctx->phase;
    ctx->phase = code;
    const phase_row *row = find_phase(code);
    // An unknown code runs nothing and does not advance, so the phase stays where it is until a
    // restart or a new code from the device.
    if (!row) return;
    if (!ctx->model_frozen) {
        if (code == phase_0500 || code == phase_4200) drive_clock(code);
        row->handler(ctx);
    }
    // Advances even when frozen, so the ring keeps its place. The successor comes from the row
    // just run and replaces any code the handler left.
    set_phase(ctx, row->next);
}

void pipe_run_cycle(cycle_ctx *ctx) {
    ctx->model_frozen = 0;
    pipe_restart_phase(ctx);
    // Eight steps go once round the ring, from 0x500 back to 0x500.
    for (int i = 0; i < 8; i++)
        pipe_run_phase(ctx);
}

void pipe_run_edge(cycle_ctx *ctx, int edge) {
    // Edge 0 runs 0x500 and 0x900, edge 1 0x1100 and 0x2100, edge 2 0x4200 and 0x8200, edge 3
    // 0x10200 and 0x120200. Only edge 0 sets the phase; the others go on from the current one, so
    // the caller must give the edges in order.
    if (edge < 0 || edge > 3) return;
    if (edge == 0) {
        ctx->model_frozen = 0;
        pipe_restart_phase(ctx);
    }
    pipe_run_phase(ctx);
    pipe_run_phase(ctx);
}

void pipe_sample_mode_pins(cycle_ctx *ctx, sim_control *sim) {
    core_sample_interrupt_pins(ctx, sim);
}
