// The system stack's push and pop terms (see pipe_stack.h).
#include "pipeline/pipe_stack.h"

#include "core/core_reg.h"
#include "core/status_layout.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_dp.h"
#include "kernel/mem_space.h"
#include "pipeline/pipe_ext_wait.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_regcode.h"

#include <algorithm>

pipe_stack_op pipe_stack_operation(const cycle_ctx *ctx) {
    const cycle_dp_signals &d = ctx->sig.dp;
    // Most cycles move nothing through the stack: every test below needs
    // a bit of the one port word or the other.
    if (!(d.stk_push_port | d.stk_pop_port)) return pipe_stack_none;
    // A read of ssh that pops in the cycle of a call's push came first in
    // the program (the call's own operand, as jsclr and jsset read it, or
    // a move ahead of the call).
    if (d.stk_push_port & pipe_stack_by_flow)
        return (d.stk_pop_port & pipe_stack_by_port) && !d.stk_pop_two ? pipe_stack_pop_push : pipe_stack_push;
    if (d.stk_pop_port & pipe_stack_by_flow) return pipe_stack_pop;
    const bool push = d.stk_push_port & pipe_stack_by_port, pop = d.stk_pop_port & pipe_stack_by_port;
    if (d.stk_pop_two && push) return pipe_stack_push_pop2;
    if (pop && push) return pipe_stack_push_pop;
    if (pop) return pipe_stack_pop;
    if (push) return pipe_stack_push_high;
    if ((d.stk_push_port | d.stk_pop_port) & pipe_stack_by_loop) return pipe_stack_loop;
    return pipe_stack_none;
}

namespace {

// A call's push owed to a move into ssh ahead (call_push_owed): the flag,
// the conditional call's flag, and the return address in the low bits.
constexpr uint32_t call_owed_bit = 0x80000000u, call_owed_cond = 0x40000000u;

// The step of sp that a move through ssh in the cycle makes (an
// instruction ahead): the loop's entries lie beyond it.  A conditional
// call at the loop's last word whose condition failed takes its push back
// in the cycle its successor ends the loop: the loop's entries lie under
// that entry.  (A call's push or a return's pop in the cycle of a loop's
// move is a jump as the loop's last word, not ordered here.)
uint32_t port_step(const cycle_ctx *ctx) {
    const cycle_dp_signals &d = ctx->sig.dp;
    if (d.stk_pop_port & pipe_stack_call_undo) return uint32_t(-1);
    if ((d.stk_push_port | d.stk_pop_port) & pipe_stack_by_flow) return 0;
    switch (pipe_stack_operation(ctx)) {
    case pipe_stack_push:
    case pipe_stack_push_high: return 1;
    case pipe_stack_pop:
    case pipe_stack_push_pop2: return uint32_t(-1);
    default: return 0;
    }
}

// The loop's move of two entries: sp and sc.  With the extension off sp
// keeps six bits, an entry at a time, and SE and UF once set stay set.
void loop_move(cycle_ctx *ctx, uint32_t step) {
    const uint32_t *r = dp_regs(ctx);
    uint32_t sp = (r[reg_sp] + step) & 0xffffff;
    if (!(r[reg_omr] & 0x100000)) {
        const uint32_t one = step & 0x800000 ? 0xffffffu : 1u;
        sp = r[reg_sp];
        for (int k = 0; k < 2; k++)
            sp = ((sp + one) & 0x3f) | (sp & 0x30);
    }
    core_write_reg(reg_sp, sp);
    core_write_reg(reg_sc, (r[reg_sc] + step) & 0x1f);
}

} // namespace

void pipe_stack_loop_push(cycle_ctx *ctx, uint32_t la, uint32_t lc, uint32_t start, uint32_t sr) {
    uint32_t *ssh = dp_ssh_stack(ctx), *ssl = dp_ssl_stack(ctx);
    const uint32_t sp = dp_regs(ctx)[reg_sp] + port_step(ctx);
    ssh[(sp + 1) & 15] = la & 0xffff;
    ssl[(sp + 1) & 15] = lc & 0xffff;
    ssh[(sp + 2) & 15] = start & 0xffff;
    ssl[(sp + 2) & 15] = sr & 0xffff;
    loop_move(ctx, 2);
    ctx->sig.dp.stk_push_port |= pipe_stack_by_loop;
}

