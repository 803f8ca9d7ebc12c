// The core's per-cycle entry: the clock operation of the core group on a
// type without clock phases, with the held reset and the illegal-program
// report that the phase steps share.
#include <cstring>

#include "core/core_regs.h"
#include "core/core_regs_cycle.h"
#include "pipeline/sim_mode.h"
#include "core/pipe_regs_services.h"
#include "core/core_model_hooks.h"
#include "kernel/device.h"

core_model_hooks core_model;

int core_cycle_reset_held() {
    sim_control *sim = core_cur.sim;
    if (!sim || sim->reset_held != 1) return 0;
    dev_reset_groups(1, int32_t(sim->mode_pins));
    core_bind_current(); // the reset rebuilt the context
    pipe_sample_mode_pins(core_cur.ctx, core_cur.sim);
    cur_dev_state->run_flags |= run_insn_done;
    // The rest of a cycle held in reset runs nothing: on a type whose core
    // is clocked edge by edge, the later edges of this cycle would run half
    // a cycle of the model on the reset context (starting its first fetch
    // out of order, so that the port stayed held once the pin let go).
    core_cur.ctx->model_frozen = 1;
    return 1;
}

void core_cycle_report_illegal() {
    uint32_t f = core_cur.ctx->illegal_program_flags;
    const char *text = nullptr;
    if (f & illegal_sram_zero_ws)
        text = "{ILLEGAL PROGRAM: sram used with zero wait states}";
    else if (f & illegal_vector_insn)
        text = "{ILLEGAL PROGRAM: Restricted instruction executed from interrupt vector}";
    else if (f & illegal_pc_relative_pcd)
        text = "{ILLEGAL PROGRAM: PC-relative instruction encountered while PCD bit is set}";
    if (!text) return;
    char *out = core_cur.extra->pending_error;
    strncpy(out, text, core_error_text_max - 1);
    out[core_error_text_max - 1] = '\0';
    cur_dev_state->run_flags |= run_illegal_program;
}

void core_execute_cycle(int group) {
    if (group != 0 || !core_bind_current()) return;
    if (core_cycle_reset_held()) return;
    cycle_ctx *c = core_cur.ctx;
    c->illegal_program_flags = 0;
    if (sim_runs_fast(core_cur.sim)) {
        // The pins are sampled before the step, as the phase steps of the
        // other types do: without it the type the core group's clock runs
        // never saw irqa-irqd in fast mode.
        pipe_sample_mode_pins(c, core_cur.sim);
        pipe_step_instruction(c);
    } else if (!core_model_take_cycle(c)) {
        pipe_run_cycle(c);
        if (c->stack_step & stack_step_restart) core_stack_error_restart();
        core_model_after_cycle(c);
    }
    core_bind_current();
    core_cycle_report_illegal();
}
