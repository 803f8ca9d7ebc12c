// The pipeline's stall rule and the per-cycle stall report.
#include "pipeline/pipe_ext_wait.h"
#include "pipeline/pipe_mem_links.h"
#include "pipeline/pipe_step.h"
#include "pipeline/pipe_loop.h"
#include "pipeline/pipe_stack.h"
#include "pipeline/steady.h"

void pipe_compute_stall(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    // The external waits: the port's wait-state hold for the accesses it
    // carries (its program fetches) and the count for the accesses the
    // pipeline makes itself.  A hold that ended releases the pipeline; a
    // wait set otherwise stands.
    const bool held_before = s.ext.stall || s.ext.port_ws_d;
    const bool count = pipe_ext_wait_cycle(ctx);
    if (count || s.ext.port_ws)
        s.ws_stall = 1;
    else if (held_before)
        s.ws_stall = 0;
    s.ext.port_ws_d = s.ext.port_ws;
    pipe_ext_wait_check(ctx);
    s.mcdis1 = !s.cont_ok || s.burst_stall || s.ws_stall || s.dalu_stall || s.aux_stall;
    // A read whose wait ended goes through now unless another hold keeps
    // it back; once made, a read due in the next cycle is the next one.
    if (!s.mcdis1) s.ext.granted = 0;
    s.port_step = s.dalu_free && (s.port_pass || (s.mcdis1 && !s.aux_stall));
    if (!s.mcdis1) {
        if (s.slot_wr)
            s.req_bit_slot1 = s.req_bit;
        else
            s.req_bit_slot0 = s.req_bit;
    }
}

const char *pipe_report_stall(cycle_ctx *ctx) {
    const cycle_signals &s = ctx->sig;
    const char *word = nullptr;
    // Every cycle of an interlock reports: the first through the
    // qualifier, the further ones while the started instruction waits.
    if (s.agu_hold && (s.agu_hold_q || s.flow.start_held))
        word = stall_reason_agu;
    // The refetch behind a move into la or lc in a loop, and the cycle
    // after it: the instruction waits on.
    else if (!s.mcdis1 && (s.flow.loop_end_hz & (loop_hz_refetch | loop_hz_refilled)))
        word = stall_reason_agu;
    // brkcc's break put off a step (the flags of an operation right before).
    else if (!s.mcdis1 && pipe_loop_break_put_off(ctx))
        word = stall_reason_agu;
    // A step of the stack extension's transfer sequence: the instruction
    // in decode waits behind it.
    else if (!s.mcdis1 && pipe_stack_ext_step(ctx))
        word = stall_reason_agu;
    else if (s.mcdis1)
        word = !s.cont_ok || s.ext.bus_wait ? stall_reason_cont
               : s.burst_stall ? stall_reason_burst
               : s.ws_stall    ? stall_reason_ws
               : s.dalu_stall  ? stall_reason_dalu
                               : stall_reason_stall;
    if (word) {
        iof_put_pipe_event(word);
        pipe_steady_note_stall(word);
    }
    if (int32_t(ctx->edit_holdoff) > 0) ctx->edit_holdoff--;
    return word;
}