uint32_t pipe_stack_loop_lc_now(cycle_ctx *ctx) {
    const uint32_t sp = dp_regs(ctx)[reg_sp] + port_step(ctx);
    return dp_ssl_stack(ctx)[(sp - 1) & 15] & 0xffff;
}

pipe_stack_loop_words pipe_stack_loop_pop(cycle_ctx *ctx) {
    const uint32_t *ssh = dp_ssh_stack(ctx), *ssl = dp_ssl_stack(ctx);
    const uint32_t sp = dp_regs(ctx)[reg_sp] + port_step(ctx);
    pipe_stack_loop_words w{.sr = ssl[sp & 15], .lc = ssl[(sp - 1) & 15], .la = ssh[(sp - 1) & 15]};
    // With the extension on, a pop of ssh in this cycle may leave the
    // loop's entries below the on-chip bottom, still in memory (the
    // cycle's fill brings them back only after): the words come from
    // there, the m-th entry out at ep - 2m - 2 (ssl) and ep - 2m - 1 (ssh).
    const uint32_t *r = dp_regs(ctx);
    if (r[reg_omr] & 0x100000) {
        const uint32_t sc_word = (r[reg_sc] + port_step(ctx)) & 0x1f;
        const int32_t sc = sc_word >= 16 ? int32_t(sc_word) - 32 : int32_t(sc_word);
        const int32_t space = (r[reg_omr] & 0x10000) ? space_y : space_x;
        for (int32_t o = 0; o < 2; o++) {
            if (o < sc || o >= int32_t(int16_t(sp))) continue; // on chip, or no entry
            const uint32_t at = r[reg_ep] - 2 * uint32_t(o - sc) - 2;
            uint32_t low = 0, high = 0;
            pipe_read_memory(ctx, space, at & 0xffff, &low);
            pipe_read_memory(ctx, space, (at + 1) & 0xffff, &high);
            if (o == 0) {
                w.sr = low;
            } else {
                w.lc = low;
                w.la = high;
            }
        }
    }
    loop_move(ctx, uint32_t(-2));
    ctx->sig.dp.stk_pop_port |= pipe_stack_by_loop;
    return w;
}

