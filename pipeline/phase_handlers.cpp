// What each phase of a device cycle does: which half-cycle is evaluated,
// which bus cycle is performed, and the work of the cycle's start (edits,
// the stop and wait states) and end (pc report, lockstep step, holds).
#include "pipeline/phase_handlers.h"

#include "core/core_reg.h"
#include "core/insn_decode.h"
#include "kernel/device.h"
#include "pipeline/phase_ring.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_cond.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_rollback.h"
#include "pipeline/pipe_stack.h"
#include "pipeline/pipe_step.h"

namespace {

constexpr int pin_group_ctrl = 0;

constexpr pipe_stage_evals stage_evals = {
    .full_a = pipe_eval_stage_a,
    .held_a = pipe_eval_stage_a2,
    .full_b = pipe_eval_stage_b,
    .held_b = pipe_eval_stage_b2,
};
const pipe_stage_evals *evals = &stage_evals;

void eval_first_half(cycle_ctx *ctx) {
    if (ctx->sig.mcdis0)
        evals->held_a(ctx);
    else
        evals->full_a(ctx);
}

void eval_second_half(cycle_ctx *ctx) {
    if (ctx->sig.mcdis1)
        evals->held_b(ctx);
    else
        evals->full_b(ctx);
}

bool bit_test_jump(int32_t kind) {
    switch (kind) {
    case insn_jclr: case insn_jset: case insn_jsclr: case insn_jsset:
    case insn_brclr: case insn_brset: case insn_bsclr: case insn_bsset:
        return true;
    default:
        return false;
    }
}

// The lockstep step of a completed instruction.  Its decoder raises
// illegal-program flag 4 for a PC-relative instruction while omr's PCD bit
// is set; in the cycle model the stages raise it (pipe_stage_b.cpp), so
// the step's own is dropped.
//
// A conditional jump, branch or call (the bit-test ones too) completes
// before its condition settles: the pc it reports is the word after it,
// taken or not.  The pc after it is the one its step found, so that a breakpoint at its target
// or at the word after it stops where fast mode stops.
constexpr uint32_t illegal_vector = 0x04, trap_vector = 0x08;

// The instruction just stepped is trap, or trapcc with its condition true
// (neither changes sr).
bool taken_trap(const cycle_ctx *ctx) {
    const uint32_t w = ctx->last_fetch_word & 0xffffff;
    if (w == 0x000006) return true;
    return (w & 0xfffff0) == 0x000010 && pipe_cond_true(int32_t(w & 0xf), ctx->regs[reg_sr]);
}

// An interrupt's vector was fetched behind the instruction just stepped
// (whose next pc is `next`): its first word is still to complete, and the
// interrupt returns where the instruction goes on (a conditional jump's
// either way until its condition settles).  `at` is the instruction's
// address: a word before it whose next pc is the same return (the word
// before a jump to itself) is not the one the vector came behind (the
// fetch keeps that one's low byte, which tells the few instructions that
// complete between the vector's fetch and its first word apart).
bool vector_next(const cycle_ctx *ctx, uint32_t at, uint32_t next) {
    if (!(ctx->irq_vec_entry & irq_entry_step_due)) return false;
    if ((at & 0xff) != ctx->sig.irq_behind) return false;
    // A word run again (a one-word loop's) that the vector came behind
    // between turns: the turns already in flight, at the same address,
    // complete first; the vector comes behind the last of them, with no
    // further completion on its way.
    if (next == at && ctx->sig.done_chain_4) return false;
    if (next == (ctx->irq_ret_pc & 0xffff)) return true;
    return (ctx->irq_ret_pending & irq_ret_cond) && next == ((ctx->irq_ret_pending >> irq_ret_next_shift) & 0xffff);
}

// The instruction just stepped completes before the step of it that the
// interrupt sequence waits for (andi, ori, lua and the like complete a
// cycle before their last step): a request already taken, whose vector
// fetch comes behind that last step, makes the vector's first word the
// next to complete, as in fast mode, which enters it right behind the
// instruction.
bool vector_coming(const cycle_ctx *ctx, uint32_t at, uint32_t next) {
    if (ctx->irq_vec_entry & irq_entry_step_due) return false;
    // (A word run again, a one-word loop's or a repeated one, has the same
    // address in its next turn, whose step may be the one merged.)
    if (next == at) return false;
    const cycle_flow_signals &f = ctx->sig.flow;
    if (!f.vector_take || (f.merged_pc & 0xffff) != at) return false;
    return pipe_irq_vector_due(ctx);
}

void lockstep_step(cycle_ctx *ctx) {
    const uint32_t kept = ctx->illegal_program_flags & illegal_pc_relative_pcd;
    const bool steps = int32_t(ctx->step_skip) <= 0;
    // (trap at a fast interrupt's vector enters nothing)
    const uint32_t at = ctx->lat.retire_addr & 0xffff;
    const bool trap_dropped = pipe_trap_in_vector_words(ctx, at);
    pipe_step_instruction(ctx);
    ctx->illegal_program_flags = (ctx->illegal_program_flags & ~illegal_pc_relative_pcd) | kept;
    dev_state *st = cur_dev_state;
    if (steps && st && (ctx->illegal_program_flags & illegal_vector_insn)) {
        // A two-word instruction refused as the vector's second word: the
        // run stops after it at the address the interrupt returns to, as
        // in fast mode.
        st->pc = ctx->irq_ret_pc & 0xffff;
        ctx->regs[reg_pc] = st->pc;
        return;
    }
    if (steps && st && (st->run_flags & run_illegal_opcode)) {
        // illegal: its last step took the illegal-instruction request, and
        // the fetch has turned to the vector; the run stops there, at vba
        // + 4, as in fast mode.
        st->pc = ((ctx->regs[reg_vba] & ~0xffu) + illegal_vector) & 0xffff;
        ctx->regs[reg_pc] = st->pc;
        return;
    }
    if (ctx->irq_vec_entry & irq_entry_back) {
        // The vector's words ended with a two-word instruction at its
        // first word (not a call that makes the interrupt long): the pc
        // after it is where the interrupt came in.
        ctx->irq_vec_entry &= ~irq_entry_back;
        if (steps && st) {
            st->pc = ctx->irq_ret_pc & 0xffff;
            ctx->regs[reg_pc] = st->pc;
            return;
        }
    }
    const uint32_t w = ctx->last_fetch_word & 0xffffff;
    if (steps && st && trap_dropped && (w == 0x000006 || (w & 0xfffff0) == 0x000010) &&
        at == ((ctx->irq_vec_entry + 1) & 0xffff)) {
        // A trap (or trapcc) as the vector's second word ends the words as
        // any other: the pc after it is where the interrupt came in.
        st->pc = ctx->irq_ret_pc & 0xffff;
        ctx->regs[reg_pc] = st->pc;
        return;
    }
    if (steps && st && !trap_dropped && taken_trap(ctx)) {
        // trap completes before its request has turned the fetch to the
        // vector, which comes next all the same: the pc after it is the
        // vector's, as in fast mode, so that a breakpoint at the word
        // after it stops once the vector's words have run.
        st->pc = ((ctx->regs[reg_vba] & ~0xffu) + trap_vector) & 0xffff;
        ctx->regs[reg_pc] = st->pc;
        return;
    }
    const uint32_t next = ctx->next_pc & 0xffff;
    if (steps && st && vector_next(ctx, at, next)) {
        // The fetch has turned to an interrupt's vector behind it: the
        // vector's first word is the next to complete, and the pc after it
        // is the vector's, as in fast mode (a breakpoint at the word the
        // interrupt returns to stops once the vector's words have run).
        st->pc = ctx->irq_vec_entry & 0xffff;
        ctx->regs[reg_pc] = st->pc;
        return;
    }
    if (steps && st && vector_coming(ctx, at, next)) {
        st->pc = dp_regs(ctx)[reg_vba] & 0xfffe;
        ctx->regs[reg_pc] = st->pc;
        return;
    }
    if (!steps || !st || st->pc == next) return;
    decoded_insn d{};
    d.opcode = int32_t(ctx->last_fetch_word & 0xffffff);
    uint32_t flags = 0;
    core_decode_insn(d, ctx->regs[reg_sr], ctx->regs[reg_omr], &flags);
    const bool jump = d.kind == insn_jmp || d.kind == insn_jsr || d.kind == insn_bra || d.kind == insn_bsr;
    // rep, do and dor with a count of 0 skip words the fetch has already
    // brought in (the repeated word, the loop's body): the pipeline reports
    // the first skipped word, the next to complete is the one after them.
    const bool skips = d.kind == insn_rep || d.kind == insn_do || d.kind == insn_dor;
    if (!(jump && d.cond != cc_always) && !bit_test_jump(d.kind) && !skips) return;
    st->pc = next;
    ctx->regs[reg_pc] = next;
}

void mark_boundary() {
    cur_dev_state->run_flags |= run_insn_done;
}

// The lockstep step of an instruction completed while the core stops or
// waits.
void step_completed(cycle_ctx *ctx) {
    if (ctx->sig.insn_done && ctx->roll_state == 0) {
        ctx->lat.report_pc = ctx->lat.retire_addr;
        lockstep_step(ctx);
    }
}

// The core stays frozen for the rest of the cycle.
void freeze(cycle_ctx *ctx) {
    mark_boundary();
    pipe_sample_mode_pins(ctx, cur_dev_state->sim);
    ctx->model_frozen = 1;
}

} // namespace

