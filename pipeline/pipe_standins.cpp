// Minimal stand-ins for services of the cycle-accurate model and of the
// fast instruction-level simulator that the core register groups and clock
// phases call.  They keep the core usable (reset values, pin sampling)
// until the real models land; each is deleted here when its real
// implementation does.
#include <cstring>

#include "core/core_regs.h"
#include "core/pipe_regs.h"
#include "core/pipe_regs_services.h"
#include "kernel/device.h"
#include "pipeline/phase_services.h"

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
    ctx->debug_resume = 0;
    return pipe_reset_state(ctx);
}