void pipe_stack_first_terms(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    const uint32_t *r = dp_regs(ctx);
    // sp and sc are sampled in every first half; the stack index follows
    // sp, so the read port reads the top entry.
    d.t_sp_sample_en = 1;
    d.t_sc_en = 1;
    d.t_sp_load = 1;
    // The cycle after a call's push writes the status word of the entry
    // (below); the cycle after that clears its terms.
    // It follows the entry while the stack stays where the push left it.
    const uint8_t was = d.stk_push_port, was_pop = d.stk_pop_port;
    // A pop of ssh made with a push of the move ahead (the pop's read
    // came before that push landed): the move right behind the push lands
    // now, ahead of the pop in the program.
    const bool after_push_pop = (was & pipe_stack_by_port) && (was_pop & pipe_stack_by_port) && !d.stk_pop_two;
    const bool moved = (was & (pipe_stack_by_port | pipe_stack_by_loop)) ||
                       (d.stk_pop_port & (pipe_stack_by_port | pipe_stack_by_flow | pipe_stack_by_loop));
    // A call's push whose second half was held did not land: the step
    // runs again (a bit-test call waiting for a data-ALU result), and the
    // status word follows the push it makes then.
    const bool pushed = (was & pipe_stack_by_flow) && !ctx->sig.flow.b_held;
    const uint8_t status_due = pushed                                     ? pipe_stack_status_due
                               : (was & pipe_stack_status_due) && !moved ? pipe_stack_status_due2
                                                                         : 0;
    if (was & pipe_stack_status_due2) d.t_stack_data = d.t_ssl_image = 0;
    const uint8_t wr = pipe_port_reg_number(ctx->lat.flow.wr_code, ctx->sig.flow.wr_code_valid);
    // A write of ssh through the port pushes; a read of ssh pops (the read
    // takes the top entry first).  ssl moves neither.
    d.stk_push_port = wr == reg_ssh;
    const bool read = d.rd_reg == reg_ssh;
    // The move one cycle from its write (code stage 3 of port 1) is a move
    // into ssh: a pop read now waits for its push.
    const bool push_ahead = pipe_port_reg_number(ctx->lat.flow.rcode_1_3, true) == reg_ssh;
    d.stk_pop_defer = read && push_ahead;
    const bool read_pops = read && !d.stk_pop_defer;
    d.stk_pop_port = read_pops || d.stk_pop_owed;
    d.stk_pop_two = read_pops && d.stk_pop_owed;
    d.stk_pop_read = read_pops;
    d.stk_ssl_rw = wr == reg_ssl && d.rd_reg == reg_ssl;
    d.ss_index_s = uint8_t(r[reg_sp] & 15);
    d.t_pop = 0;
    const bool mask_was_due = ctx->irq_vec_entry & irq_entry_mask_due;
    pipe_stack_flow_terms(ctx);
    // A call taken back writes no status word into its entry.
    if (d.stk_pop_port & pipe_stack_call_undo)
        d.t_stack_data = d.t_ssl_image = 0;
    else
        d.stk_push_port |= status_due;
    // A long interrupt's status, once the pushed entry holds the status
    // word of the instruction before (the rewrites of the two cycles after
    // the push are done): its level as the mask; scaling, the loop flag
    // and the sixteen-bit and double-precision modes cleared.  Never in
    // the cycle of the handler's own push: the rewrites running out then
    // are those of a call just before the vector.  A later call's push (the
    // handler's first word a call) takes the mask with it: the status word
    // it pushes is the handler's.
    const bool own_push = (d.stk_push_port & pipe_stack_by_flow) && !mask_was_due;
    if ((ctx->irq_vec_entry & irq_entry_mask_due) && !status_due && !own_push &&
        !(ctx->call_push_owed & call_owed_bit) && (was & (pipe_stack_status_due | pipe_stack_status_due2))) {
        ctx->irq_vec_entry &= ~irq_entry_mask_due;
        uint32_t sr = core_sr_from_csim(r[reg_sr]);
        sr &= ~(0x300u | 0x1c00u | 0x4000u | 0x8000u);
        sr |= ((ctx->irq_vec_entry >> irq_entry_level_shift) & 3) << 8;
        core_write_reg(reg_sr, core_sr_to_csim(sr));
    }
    if (after_push_pop) d.stk_pop_port |= pipe_stack_after_push_pop;
    if (was_pop & pipe_stack_by_flow_sr) d.stk_pop_port |= pipe_stack_sr_due;
    if (was_pop & pipe_stack_sr_due) d.stk_pop_port |= pipe_stack_sr_due2;
    d.t_push = (d.stk_push_port & (pipe_stack_by_port | pipe_stack_by_flow)) != 0;
}

namespace {

// A move into sp that the write port makes in this cycle came first in the
// program: a move out of ssh or ssl right behind it reads in the same
// cycle, at the top the old sp named.  Its word is the entry at the moved
// top (the data bus takes it after the write, as for a read of the
// register the port writes), and a pop steps sp from the moved value.
// A moved sp without the error bit (the extension off) ends the error the
// stack error's edge remembers, though no first half sees the bit clear
// when a stack operation of the same cycle sets it again: that sets it in
// anew.
void moved_sp_first(cycle_ctx *ctx, bool steps) {
    cycle_dp_signals &d = ctx->sig.dp;
    if (d.wr_reg != reg_sp) return;
    cycle_dp_latches &w = ctx->lat.dp;
    const uint32_t omr = dp_regs(ctx)[reg_omr];
    const uint32_t sp = (omr & 0x100000) ? w.wr_value & 0xffffff : w.wr_value & 0x3f;
    if (!(omr & 0x100000) && !(sp & 0x10)) d.stack_err_seen = 0;
    const bool ss_read = d.rd_reg == reg_ssh || d.rd_reg == reg_ssl || d.rd_reg == 74 || d.rd_reg == 75;
    if (!ss_read) return;
    w.ssh_read = dp_ssh_stack(ctx)[sp & 15];
    w.ssl_read = dp_ssl_stack(ctx)[sp & 15];
    d.rd_after_write = d.rd_reg;
    if (steps) w.sp_sample = sp;
}

} // namespace

