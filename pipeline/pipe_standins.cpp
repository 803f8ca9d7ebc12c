// Minimal stand-ins for services of the cycle-accurate model and of the
// fast instruction-level simulator that the core register groups and clock
// phases call.  They keep the core usable (reset values, pin sampling,
// pending edits recorded) until the real models land; each is deleted here
// when its real implementation does.
#include <cstring>

#include "core/core_regs.h"
#include "core/pipe_regs.h"
#include "core/pipe_regs_services.h"

uint32_t pipe_fast_read_memory(uint32_t, int) {
    return 0;
}
void pipe_fast_write_memory(uint32_t, int, uint32_t) {}

void pipe_run_cycle(cycle_ctx *) {}
void pipe_run_edge(cycle_ctx *, int) {}
void pipe_step_instruction(cycle_ctx *) {}

void pipe_sample_mode_pins(cycle_ctx *ctx, sim_control *sim) {
    core_sample_interrupt_pins(ctx, sim);
}

void pipe_edit_register(cycle_ctx *ctx, uint32_t reg, const uint32_t *value) {
    reg_edit *slots = cycle_ctx_edits(ctx);
    if (!slots || reg >= uint32_t(cycle_edit_count)) return;
    // a and b edit their three parts, x and y their two, in the slots that
    // follow the whole register.
    int parts = (reg == reg_a || reg == reg_b) ? 3 : (reg == reg_x || reg == reg_y) ? 2 : 0;
    if (parts == 0) {
        slots[reg] = {value[0] & 0xffffff, 1};
    } else {
        for (int k = 0; k < parts; k++)
            slots[reg + 1 + k] = {value[k] & 0xffffff, 1};
    }
    ctx->edits_pending = 1;
}

void pipe_clear_edits(cycle_ctx *ctx) {
    ctx->edits_pending = 0;
    if (reg_edit *slots = cycle_ctx_edits(ctx))
        for (int i = 0; i < cycle_edit_count; i++)
            slots[i].pending = 0;
}

void pipe_reset_signals(cycle_ctx *) {}

void pipe_reset_agu(cycle_ctx *ctx) {
    for (int i = 0; i < 8; i++)
        core_write_reg(reg_m0 + i, 0xffffff);
    core_write_reg(71, 0);
    core_write_reg(72, 1);
    core_write_reg(73, 2);
    (void)ctx;
}

cycle_ctx *pipe_reset_state(cycle_ctx *ctx) {
    ctx->pending_writes.count = 0;
    ctx->write_log.count = 0;
    pipe_clear_write_queue();
    ctx->rep_active = 0;
    ctx->next_pc = ctx->regs[reg_pc];
    return ctx;
}

cycle_ctx *pipe_reset_registers(cycle_ctx *ctx, uint32_t omr) {
    for (int i = 0; i < 8; i++)
        ctx->regs[reg_m0 + i] = 0xffffff;
    ctx->regs[reg_la] = 0xffff;
    ctx->regs[reg_omr] = omr;
    ctx->regs[reg_sr] = 0x300;
    ctx->regs[reg_vba] = 0;
    ctx->regs[reg_sp] = 0;
    return pipe_reset_state(ctx);
}