void pipe_phase_0500(cycle_ctx *ctx) {
    ctx->port_write_pend = 0;
    pipe_apply_edits(ctx);
    pipe_advance_stamp(ctx);
    sim_control *sim = cur_dev_state->sim;
    if (pipe_stop_state(ctx) && sim) {
        if (sim->stop == 0) {
            // irqa's request from a fall sampled as the stop completes is
            // the one that wakes it: the groups' reset must not drop it (the
            // core would leave the stop with irqa low and never enter it).
            const uint32_t wake = ctx->pin_levels & 1 ? 0 : ctx->irq_pend_a & 0x100;
            sim->stop = 1;
            dev_reset_groups(0, -1);
            ctx->irq_pend_a |= wake;
            step_completed(ctx);
        }
        if (ctx->pin_levels & 1) { // irqa high: stay stopped
            freeze(ctx);
            return;
        }
        sim->stop = 0;
    }
    if (ctx->sig.wait_state) {
        uint32_t latched = 0, level = 0;
        if (pipe_arbitrate_irq(ctx, &latched, &level) == 0) {
            mark_boundary();
            pipe_sample_mode_pins(ctx, sim);
            step_completed(ctx);
            ctx->model_frozen = 1;
            return;
        }
    }
    ctx->half_mask = 3;
    // The port's halt input follows omr in every cycle, held or not: a halt
    // that holds the pipeline ends when omr bit 4 is cleared.
    ctx->sig.port.omr_b4 = (ctx->regs[reg_omr] >> 4) & 1;
    if (ctx->roll_state == 0 || ctx->roll_state == 1 || (ctx->roll_state == 4 && pipe_edit_drain_running()))
        eval_first_half(ctx);
    pipe_bus_write(ctx, pin_group_data);
}