void pipe_stack_second_terms(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    const pipe_stack_op op = pipe_stack_operation(ctx);
    const bool push = op == pipe_stack_push || op == pipe_stack_push_high;
    const bool pop = op == pipe_stack_pop || op == pipe_stack_push_pop2;
    // The pop that waited is made now; one read now may wait for the next.
    d.stk_pop_owed = d.stk_pop_defer;
    // sp_next = sp_sample + 1 (keep, carry) or - 1 (no keep, carry); sc
    // likewise; both written in full when they move.  A push and a pop in
    // one cycle leave them as they are.
    // Keep is raised only by a push: the stack extension's busy term reads
    // it, and a cycle that moves nothing must not look like a push at the
    // bottom of the on-chip stack (sp is not written then either way).
    d.t_sp_keep = push || (op == pipe_stack_loop && (d.stk_push_port & pipe_stack_by_loop));
    d.t_sp_inc = push || pop;
    d.t_sp_wr_lo = d.t_sp_wr_mid = d.t_sp_wr_hi = push || pop;
    d.t_sc_keep = !pop;
    d.t_sc_inc = push || pop;
    d.t_sc_wr = push || pop;
    // The entry written is the one above the top (the carry of the index);
    // a pop and then a push write the top entry (below), as no push.
    d.t_push = push || op == pipe_stack_push_pop || op == pipe_stack_push_pop2;
    // The index the second half leaves for the next read: the new top.
    d.t_ss_step = push ? 1 : pop ? 15 : 0;
    moved_sp_first(ctx, push || pop);
}

void pipe_stack_second_after(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    const pipe_stack_op op = pipe_stack_operation(ctx);
    pipe_stack_flow_data(ctx);
    // A move of an instruction ahead that lands in the cycle of a loop's
    // move came first: the stack arithmetic stepped sp and sc from the
    // samples taken before the loop's move, which comes on top of it.
    if (op != pipe_stack_loop && d.t_sp_wr_lo) {
        const uint32_t step = ((d.stk_push_port & pipe_stack_by_loop) ? 2 : 0) -
                              ((d.stk_pop_port & pipe_stack_by_loop) ? 2u : 0u);
        if (step) loop_move(ctx, step);
    }
    // A pop and then the call's push: the call's entry in place of the one
    // popped, both words.  From the empty stack the pop underflows: with
    // the extension off SE and UF are set and stay set; with it on EUN is
    // (sp, back at 0 after the push, never shows the pop's step).
    if (op == pipe_stack_pop_push) {
        const uint32_t top = ctx->lat.dp.sp_sample & 15;
        d.ssh_widx = d.ssl_widx = int8_t(top);
        const uint32_t sp = dp_regs(ctx)[reg_sp], omr = dp_regs(ctx)[reg_omr];
        if (!top && !(omr & 0x100000) && (~sp & 0x30)) core_write_reg(reg_sp, sp | 0x30);
        if (!ctx->lat.dp.sp_sample && (omr & 0x100000) && !(omr & 0x20000)) core_write_reg(reg_omr, omr | 0x20000);
    }
    // A move into ssh writes the high word of the new entry alone.
    const bool pushes = op == pipe_stack_push_high || op == pipe_stack_push_pop || op == pipe_stack_push_pop2;
    if (pushes && d.wr_reg != reg_ssl) d.ssl_widx = -1;
    // A write of ssl right behind a push whose entry a later pop took
    // already: it writes that entry (one above the sampled top), as it
    // came before the pop (and before a pop of the cycle, too).
    const bool ssl_write = d.wr_reg == reg_ssl || d.wr_reg == 75;
    const bool alone = op == pipe_stack_none || op == pipe_stack_pop;
    if (ssl_write && alone && (d.stk_pop_port & pipe_stack_after_push_pop))
        d.ssl_widx = int8_t((ctx->lat.dp.sp_sample + 1) & 15);
    // A read of ssh or ssl that meets the write of the same register (the
    // pop that meets the push) takes the word written: the read port
    // offers it after the write.  (A pop that waited for the push read in
    // the cycle before.)
    if (op == pipe_stack_push_pop && d.stk_pop_read) ctx->lat.dp.ssh_read = ctx->lat.dp.wr_value;
    if (d.stk_ssl_rw) ctx->lat.dp.ssl_read = ctx->lat.dp.wr_value;
}

