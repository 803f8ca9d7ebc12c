// Interim services of the cycle model that the fast simulator calls: the
// core's memory path and the instruction-level step.  They are weak, so the
// cycle model's own definitions replace them as soon as they are linked in;
// delete this file then.
#include "core/pipe_regs_services.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_mem.h"

__attribute__((weak)) void pipe_read_memory(cycle_ctx *, int32_t space, uint32_t addr,
                                            uint32_t *out) {
    uint32_t buf[2] = {0, 0};
    core_mem_read(space, addr & 0xffff, buf);
    *out = buf[0];
    dbg_mem_access_log(space, addr & 0xffff, 1, 0);
}

__attribute__((weak)) void pipe_write_memory(cycle_ctx *, int32_t space, uint32_t addr,
                                             const uint32_t *value) {
    uint32_t buf[2] = {*value, 0};
    core_mem_write(space, addr & 0xffff, buf);
    dbg_mem_access_log(space, addr & 0xffff, 0, 0);
}

__attribute__((weak)) void pipe_step_instruction(cycle_ctx *ctx) {
    if (!cur_dev_state || !cur_dev_type) return;
    uint32_t a = ctx->lat.cm_fetch;
    uint32_t w[2][2] = {{0, 0}, {0, 0}};
    core_mem_read(space_p, a & 0xffff, w[0]);
    core_mem_read(space_p, (a + 1) & 0xffff, w[1]);
    pipe_step_args args{};
    args.ctx = ctx;
    args.addr = a;
    args.word1 = w[0][0] & 0xffffff;
    args.word2 = w[1][0] & 0xffffff;
    pipe_run_instruction(args);
}