void pipe_phase_0900(cycle_ctx *ctx) {
    pipe_bus_read(ctx, pin_group_data, pin_group_ctrl);
}

void pipe_phase_1100(cycle_ctx *ctx) {
    eval_first_half(ctx);
    ctx->sig.done_latch_b = ctx->sig.done_latch_a;
    pipe_compute_stall(ctx);
    pipe_bus_write(ctx, pin_group_data);
}

void pipe_phase_2100(cycle_ctx *ctx) {
    pipe_bus_read(ctx, pin_group_data, pin_group_ctrl);
    pipe_count_instruction(ctx);
    pipe_report_stall(ctx);
}

void pipe_phase_4200(cycle_ctx *ctx) {
    ctx->seq_word_saved = ctx->seq_word;
    ctx->half_mask = 12;
    // The read-inhibit matches are the reads of this half's: the first half
    // before it drove them on mrdinh (word 8) for the model's data half.
    ctx->sig.dp.t_mrd_match_a = ctx->sig.dp.t_mrd_match_b = 0;
    pipe_clear_requests(ctx);
    eval_second_half(ctx);
    pipe_bus_write(ctx, pin_group_data);
}

void pipe_phase_8200(cycle_ctx *ctx) {
    pipe_bus_read(ctx, pin_group_data, pin_group_ctrl);
}

void pipe_phase_10200(cycle_ctx *ctx) {
    ctx->seq_word = ctx->seq_word_saved; // both passes start from one value
    eval_second_half(ctx);
    pipe_stack_extension_moves(ctx);
    pipe_bus_write(ctx, pin_group_data);
}

void pipe_set_stage_evals(const pipe_stage_evals *e) {
    evals = e ? e : &stage_evals;
}

void pipe_update_hold(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    s.mcdis0 = s.hold_req_a || s.hold_req_b || s.hold_req_dalu;
    s.mcdis1_carry = s.mcdis1 && !s.mcdis0_seen;
}

void pipe_phase_120200(cycle_ctx *ctx) {
    dev_state *st = cur_dev_state;
    if (ctx->sig.pc_load_en && ctx->sig.pc_load) {
        st->pc = ctx->lat.report_pc & 0xffff;
        ctx->regs[reg_pc] = ctx->lat.report_pc & 0xffff;
        mark_boundary();
    }
    if (ctx->sig.insn_done && ctx->roll_state == 0) lockstep_step(ctx);
    pipe_update_hold(ctx);
    pipe_bus_read(ctx, pin_group_data, pin_group_ctrl);
    if (ctx->roll_state == 0 && ctx->refill_state == 0) pipe_sample_mode_pins(ctx, st->sim);
    pipe_end_cycle(ctx);
    ctx->sig.insn_done = 0;
}