namespace {

// A move into ssh of an instruction ahead that is still on its way to the
// write port: its write lands in this cycle or in one of the two after.
// A move into sp likewise: the call's entry goes above the moved top.
bool port_push_ahead(const cycle_ctx *ctx, uint8_t wr) {
    const cycle_flow_signals &f = ctx->sig.flow;
    const cycle_flow_latches &l = ctx->lat.flow;
    const bool sp_ahead = (f.rc1_ctl_3 && pipe_reg_code_table[l.rcode_1_3 & 0x3f] == reg_sp) ||
                          (f.rc1_ctl_2 && pipe_reg_code_table[l.rcode_1_2 & 0x3f] == reg_sp);
    return wr == reg_ssh || wr == reg_sp || sp_ahead || pipe_ssh_moves_on_port1(ctx) != 0;
}

// Where a call's entry goes from the top: one above it, or the top itself
// when a read of ssh pops in the cycle of the push (the pop came first).
// A conditional call keeps that entry's words to write back if its
// condition fails.
uint32_t call_entry_step(const cycle_ctx *ctx) {
    const cycle_dp_signals &d = ctx->sig.dp;
    return (d.stk_pop_port & pipe_stack_by_port) && !d.stk_pop_two ? 0 : 1;
}

// A conditional call keeps the words of the entry its push overwrites.
void keep_undo_words(cycle_ctx *ctx) {
    const uint32_t k = (dp_regs(ctx)[reg_sp] + call_entry_step(ctx)) & 15;
    ctx->lat.dp.ssh_undo = dp_ssh_stack(ctx)[k];
    ctx->ssl_undo = dp_ssl_stack(ctx)[k];
}

} // namespace

bool pipe_stack_call_step(const cycle_ctx *ctx) {
    return cw_m(ctx, cw3("jump")) && cw_m(ctx, cw3("call_push"));
}

// A fixed row sets "ret_pop" in every first step of the leaf of rts and
// rti, so the bit counts only in a jump step that is not a call.
bool pipe_stack_return_step(const cycle_ctx *ctx) {
    return cw_m(ctx, cw3("jump")) && cw_m(ctx, cw3("ret_pop")) && !cw_m(ctx, cw3("call_push"));
}

void pipe_stack_flow_terms(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    const uint8_t wr = pipe_port_reg_number(ctx->lat.flow.wr_code, ctx->sig.flow.wr_code_valid);
    const bool undo = (ctx->sig.flow.cond_fail && ctx->sig.flow.cond_call_due) || ctx->sig.flow.cond_call_due == 2;
    // A call's push owed to a move into ssh ahead: made in the first cycle
    // after that move's push landed, so the call's entry lies above it.  A
    // conditional call whose condition failed meanwhile pushes nothing (and
    // takes nothing back).
    bool undone = false;
    if ((ctx->call_push_owed & call_owed_bit) && undo) {
        ctx->call_push_owed = 0;
        undone = true;
    } else if ((ctx->call_push_owed & call_owed_bit) && !port_push_ahead(ctx, wr)) {
        ctx->lat.dp.ssh_bus = ctx->call_push_owed & 0xffff;
        if (ctx->call_push_owed & call_owed_cond) keep_undo_words(ctx);
        ctx->call_push_owed = 0;
        d.stk_push_port |= pipe_stack_by_flow;
    }
    if (pipe_stack_call_step(ctx)) {
        // The return address: the word after the call.  When the call's
        // step is its last, decode has just taken the word after the call
        // (dec_pc is its address), else the call is still in decode; a
        // step whose unit-1 word takes the extension word has that word
        // enter decode in its place, a word of the call too.
        const cycle_flow_signals &f = ctx->sig.flow;
        const bool entered = f.dec_advance || f.dec_from_ibuf;
        const bool ext = cw_m(ctx, cw2("word1_load")) || cw_m(ctx, cw2("addr_next"));
        ctx->lat.dp.ssh_bus = (ctx->lat.flow.dec_pc + (entered ? 0 : 1) + (ext ? 1 : 0)) & 0xffff;
        d.stk_push_port |= pipe_stack_by_flow;
        // A call at an interrupt's vector makes it a long interrupt: the
        // return address is where the interrupt came in, and sr takes the
        // interrupt's level as its mask once pushed.
        const uint32_t entry = ctx->irq_vec_entry;
        const uint32_t vec = entry & 0xffff, ret = ctx->lat.dp.ssh_bus;
        // (While the interrupted instruction's own return is still to
        // settle, the call pushing is the program's own, one the interrupt
        // came behind, and no call at the vector.)
        if ((entry & irq_entry_call_due) && (entry & irq_entry_step_due) && (ctx->irq_ret_pending & 3) == 0 &&
            pipe_bit_test_call_word(ctx->lat.dec.dec_check_word)) {
            // A bit-test call as the vector's first word leaves the
            // interrupt a fast one: it pushes the word after itself with
            // sr, as a call does, and the two words at the vector end with
            // it, so its jump goes back where the interrupt came in (its
            // condition decides only the push).
            ctx->lat.dp.ssh_bus = (vec + 2) & 0xffff;
            ctx->irq_vec_entry = (entry & ~irq_entry_call_due) | irq_entry_cut_due;
            ctx->irq_ret_pending = 0;
        } else if ((entry & irq_entry_call_due) && (ret == ((vec + 1) & 0xffff) || ret == ((vec + 2) & 0xffff))) {
            ctx->lat.dp.ssh_bus = ctx->irq_ret_pc;
            ctx->irq_vec_entry &= ~irq_entry_call_due;
            ctx->irq_ret_pending = 0;
            ctx->irq_vec_entry |= irq_entry_mask_due;
        }
        const bool cond = cw_m(ctx, cw3("cond_jump"));
        if (port_push_ahead(ctx, wr)) {
            // A move into ssh just ahead has not pushed yet: the call's
            // push waits for it (the program pushed that word first).
            ctx->call_push_owed = call_owed_bit | (cond ? call_owed_cond : 0) | (ctx->lat.dp.ssh_bus & 0xffff);
            d.stk_push_port &= uint8_t(~pipe_stack_by_flow);
        } else if (cond) {
            keep_undo_words(ctx);
        }
    }
    if (undo && !undone) d.stk_pop_port |= pipe_stack_by_flow | pipe_stack_call_undo;
    if (pipe_stack_return_step(ctx))
        d.stk_pop_port = pipe_stack_by_flow | (cw_m(ctx, cw2("ret_sr")) ? pipe_stack_by_flow_sr : 0);
}

uint32_t pipe_stack_return_target(cycle_ctx *ctx) {
    return dp_ssh_stack(ctx)[dp_regs(ctx)[reg_sp] & 15] & 0xffff;
}

void pipe_stack_flow_data(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    if (d.stk_push_port & pipe_stack_by_flow) {
        w.ssh_wdata = w.ssh_bus;
        w.ssl_wdata = core_sr_from_csim(dp_regs(ctx)[reg_sr]);
    }

    // The flags of the instruction before the call reach sr in the settle
    // loop of the second cycle after the push: in the two cycles after it
    // the settle loop writes the entry's status word again from the sr it
    // settles (the ssl-image and stack-data terms), so the entry holds
    // those flags.
    if (d.stk_push_port & (pipe_stack_status_due | pipe_stack_status_due2)) {
        d.t_stack_data = d.t_ssl_image = 1;
        d.ssl_widx = int8_t(w.sp_sample & 15);
    }
    if (d.stk_pop_port & pipe_stack_call_undo) {
        d.ssh_widx = d.ssl_widx = int8_t(w.sp_sample & 15);
        w.ssh_wdata = w.ssh_undo;
        w.ssl_wdata = ctx->ssl_undo;
    }
    if (d.stk_pop_port & pipe_stack_by_flow_sr)
        core_write_reg(reg_sr, core_sr_to_csim(dp_ssl_stack(ctx)[w.sp_sample & 15]) | 0x22000);
}

void pipe_stack_second_late(cycle_ctx *ctx) {
    const cycle_dp_signals &d = ctx->sig.dp;
    // In the two cycles after a call's push the entry takes the settled
    // sr; an operation's carry reaches sr after the settle loop, so the
    // entry takes it here (else a cmp just before the call would leave
    // the old carry for rti to bring back).
    if ((d.stk_push_port & (pipe_stack_status_due | pipe_stack_status_due2)) && d.t_stack_data &&
        d.ssl_widx != -1) {
        uint32_t *ssl = dp_ssl_stack(ctx);
        const uint32_t k = uint32_t(d.ssl_widx) & 15;
        const uint32_t v = core_sr_from_csim(dp_regs(ctx)[reg_sr]);
        if (ssl[k] != v) {
            ssl[k] = v;
            if (k == (dp_regs(ctx)[reg_sp] & 15)) core_reg_written(reg_ssl);
        }
    }
    if (!(d.stk_pop_port & (pipe_stack_by_flow_sr | pipe_stack_sr_due | pipe_stack_sr_due2))) return;
    // The entry rti popped: one above the top while nothing moved since.
    const uint32_t k = (dp_regs(ctx)[reg_sp] + 1) & 15;
    const uint32_t v = core_sr_to_csim(dp_ssl_stack(ctx)[k]) | 0x22000;
    if (dp_regs(ctx)[reg_sr] != v) core_write_reg(reg_sr, v);
}

uint8_t pipe_stack_ext_limit(const cycle_ctx *ctx) {
    return (ctx->ext_owed & ext_owed_out) != 0;
}

uint8_t pipe_stack_ext_term(const cycle_ctx *ctx) {
    return !(ctx->ext_owed & ext_owed_out) && (ctx->ext_owed & ext_owed_in);
}

bool pipe_stack_ext_step(const cycle_ctx *ctx) {
    return cw_m(ctx, cw2("ep_addr"));
}

namespace {

// A step of a transfer sequence that the merge took in this cycle: the
// pair of a spill with stack_hold (its second word), or the first step of
// a fill, accounts for one entry.
void ext_sequence_step(cycle_ctx *ctx) {
    if (ctx->sig.mcdis1 || ctx->sig.flow.b_held || !cw_m(ctx, cw3("stack_hold"))) return;
    if (cw_m(ctx, cw3("b_seq1")) && (ctx->ext_owed & ext_owed_out))
        ctx->ext_owed -= 1;
    else if (cw_m(ctx, cw3("b_seq6")) && (ctx->ext_owed & ext_owed_in))
        ctx->ext_owed -= 0x100;
}

// Entries moved in this cycle, owed to the decode-B sequences.
void ext_sequence_owe(cycle_ctx *ctx, uint32_t out, uint32_t in) {
    const uint32_t o = std::min<uint32_t>((ctx->ext_owed & ext_owed_out) + out, ext_owed_out);
    const uint32_t i = std::min<uint32_t>(((ctx->ext_owed & ext_owed_in) >> 8) + in, 0xff);
    ctx->ext_owed = o | i << 8;
}

} // namespace

void pipe_stack_extension_moves(cycle_ctx *ctx) {
    ext_sequence_step(ctx);
    uint32_t *r = dp_regs(ctx);
    const uint32_t omr = r[reg_omr];
    if (!(omr & 0x100000)) return;
    const cycle_dp_signals &d = ctx->sig.dp;
    const bool popped = d.stk_pop_port & (pipe_stack_by_port | pipe_stack_by_flow | pipe_stack_by_loop);
    uint32_t sc = r[reg_sc] & 0x1f;
    const uint32_t sp = r[reg_sp];
    // A push moves entries out: one past fourteen, two for a loop's push
    // at fourteen (sc wraps to 31 below the bottom).  A push made in the
    // cycle of a pop (the pop of the move behind it) came first: the
    // stack held one entry more in between.
    // A conditional call's push waits for its condition, which settles
    // two cycles on: taken back, it moved nothing (the on-chip stack has
    // room for a fifteenth entry meanwhile); kept, the oldest entry goes
    // out then.
    const cycle_flow_signals &f = ctx->sig.flow;
    const bool settled = !f.cond_call_pend && !f.cond_call_due;
    const uint32_t peak = settled && d.t_push ? (uint32_t(d.sc_cur) + 1) & 0x1f : 0;
    uint32_t spill = settled && (sc == 15 || sc == 16) ? sc - 14 : 0;
    if (peak == 15 && !spill) spill = 1;
    // Pops of a loop's end in the cycle of a pop of ssh can take sc below
    // 0 (31, 30); sp of the empty stack is $ffff.
    const int32_t sc_signed = sc >= 16 ? int32_t(sc) - 32 : int32_t(sc), sp_signed = int16_t(sp);
    const bool fill = popped && sc_signed < 2 && sc_signed < sp_signed;
    // A pop from the empty stack (sp wraps to $ffff, a loop's two pops
    // from one entry to $fffe): EUN, which stays set.
    const bool under = popped && ((sp + 2) & 0xffff) < 2;
    if (under && !(r[reg_omr] & 0x20000)) core_write_reg(reg_omr, r[reg_omr] | 0x20000);
    // A push that finds sp at sz: EOV, which stays set (a loop's two
    // pushes, either of them).
    const uint32_t sz = r[reg_sz] & 0xffff;
    const bool loop_push = d.stk_push_port & pipe_stack_by_loop;
    const bool over = (d.t_push && (ctx->lat.dp.sp_sample & 0xffff) == sz) ||
                      (loop_push && (((sp - sz) & 0xffff) == 1 || ((sp - sz) & 0xffff) == 2));
    if (over && !(r[reg_omr] & 0x40000)) core_write_reg(reg_omr, r[reg_omr] | 0x40000);
    if (!spill && !fill) return;
    uint32_t *ssh = dp_ssh_stack(ctx), *ssl = dp_ssl_stack(ctx);
    const int32_t space = (omr & 0x10000) ? space_y : space_x;
    uint32_t ep = r[reg_ep];
    uint32_t filled = 0;
    ext_sequence_owe(ctx, spill, 0);
    // In external memory each word waits its own count.
    pipe_ext_wait_each_word(true);
    for (; spill; spill--, sc--) {
        const uint32_t k = (sp - sc + 1) & 15;
        pipe_write_memory(ctx, space, ep & 0xffff, &ssl[k]);
        pipe_write_memory(ctx, space, (ep + 1) & 0xffff, &ssh[k]);
        ep += 2;
    }
    for (int32_t n = sc_signed; fill && n < 2 && n < sp_signed; n++, sc++) {
        const uint32_t k = uint32_t(sp_signed - n) & 15;
        uint32_t word = 0;
        pipe_read_memory(ctx, space, (ep - 1) & 0xffff, &word);
        ssh[k] = word;
        word = 0;
        pipe_read_memory(ctx, space, (ep - 2) & 0xffff, &word);
        ssl[k] = word;
        ep -= 2;
        filled++;
    }
    pipe_ext_wait_each_word(false);
    ext_sequence_owe(ctx, 0, filled);
    core_write_reg(reg_sc, sc & 0x1f);
    core_write_reg(reg_ep, ep & 0xffff);
    if (!(r[reg_omr] & 0x80000)) core_write_reg(reg_omr, r[reg_omr] | 0x80000);
}
