// The hardware-loop terms of the pipeline (see pipe_loop.h).
#include "pipeline/pipe_loop.h"

#include "core/core_reg.h"
#include "core/core_regs.h"
#include "core/insn_decode.h"
#include "core/status_layout.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_cond.h"
#include "pipeline/pipe_decode.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_mem_impl.h"
#include "pipeline/pipe_regcode.h"
#include "pipeline/pipe_stack.h"
#include <iterator>

uint32_t pipe_rep_count(cycle_ctx *ctx, uint32_t word) {
    // rep #xxx: bits 8-15 low, bits 0-3 high (bit 7 set: the immediate form)
    if (word & 0x80) return ((word >> 8) & 0xff) | ((word & 0xf) << 8);
    // A count from X or Y memory (bits 15-14 not both set): the word the
    // first step's read brought down (lc keeps 16 bits).
    if ((word & 0xc000) != 0xc000) {
        const uint32_t v = ctx->loop_count_word;
        ctx->loop_count_word = 0;
        return v & 0xffff;
    }
    uint32_t reg = pipe_reg_code_table[(word >> 8) & 0x3f];
    // A whole accumulator gives its middle word (not limited).
    if (reg == pipe_acc_a) reg = reg_a1;
    if (reg == pipe_acc_b) reg = reg_b1;
    if (!reg) return 0;
    const uint32_t v = pipe_read_port_value(ctx, reg) & 0xffffff;
    // A data-ALU word is held at bits 8-23 while the data are 16 bits
    // wide (sr bit 17); it reaches lc at bits 0-15, as the data ALU's
    // source path hands it out.
    const bool dalu = (reg >= reg_x0 && reg <= reg_y1) || reg == reg_a0 || reg == reg_a1 ||
                      reg == reg_b0 || reg == reg_b1;
    const bool data16 = (dp_regs(ctx)[reg_sr] >> 17) & 1;
    return dalu && data16 ? (v >> 8) & 0xffff : v;
}

namespace {
// rep_armed by a restart: the word at the restart's pc repeats.
constexpr uint8_t rep_armed_at_pc = 2, rep_armed_at_la = 3;

// The fetch has asked for the word at `at`: when that is la of the
// innermost loop the fetch is in, the next address is the loop's start
// while turns are left (true, *target), and the turn is counted.
bool fetch_turn_at(cycle_ctx *ctx, uint32_t at, uint32_t *target);

// A count of 0 (rep's or do's loading step): the words behind the
// instruction up to `to` are skipped.  The fetch is idle through the
// loading steps with the word after the instruction on pdb; it reads the
// word at `to` onto pdb in its place and goes on from there (back to a
// loop's start when `to` is that loop's la), so that decode takes that
// word next, in the cycle it would have taken the skipped one.  A word
// kept on pdb behind a conditional jump that fell through (the word after
// the instruction, cond_kept) is one of the skipped: it is dropped.
void skip_to(cycle_ctx *ctx, uint32_t to) {
    cycle_latches &w = ctx->lat;
    ctx->sig.flow.cond_kept = 0;
    to &= 0xffff;
    w.fetch_pc = to;
    uint32_t start = 0;
    w.fetch_next_pc = fetch_turn_at(ctx, to, &start) ? start : (to + 1) & 0xffff;
    pipe_fetch_memory(ctx, to, &w.dec.pdb);
}
} // namespace

namespace {
bool one_word_loop_left(cycle_ctx *ctx);
void prev_ends_none(cycle_flow_signals &f, uint32_t la);

// The word repeating is a forever loop's only word: it runs again however
// lc counts (lc still counts down each turn).
bool forever_word(const cycle_ctx *ctx) {
    const cycle_flow_signals &f = ctx->sig.flow;
    if (!f.loop_depth || size_t(f.loop_depth) > std::size(f.loop_recs) || f.loop_fetch_depth >= f.loop_depth)
        return false;
    const cycle_flow_signals::loop_rec &t = f.loop_recs[f.loop_depth - 1];
    return t.forever && t.start == t.la && !t.ext_at_la;
}
} // namespace

void pipe_loop_take(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    // The repeated instruction ends (and is not held): it runs again while
    // lc is above 1.
    // After a held second half the first half redoes the entry it made
    // before: a run that was taken is taken again, and not counted twice.
    const uint32_t lc = dp_regs(ctx)[reg_lc] & 0xffff;
    const bool again = ctx->sig.mcdis1 ? f.rep_took : lc > 1 || forever_word(ctx);
    f.rep_take = f.rep_run && f.squash_cond && !f.agu_hold_s && again;
    // A one-word loop's word that an interrupt's vector follows does not
    // run again now: the interrupt returns to it.
    if (f.rep_take && !ctx->sig.mcdis1 && pipe_loop_word_interrupted(ctx)) f.rep_take = 0;
}

bool pipe_loop_word_interrupted(cycle_ctx *ctx) {
    return one_word_loop_left(ctx) && (pipe_irq_vector_due(ctx) || (pipe_vector_jump(ctx) && pipe_vector_due(ctx)));
}

void pipe_loop_tail(cycle_ctx *ctx, bool entered) {
    cycle_flow_signals &f = ctx->sig.flow;
    cycle_flow_latches &l = ctx->lat.flow;
    uint32_t *r = dp_regs(ctx);
    // The last run ended and the next instruction entered: lc gets its
    // saved value back.
    const bool redo = ctx->sig.mcdis1;
    if (f.rep_run && entered && !f.rep_take && !redo) {
        if (one_word_loop_left(ctx)) {
            // A one-word loop's word left with turns to go (an interrupt
            // came): the turn just run is counted here, and the loop goes
            // on through the fetch after the interrupt's return.
            const uint32_t la = r[reg_la] & 0xffff;
            core_write_reg(reg_lc, (r[reg_lc] - 1) & 0xffff);
            prev_ends_none(f, la);
        } else {
            core_write_reg(reg_lc, r[reg_saved_lc]);
        }
        f.rep_run = 0;
    }
    // One run more.
    if (f.rep_take && !redo) core_write_reg(reg_lc, (r[reg_lc] - 1) & 0xffff);
    f.rep_took = f.rep_take;
    // The repeated instruction enters: its word and address are kept in
    // ibuf, from where decode takes it again.
    // Armed by a restart (2): the repeated word is the one at the pc the
    // pipeline restarted at, not a bubble of the restart; for a loop of one
    // word (3) the word at la, which a restart at an interrupt's vector
    // comes back to after the vector's words.
    const bool restart_word = (f.rep_armed == rep_armed_at_pc &&
                               (l.dec_pc & 0xffff) == (ctx->regs[reg_pc] & 0xffff)) ||
                              (f.rep_armed == rep_armed_at_la && (l.dec_pc & 0xffff) == (r[reg_la] & 0xffff));
    // (An entry that a flow change flushes arms nothing.)
    if (f.rep_armed && entered && !f.rep_take && !f.flow_jump && (f.rep_armed < rep_armed_at_pc || restart_word)) {
        f.rep_armed = 0;
        f.rep_run = 1;
        l.ibuf = ctx->lat.dec.dec_word_a;
        l.ibuf_pc = l.dec_pc;
    }
    // rep's loading step (a held half sees the same step again: it loads
    // once).
    // A count of 0 runs the next instruction no time: both its words are
    // skipped (lc stays as it is).  Made once: the fetch is past the
    // word after rep then.
    if (cw_m(ctx, cw3("rep_load")) && !f.rep_armed && !f.rep_run) {
        const uint32_t count = pipe_rep_count(ctx, ctx->lat.dec.dec_word_b);
        if (count != 0) {
            r[reg_saved_lc] = r[reg_lc];
            core_write_reg(reg_lc, count);
            f.rep_armed = 1;
        } else if ((ctx->lat.fetch_pc & 0xffff) == ((l.dec_pc + 1) & 0xffff) ||
                   (f.cond_kept && (l.ibuf_alt_pc & 0xffff) == ((l.dec_pc + 1) & 0xffff))) {
            // (The word after rep fetched last, or kept on pdb behind a
            // conditional jump before rep that fell through.)
            skip_to(ctx, l.dec_pc + (pipe_two_word_insn(ctx->lat.dec.pdb) ? 3 : 2));
        }
    }
}

// -- do and enddo --
//
// do pushes la with lc, then the loop start (the word after its extension
// word) with sr, and starts the loop (the relative and forever forms are
// read here too, though no decode row starts them yet: dor is undefined
// on this family): la takes the loop address, lc the
// count, sr's loop flag is set (and the forever flag for a forever form).
// The fetch sees the loop end first: when the word it has just asked for
// is at la, the next address is the loop start while turns are left, else
// the word after la (the fetch's own copy of the loop, `loop_recs`, counts
// the turns it began).  The register side follows the program: when the
// instruction whose last word is at la has gone through decode (the next
// one enters), lc counts down, or on the last turn the loop ends (sr takes
// the loop and forever flags back from the stack, lc and la are popped).

namespace {

constexpr uint32_t sr_lf = 0x8000;   // loop flag (as the register file keeps sr)
constexpr uint32_t sr_fv = 0x10000;  // forever flag
constexpr uint32_t ssl_fv = 0x1000;  // the forever flag in a stacked status word
constexpr int loop_recs_kept = 8;
constexpr uint32_t code_ssh = 60;   // the control-register code of ssh
constexpr uint32_t end_owed_max = 3; // a pop waits at most a push's two cycles
constexpr uint32_t code_la = 62, code_sr = 57; // the control-register codes of la and sr
// ctx->loop_read_owed: la's word (bits 0-15) owed with bit 31, sr's loop
// flags (LF and FV where the read port's sr has them, moved up 8 bits)
// owed with bit 29; bits 30 and 28 hold each word for every read
// until the next instruction enters decode (else the first read takes it).
constexpr uint32_t owed_la = 0x80000000, owed_la_hold = 0x40000000, owed_la_word = 0xffff;
// While a loop's end waits for a pop (loop_end_owed), bit 27 with bits
// 0-15: the lc the end brings back, for the last instruction's read.
constexpr uint32_t owed_lc_after = 0x08000000;
constexpr uint32_t owed_sr = 0x20000000, owed_sr_hold = 0x10000000, owed_sr_flags = (0x8000 | 0x1000) << 8;
uint32_t owed_part(uint32_t reg, uint32_t before, bool hold) {
    if (reg == reg_la) return owed_la | (hold ? owed_la_hold : 0) | before;
    return owed_sr | (hold ? owed_sr_hold : 0) | ((before << 8) & owed_sr_flags);
}
// The parts of an owed word that are held, with their words.
uint32_t owed_held_parts(uint32_t owed) {
    uint32_t parts = 0;
    if (owed & owed_la_hold) parts |= owed_la | owed_la_hold | owed_la_word;
    if (owed & owed_sr_hold) parts |= owed_sr | owed_sr_hold | owed_sr_flags;
    return parts;
}

// The read port took the register in this half.
bool read_now(const cycle_ctx *ctx, uint32_t reg) {
    return ctx->sig.dp.rd_req && ctx->sig.dp.rd_reg == reg;
}
// ctx->loop_break (brkcc's break steps): bits 0-1 the decision, bit 2
// put off a step, bit 3 the put-off cycle reported, bits 4-15 the cycle
// it was put off in, bits 16-31 where a break goes on.
constexpr uint32_t brk_decision = 3, brk_breaks = 1, brk_left = 2, brk_goes_on = 3;
constexpr uint32_t brk_put_off = 4, brk_reported = 8, brk_stamp = 0xfff0;

cycle_flow_signals::loop_rec &loop_top(cycle_flow_signals &f, int depth) {
    return f.loop_recs[(depth > loop_recs_kept ? loop_recs_kept : depth) - 1];
}

// The word after which the fetch turns: la, or the word after it when
// the instruction at la has a second word.
uint32_t fetch_end(const cycle_flow_signals::loop_rec &t) {
    return (uint32_t(t.la) + (t.ext_at_la ? 1u : 0u)) & 0xffff;
}

// The instruction that entered decode before the one there now ends a
// turn of the loop whose last word is la: la is its last word, or the
// first of two.
bool prev_ends_turn(const cycle_flow_signals &f, uint32_t la) {
    return f.loop_prev_pc == la || (f.loop_prev_two && ((f.loop_prev_pc - 1u) & 0xffff) == la);
}

// The instruction that entered decode last counts no turn.
void prev_ends_none(cycle_flow_signals &f, uint32_t la) {
    f.loop_prev_pc = uint16_t(la + 1);
    f.loop_prev_two = 0;
}

// A do loop of one word runs as a repeat (its word kept in ibuf) with
// turns left beyond the run now ending.
bool one_word_loop_left(cycle_ctx *ctx) {
    const cycle_flow_signals &f = ctx->sig.flow;
    if (!f.rep_run || !f.loop_depth || f.loop_depth > loop_recs_kept || f.loop_fetch_depth >= f.loop_depth)
        return false;
    const cycle_flow_signals::loop_rec &t = f.loop_recs[f.loop_depth - 1];
    const uint32_t *r = dp_regs(ctx);
    return t.start == t.la && !t.ext_at_la && (ctx->lat.flow.ibuf_pc & 0xffff) == t.la && (r[reg_la] & 0xffff) == t.la &&
           (r[reg_sr] & sr_lf) && (t.forever || (r[reg_lc] & 0xffff) > 1);
}

// The word in decode is a one-word loop's, repeating (or about to) as the
// loop's turns.
bool one_word_loop_repeats(const cycle_ctx *ctx) {
    const cycle_flow_signals &f = ctx->sig.flow;
    if (!(f.rep_run || f.rep_armed) || !f.loop_depth || f.loop_depth > loop_recs_kept ||
        f.loop_fetch_depth >= f.loop_depth)
        return false;
    const cycle_flow_signals::loop_rec &t = f.loop_recs[f.loop_depth - 1];
    return t.start == t.la && !t.ext_at_la && (ctx->lat.flow.dec_pc & 0xffff) == t.la;
}

// The loop's start: la and lc pushed, then the start and sr; la, lc and
// the flags set.
void loop_start(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    uint32_t *r = dp_regs(ctx);
    const uint32_t word = ctx->lat.dec.dec_word_b & 0xffffff, pc = ctx->lat.flow.dec_pc;
    const bool forever = (word & 0xfffffe) == 0x000202;
    const bool relative = forever ? !(word & 1) : (word & 0x10) != 0;
    const uint32_t ext = f.loop_word & 0xffffff;
    const uint32_t la = (relative ? pc + ext : ext) & 0xffff;
    uint32_t count = 0;
    if (!forever) count = (word & 0x80) ? ((word >> 8) & 0xff) | ((word & 0xf) << 8) : pipe_rep_count(ctx, word);
    // A count of 0: the loop runs no time; nothing is pushed, and the
    // program goes on after its last word.
    if (!forever && count == 0) {
        skip_to(ctx, la + 1);
        return;
    }
    ctx->loop_read_owed = 0;
    pipe_stack_loop_push(ctx, r[reg_la], r[reg_lc], pc + 2, core_sr_from_csim(r[reg_sr]));
    if (!forever) core_write_reg(reg_lc, count & 0xffff);
    core_write_reg(reg_la, la);
    const uint32_t sr = (r[reg_sr] | sr_lf) & ~sr_fv;
    core_write_reg(reg_sr, forever ? sr | sr_fv : sr);
    if (f.loop_depth < 255) f.loop_depth++;
    cycle_flow_signals::loop_rec &t = loop_top(f, f.loop_depth);
    t = {.la = uint16_t(la), .start = uint16_t(pc + 2), .left = uint16_t(count), .forever = forever, .ext_at_la = 0};
    f.loop_fetch_depth = f.loop_depth;
    // la at the start: the word on pdb (the fetch is idle through the
    // loading steps with the start's word there) is the first
    // instruction's, which may have a second word.  Then the body is those
    // two words: the fetch, which has not asked for more than the second
    // by now, turns after it.
    if (la == t.start && (ctx->lat.fetch_pc & 0xffff) == t.start &&
        pipe_two_word_insn(pipe_runs_as(ctx->lat.dec.pdb)))
        t.ext_at_la = 1;
    // A loop of one word: the fetch has passed it by now, so it is no
    // longer in the loop.  The word repeats as rep's does (decode takes it
    // again from ibuf while lc is above 1, counting lc down), and lc is 1
    // when the word after it enters, which ends the loop.
    if (la == t.start && !t.ext_at_la) {
        // An outer loop ending on the same word does not turn there: the
        // word's last run ends this loop only (one loop end per
        // instruction), and the program goes on after it with the outer
        // loop's entries still on the stack.
        int depth = f.loop_depth - 1;
        while (depth > 0 && depth <= loop_recs_kept && fetch_end(loop_top(f, depth)) == la)
            depth--;
        f.loop_fetch_depth = uint8_t(depth);
        // The fetch, ahead, has turned back at the word for the loop around
        // (it asked for that loop's start after it): it goes on after the
        // word instead, and the turn is not counted.
        if (depth < f.loop_depth - 1) {
            cycle_flow_signals::loop_rec &o = loop_top(f, f.loop_depth - 1);
            if ((ctx->lat.fetch_pc & 0xffff) == la && (ctx->lat.fetch_next_pc & 0xffff) == o.start && o.start != la) {
                if (!o.forever) o.left++;
                ctx->lat.fetch_next_pc = (la + 1) & 0xffff;
                f.loop_turn = 0;
            }
        }
        if (forever || count > 1) {
            r[reg_saved_lc] = 1;
            f.rep_armed = 1;
        }
    }
}

// The loop ends: sr's loop and forever flags from the stacked status
// word, lc and la from the entry under it.
void loop_leave(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    ctx->loop_read_owed = 0;
    const pipe_stack_loop_words w = pipe_stack_loop_pop(ctx);
    uint32_t sr = dp_regs(ctx)[reg_sr] & ~(sr_lf | sr_fv);
    if (w.sr & sr_lf) sr |= sr_lf;
    if (w.sr & ssl_fv) sr |= sr_fv;
    core_write_reg(reg_sr, sr);
    core_write_reg(reg_lc, w.lc);
    core_write_reg(reg_la, w.la);
    if (f.loop_depth) f.loop_depth--;
    if (f.loop_fetch_depth > f.loop_depth) f.loop_fetch_depth = f.loop_depth;
}

// An instruction entered decode: the one before it ends a turn when
// either of its words (loop_prev_pc is its last) is at la.
void loop_entry(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    ctx->loop_read_owed &= ~owed_held_parts(ctx->loop_read_owed);
    uint32_t *r = dp_regs(ctx);
    const bool in_loop = r[reg_sr] & sr_lf;
    const bool ends = in_loop && prev_ends_turn(f, r[reg_la] & 0xffff);
    const bool two = in_loop && pipe_two_word_insn(ctx->lat.dec.dec_word_a);
    f.loop_prev_pc = uint16_t(ctx->lat.flow.dec_pc + (two ? 1 : 0));
    f.loop_prev_two = two;
    if (!ends) return;
    const uint32_t lc = r[reg_lc] & 0xffff;
    if (lc == 1 && !(r[reg_sr] & sr_fv)) {
        // The last instruction pops ssh (its read code, port 2's, is the
        // one decode left): the loop's entries lie under the word it pops,
        // so the end waits for that pop.
        // One that moves la or sr out reads the loop's own la and its loop
        // flag still set, as the instruction-level model (which ends the
        // loop before the instruction's own moves, la deferred and sr's
        // flag behind them) has it: its read, still to come, is given the
        // word the end replaces.
        // So does one that ends behind a move into ssh still on its way
        // (a push the program made before the loop's end).
        const uint32_t code = ctx->lat.dec.rcode_2 & 0x3f;
        if (code == code_ssh || pipe_ssh_moves_on_port1(ctx)) {
            ctx->loop_end_owed = 1;
            // The last instruction moves lc out before the end it waits
            // for: it reads the count the end brings back (the
            // instruction-level model ends the loop before the
            // instruction's moves), from the loop's entry, still on top
            // while a push on its way has not landed.
            if (pipe_reg_code_table[code] == reg_lc && !(r[reg_omr] & 0x100000))
                ctx->loop_read_owed = owed_lc_after | pipe_stack_loop_lc_now(ctx);
        } else {
            const uint32_t last = code == code_la ? reg_la : code == code_sr ? reg_sr : 0;
            // A move out of sr or la whose read port took the register in
            // this half (the last instruction's, or one before it) reads
            // it again after the end: it too is given the word from
            // before the end, as the instruction-level model, which ends
            // the loop with its last instruction, has it.
            // The read may be held and made again in the next cycles:
            // the word stays until the next instruction enters decode.
            // Both registers may be owed at once: the instruction before
            // the last moves sr out while the last one moves la.
            uint32_t owed = 0;
            for (const uint32_t reg : {uint32_t(reg_la), uint32_t(reg_sr)}) {
                const bool later = reg == last && !read_now(ctx, reg);
                if (!later && !read_now(ctx, reg)) continue;
                owed |= owed_part(reg, pipe_read_port_value(ctx, reg) & 0xffff, !later);
            }
            loop_leave(ctx);
            ctx->loop_read_owed = owed;
        }
    } else
        core_write_reg(reg_lc, (lc - 1) & 0xffff);
}

// An instruction with a second word entered decode at la of the innermost
// loop: the turn ends after that word, and the fetch turns there from now
// on (when it had turned at la, pipe_loop_la_word_waits had the
// instruction wait for its refetch).
void la_word_entered(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    const uint32_t *r = dp_regs(ctx);
    if (!f.loop_prev_two || !(r[reg_sr] & sr_lf) || !f.loop_depth || f.loop_depth > loop_recs_kept) return;
    cycle_flow_signals::loop_rec &t = loop_top(f, f.loop_depth);
    const uint32_t la = r[reg_la] & 0xffff;
    if (t.la == la && (ctx->lat.flow.dec_pc & 0xffff) == la) t.ext_at_la = 1;
}

// The program address of a fetch turn at la: the loop's start, or the word
// after la on its last turn.
uint32_t turn_address(cycle_ctx *ctx) {
    const cycle_flow_signals &f = ctx->sig.flow;
    if (f.loop_turn == 1) return loop_top(ctx->sig.flow, f.loop_fetch_depth).start;
    return (ctx->lat.fetch_next_pc + 1) & 0xffff;
}

// A step that sets a jump's target as the program address in this cycle.
bool target_set_now(cycle_ctx *ctx) {
    return ctx->sig.dp.t_jump || cw_m(ctx, cw2("unit1_p")) || cw_m(ctx, cw2("unit2_p")) ||
           cw_m(ctx, cw3("cond_jump")) || ctx->sig.flow.cond_fail || pipe_stack_return_step(ctx) ||
           (cw_m(ctx, cw3("loop_break")) && pipe_loop_broke_out(ctx));
}

int loops_on_stack(cycle_ctx *ctx, cycle_flow_signals::loop_rec *found);

// After a flush: the turns left of the loops around the innermost are
// the counts on the stack.  A turn the fetch began at an outer la in the
// words flushed (the fetch had left the inner loop on its last turn and
// run on to an outer la that the inner one's last word precedes) is not
// the program's.  Only while the stack holds the loops the records keep
// (not in a routine called from a loop).
void outer_turns_from_stack(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    if (f.loop_depth < 2 || f.loop_depth > loop_recs_kept) return;
    cycle_flow_signals::loop_rec found[loop_recs_kept];
    const int n = loops_on_stack(ctx, found);
    for (int k = 1; k < n && k < f.loop_depth; k++) {
        cycle_flow_signals::loop_rec &o = loop_top(f, f.loop_depth - k);
        if (o.la != found[k].la || o.start != found[k].start || o.forever != found[k].forever) break;
        o.left = found[k].left;
    }
}

} // namespace

void pipe_loop_do_terms(cycle_ctx *ctx, bool entered) {
    cycle_flow_signals &f = ctx->sig.flow;
    // A held half has run its step before, unless no first half ran it
    // (ld_redo): then the word after the do is taken now.
    if (ctx->sig.mcdis1 && !(ctx->ld_untaken & ld_redo)) return;
    if (entered && (f.loop_end_hz & loop_hz_wait)) f.loop_end_hz |= loop_hz_entered;
    // A loop end owed to a pop of ssh: made in the cycle of the pop, after
    // it (the stack terms of the cycle have the pop).
    if (ctx->loop_end_owed && !ctx->sig.mcdis1) {
        const bool popped = ctx->sig.dp.stk_pop_port & pipe_stack_by_port;
        if (popped || ctx->loop_end_owed >= end_owed_max) {
            ctx->loop_end_owed = 0;
            loop_leave(ctx);
        } else {
            ctx->loop_end_owed++;
        }
    }
    // An instruction that enters behind a jump's step is flushed: it ends
    // no turn and is no turn's last.
    const bool fresh = entered && !f.rep_take && !f.flow_jump;
    if (fresh) {
        loop_entry(ctx);
        la_word_entered(ctx);
        // 0 nothing kept, 1 the extension word kept, 2 the loop started.
        f.loop_word_ok = 0;
        ctx->loop_break = 0;
    }
    // The word after the do: its first step takes it off pdb.
    if (f.loop_word_ok == 0 && !ctx->sig.port.fetch_wait && cw_m(ctx, cw3("imm_load"))) {
        f.loop_word = ctx->lat.dec.pdb;
        f.loop_word_ok = 1;
    }
    if (cw_m(ctx, cw3("do_load")) && f.loop_word_ok == 1) {
        loop_start(ctx);
        f.loop_word_ok = 2;
    }
    // brkcc breaking out: the loop ends as at enddo (its jump's step
    // sends the fetch on past la).
    if ((ctx->loop_break & brk_decision) == brk_breaks && cw_m(ctx, cw3("loop_break"))) {
        loop_leave(ctx);
        f.loop_fetch_depth = f.loop_depth;
        ctx->loop_break = (ctx->loop_break & ~brk_decision) | brk_left;
    }
    // enddo: the loop ends where it stands; the fetch leaves it too.
    if (cw_m(ctx, cw3("loop_exit")) && f.loop_word_ok != 2) {
        const bool own_repeat = one_word_loop_repeats(ctx);
        loop_leave(ctx);
        // enddo as a one-word loop's only word: the loop it ends is the
        // repeat's, which ends with it; lc keeps the value popped.
        if (own_repeat) {
            f.rep_run = 0;
            f.rep_armed = 0;
            f.rep_take = 0;
        }
        f.loop_fetch_depth = f.loop_depth;
        // Made once.  enddo's step runs as the next instruction enters
        // decode: that one's record, cleared above, stays clear (a do
        // right behind keeps its extension word and starts its loop, an
        // enddo right behind ends one more).
        if (!fresh) f.loop_word_ok = 2;
    }
    // A flush: the fetch starts again from the program's loops.  A flush
    // in the cycle that fetches the jump's target (its address set before,
    // none set now) keeps the turn the target itself makes, as the fetch
    // goes on from it: the target may be a loop's last word.
    if (ctx->sig.flow_change) {
        const bool target_turn = f.loop_turn && f.loop_fetch_depth == f.loop_depth && !target_set_now(ctx) &&
                                 ctx->lat.port.p_access_addr == turn_address(ctx);
        f.loop_fetch_depth = f.loop_depth;
        if (!target_turn) f.loop_turn = 0;
        if (f.loop_depth) {
            const uint32_t *r = dp_regs(ctx);
            uint32_t lc = r[reg_lc] & 0xffff;
            // While rep repeats a word of the body (or is armed to), lc
            // counts the repeat, and the loop's count waits in the word rep
            // saved it to (a loop of one word runs as a repeat of its own,
            // lc counting its turns).
            const cycle_flow_signals::loop_rec &t = loop_top(f, f.loop_depth);
            const bool word_loop = t.start == t.la && !t.ext_at_la;
            if ((f.rep_armed == 1 || f.rep_run) && !word_loop) lc = r[reg_saved_lc] & 0xffff;
            // The loop's last instruction entered last: the next one to
            // enter (a vector's word) counts its turn.
            const bool ends_turn = prev_ends_turn(f, r[reg_la] & 0xffff) && (r[reg_sr] & sr_lf);
            const bool last_turn = ends_turn && lc <= 1;
            if (ends_turn && lc > 1) lc--;
            loop_top(f, f.loop_depth).left = uint16_t(lc);
            // On its last turn that instruction ends the loop as the next
            // word enters: the fetch goes on after the vector's words at
            // the word after la, outside the loop (where an outer loop's
            // la may be, to turn at).  With one turn left after it the
            // fetch is still in the loop.
            if (last_turn && !t.forever && !(r[reg_sr] & sr_fv)) f.loop_fetch_depth = f.loop_depth - 1;
            outer_turns_from_stack(ctx);
        }
    }
}

namespace {
constexpr uint32_t enddo_word = 0x00008c;

// An enddo fetched that has not ended the loop yet (its step in this
// cycle, in decode, or the word on pdb when that is an instruction): the
// loop it ends is the one the fetch is in when the fetch is in as many
// loops as the program.
bool enddo_ahead(cycle_ctx *ctx) {
    const cycle_flow_signals &f = ctx->sig.flow;
    if (f.loop_fetch_depth != f.loop_depth) return false;
    if (cw_m(ctx, cw3("loop_exit")) && f.loop_word_ok != 2) return true;
    // Behind a taken jump the words in decode and on pdb are flushed: an
    // enddo there never runs (a jump to the loop's last word over it).  A
    // conditional one that falls through fetches them again.
    if (ctx->sig.flow_change && !ctx->sig.flow.fall_through) return false;
    const uint32_t a = ctx->lat.dec.dec_word_a & 0xffffff, pdb = ctx->lat.dec.pdb & 0xffffff;
    if (a == enddo_word && f.loop_word_ok != 2) return true;
    return pdb == enddo_word && !pipe_two_word_insn(a);
}
} // namespace

bool pipe_loop_break_due(cycle_ctx *ctx, uint32_t *target) {
    if (!cw_m(ctx, cw3("loop_break")) || ctx->sig.flow.squash) return false;
    uint32_t &b = ctx->loop_break;
    if ((b & brk_decision) == 0) {
        // An operation of the data ALU still on its way (its condition
        // codes reach sr a cycle after the first break step): the decision
        // waits for the next one, which costs the refill a cycle.
        const uint32_t stamp = (ctx->cycle_counter << 4) & brk_stamp;
        const cycle_dalu_signals &a = ctx->sig.dalu;
        if (!(b & brk_put_off)) {
            if (a.alu_v1 || a.alu_v2) {
                b = brk_put_off | stamp;
                return false;
            }
        } else if ((b & brk_stamp) == stamp) {
            return false; // the step that put it off, evaluated again
        }
        const cycle_side *side = cycle_ctx_side(ctx);
        const uint32_t *r = side ? side->regs : ctx->regs;
        const bool holds = pipe_cond_true(int32_t(ctx->lat.dec.dec_word_b & 0xf), r[reg_sr]) != 0;
        b = (b & (brk_put_off | brk_stamp)) | (holds ? brk_breaks | ((r[reg_la] + 1) & 0xffff) << 16 : brk_goes_on);
    }
    if ((b & brk_decision) == brk_goes_on) return false;
    *target = b >> 16;
    return true;
}

bool pipe_loop_broke_out(const cycle_ctx *ctx) {
    const uint32_t d = ctx->loop_break & brk_decision;
    return d == brk_breaks || d == brk_left;
}

bool pipe_loop_break_put_off(cycle_ctx *ctx) {
    uint32_t &b = ctx->loop_break;
    if (!(b & brk_put_off) || (b & brk_reported) || !pipe_loop_broke_out(ctx)) return false;
    b |= brk_reported;
    return true;
}

bool pipe_loop_fetch_turn(cycle_ctx *ctx, uint32_t *target) {
    cycle_flow_signals &f = ctx->sig.flow;
    f.loop_turn = 0;
    if (!f.loop_fetch_depth) return false;
    const cycle_flow_signals::loop_rec &t = loop_top(f, f.loop_fetch_depth);
    if ((ctx->lat.fetch_next_pc & 0xffff) != fetch_end(t)) return false;
    // An enddo on its way ends the loop: the fetch goes on past la (at la
    // itself it is not fetched yet, and the turn back stands).
    if ((t.forever || t.left != 1) && !enddo_ahead(ctx)) {
        f.loop_turn = 1;
        *target = t.start;
        return true;
    }
    f.loop_turn = 2;
    return false;
}

namespace {
// The fetch left loop `depth` (one of the outer ones) on the word `from`
// and asked for `to` next: walks on through the loops it leaves there, a
// step from an outer la to the word after it leaving that loop too (a turn
// it made back to an outer start was counted in that loop's record, which
// a flush leaves alone).  Returns the depth the fetch is in at `to`.
int leave_outer(cycle_flow_signals &f, int depth, uint32_t from, uint32_t to) {
    while (depth > 0 && depth <= loop_recs_kept) {
        const cycle_flow_signals::loop_rec &o = loop_top(f, depth);
        const uint32_t end = fetch_end(o);
        if (from != end || to != ((end + 1) & 0xffff)) break;
        depth--;
    }
    return depth;
}
} // namespace

uint32_t pipe_loop_after_kept(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    const cycle_flow_latches &l = ctx->lat.flow;
    const uint32_t *r = dp_regs(ctx);
    const uint32_t jump = f.loop_prev_pc, first = l.ibuf_pc & 0xffff, kept = l.ibuf_alt_pc & 0xffff;
    const uint32_t after = (kept + 1) & 0xffff;
    if (!f.loop_depth || !(r[reg_sr] & sr_lf)) return after;
    cycle_flow_signals::loop_rec &t = loop_top(f, f.loop_depth);
    const uint32_t la = r[reg_la] & 0xffff;
    if (t.la != la) return after;
    // The words kept were fetched in order behind the jump's last word:
    // a step from la (the word the fetch turns after) to the start between
    // two of them is a turn the fetch began there, which lc counts only
    // when the program reaches it; a step from la on to the word after it
    // left the loop.
    const uint32_t end = fetch_end(t);
    // (lc 0 counts 65536 turns: the end takes lc down through $ffff.)
    int left = int(r[reg_lc] & 0xffff);
    if (left == 0) left = 0x10000;
    const uint32_t pairs[2][2] = {{jump, first}, {first, kept}};
    for (const auto &p : pairs) {
        if (p[0] != end) continue;
        if (p[1] == t.start) left--;
        if (p[1] == ((end + 1) & 0xffff)) {
            // On past the loop's last turn: the fetch is out of it, and
            // the words kept after may leave outer loops as well.  When
            // the last word kept is la of the loop the fetch is then in,
            // it turns there by that loop's record (a flush leaves the
            // outer records alone, and the turn it had decided on that
            // word, the last asked for before the jump's target, was
            // dropped).
            int depth = f.loop_depth - 1;
            if (p[1] == first) depth = leave_outer(f, depth, first, kept);
            f.loop_fetch_depth = uint8_t(depth);
            f.loop_turn = 0;
            if (depth < 1 || depth > loop_recs_kept) return after;
            const cycle_flow_signals::loop_rec &o = loop_top(f, depth);
            if (kept != fetch_end(o)) return after;
            if (o.forever || o.left != 1) {
                f.loop_turn = 1;
                return o.start;
            }
            f.loop_turn = 2;
            return after;
        }
    }
    f.loop_fetch_depth = f.loop_depth;
    t.left = uint16_t(left < 1 ? 1 : left);
    // The last word kept is la: the fetch turns there as at any la, unless
    // the word before it is an enddo, which ends the loop first.
    if (kept != end) return after;
    const bool enddo_kept = first != kept && (l.ibuf & 0xffffff) == enddo_word;
    if ((t.forever || t.left != 1) && !enddo_kept) {
        f.loop_turn = 1;
        return t.start;
    }
    f.loop_turn = 2;
    return after;
}

void pipe_loop_fetch_went(cycle_ctx *ctx) {
    cycle_flow_signals &f = ctx->sig.flow;
    if (!f.loop_turn || ctx->sig.mcdis1) return;
    if (f.loop_turn == 1) {
        cycle_flow_signals::loop_rec &t = loop_top(f, f.loop_fetch_depth);
        if (!t.forever) t.left--;
    } else if (f.loop_fetch_depth) {
        f.loop_fetch_depth--;
    }
    f.loop_turn = 0;
}

uint8_t pipe_loop_move_hazard(cycle_ctx *ctx, bool move, bool write) {
    cycle_flow_signals &f = ctx->sig.flow;
    const uint32_t *r = dp_regs(ctx);
    // The first pass of a half carries the refetch of the cycle before on;
    // the second keeps what the first found.
    const bool first = pipe_first_pass(ctx);
    uint8_t refilled =
        first ? (f.loop_end_hz & loop_hz_refetch ? loop_hz_refilled : 0) : f.loop_end_hz & loop_hz_refilled;
    // A two-word instruction waiting at la (pipe_loop_la_word_waits): the
    // cycle after it entered fetches it again.  The second pass, and a
    // first half evaluated again behind a held second half, keep what the
    // first pass of the half found.
    const uint8_t hz = f.loop_end_hz;
    const bool again = !first || ctx->sig.mcdis1;
    if ((!again && (hz & loop_hz_la_due)) || (again && (hz & loop_hz_la_word))) {
        // It entered once already: it ends no turn when it enters again.
        prev_ends_none(f, r[reg_la] & 0xffff);
        // A repeat of it starts again from the entry that takes the
        // extension word fetched again.
        if (!again && f.rep_run && !f.rep_take &&
            (ctx->lat.flow.ibuf_pc & 0xffff) == (ctx->lat.flow.dec_pc & 0xffff)) {
            f.rep_run = 0;
            f.rep_armed = 1;
        }
        return refilled | loop_hz_wait | loop_hz_refetch | loop_hz_entered | loop_hz_la_word;
    }
    if (again) refilled |= hz & loop_hz_la_due;
    if (!move || !f.loop_depth || !(r[reg_sr] & sr_lf)) return refilled;
    const uint8_t entered = f.loop_end_hz & loop_hz_entered;
    if (!write || !entered) return refilled | loop_hz_wait | entered;
    // The instruction waiting in decode entered once already and counted
    // the turn the move ended: it ends none when it enters again (nor does
    // the flush take a turn off the fetch's count for it).
    prev_ends_none(f, r[reg_la] & 0xffff);
    return refilled | loop_hz_wait | loop_hz_refetch | entered;
}

bool pipe_loop_turn_after(const cycle_ctx *ctx, uint32_t pc, bool two, uint32_t *start) {
    const cycle_flow_signals &f = ctx->sig.flow;
    const cycle_side *side = cycle_ctx_side(ctx);
    const uint32_t *r = side ? side->regs : ctx->regs;
    if (!(r[reg_sr] & sr_lf) || !f.loop_depth || f.loop_depth > loop_recs_kept) return false;
    const cycle_flow_signals::loop_rec &t = f.loop_recs[f.loop_depth - 1];
    const uint32_t la = r[reg_la] & 0xffff;
    pc &= 0xffff;
    if (t.la != la || (pc != la && !(two && ((pc + 1) & 0xffff) == la))) return false;
    if (!(r[reg_sr] & sr_fv) && (r[reg_lc] & 0xffff) <= 1) return false;
    *start = t.start;
    return true;
}

bool pipe_loop_la_word_waits(cycle_ctx *ctx, bool starts) {
    cycle_flow_signals &f = ctx->sig.flow;
    const uint32_t *r = dp_regs(ctx);
    // The loop is the innermost one the fetch is in: it has not gone on
    // past that loop's la (else it would have left it), and an inner loop
    // whose last turn the instruction before ends may still be in the
    // registers.
    if (!starts || f.flow_jump || f.rep_take || !(r[reg_sr] & sr_lf) || !f.loop_fetch_depth ||
        f.loop_fetch_depth > loop_recs_kept)
        return false;
    const cycle_flow_signals::loop_rec &t = loop_top(f, f.loop_fetch_depth);
    if (t.ext_at_la || t.la != (ctx->lat.flow.dec_pc & 0xffff) || !pipe_two_word_insn(ctx->lat.dec.dec_word_a))
        return false;
    f.loop_end_hz |= loop_hz_la_due;
    return true;
}

uint32_t pipe_loop_refetch_address(const cycle_ctx *ctx) {
    return ctx->lat.flow.dec_pc & 0xffff;
}

void pipe_loop_lc_written(cycle_ctx *ctx, uint32_t before, uint32_t after) {
    cycle_flow_signals &f = ctx->sig.flow;
    if (!f.loop_depth || f.loop_fetch_depth != f.loop_depth) return;
    cycle_flow_signals::loop_rec &t = loop_top(f, f.loop_depth);
    const int left = int(t.left) + int(after & 0xffff) - int(before & 0xffff);
    t.left = uint16_t(left < 0 ? 0 : left);
}

void pipe_loop_la_written(cycle_ctx *ctx, uint32_t la) {
    cycle_flow_signals &f = ctx->sig.flow;
    if (f.loop_end_hz & loop_hz_refetch) prev_ends_none(f, la);
    if (!f.loop_depth || f.loop_fetch_depth != f.loop_depth) return;
    cycle_flow_signals::loop_rec &t = loop_top(f, f.loop_depth);
    t.la = uint16_t(la);
    t.ext_at_la = 0;
}

namespace {
bool fetch_turn_at(cycle_ctx *ctx, uint32_t at, uint32_t *target) {
    const uint32_t next = ctx->lat.fetch_next_pc;
    ctx->lat.fetch_next_pc = at;
    const bool back = pipe_loop_fetch_turn(ctx, target);
    ctx->lat.fetch_next_pc = next;
    pipe_loop_fetch_went(ctx);
    return back;
}
} // namespace

namespace {
// The loops the registers and the system stack describe, innermost first:
// la, lc and the forever flag in the registers, the start on top of the
// stack with the status word before the do, whose loop flag says whether
// an outer loop's la and lc lie under it.  None when sr's loop flag is
// clear.
int loops_on_stack(cycle_ctx *ctx, cycle_flow_signals::loop_rec *found) {
    const uint32_t *r = dp_regs(ctx);
    if (!(r[reg_sr] & sr_lf)) return 0;
    const uint32_t *ssh = dp_ssh_stack(ctx), *ssl = dp_ssl_stack(ctx);
    int n = 0;
    // While rep repeats a word of the body, lc counts the repeat and the
    // loop's own count waits in the word rep saved it to.
    const uint32_t loop_lc = ctx->rep_active == 1 ? ctx->saved_lc : r[reg_lc];
    uint32_t sp = r[reg_sp] & 0xf, la = r[reg_la] & 0xffff, lc = loop_lc & 0xffff;
    bool forever = (r[reg_sr] & sr_fv) != 0;
    // sp written to 0 with the loop flag set: the loop's end turns to entry 0,
    // as fast mode's does.  The entries are those of the stack pointer's
    // four bits: a stack that wrapped (a push past the top, a pull from the
    // empty stack) holds a loop's entries around entry 0, and its end pops
    // them there as fast mode's does.
    while (n < loop_recs_kept) {
        found[n++] = {.la = uint16_t(la), .start = uint16_t(ssh[sp]), .left = uint16_t(lc), .forever = forever};
        const uint32_t before = ssl[sp];
        if (!(before & sr_lf)) break;
        la = ssh[(sp - 1) & 0xf] & 0xffff;
        lc = ssl[(sp - 1) & 0xf] & 0xffff;
        forever = (before & ssl_fv) != 0;
        sp = (sp - 2) & 0xf;
    }
    return n;
}

// The top entry is a loop's only while pc lies in its body (a routine
// called from a loop has its return address there).  At la itself the
// loop's end turns to whatever the top holds, as fast mode's does (an
// edited start, or sp edited to an entry that is no loop's start).
bool holds_pc(const cycle_flow_signals::loop_rec &inner, uint32_t pc) {
    return pc == inner.la || (pc >= inner.start && pc <= inner.la);
}
} // namespace

bool pipe_loop_holds_pc(const uint32_t *regs, const uint32_t *ssh, uint32_t pc) {
    if (!(regs[reg_sr] & sr_lf)) return false;
    const cycle_flow_signals::loop_rec inner = {.la = uint16_t(regs[reg_la]),
                                                .start = uint16_t(ssh[regs[reg_sp] & 0xf]),
                                                .left = 0,
                                                .forever = 0};
    return holds_pc(inner, pc & 0xffff);
}

void pipe_loop_restart(cycle_ctx *ctx, bool held_before) {
    cycle_flow_signals &f = ctx->sig.flow;
    f.loop_depth = f.loop_fetch_depth = 0;
    f.loop_turn = 0;
    ctx->loop_end_owed = 0;
    ctx->loop_break = 0;
    // The stack extension's words have moved already: the restarted
    // pipeline runs no sequence still owed for them.
    ctx->ext_owed = 0;
    cycle_flow_signals::loop_rec found[loop_recs_kept];
    const int n = loops_on_stack(ctx, found);
    // Else the fetch keeps no loop, as before.  A debugger write of sp or
    // of the top entry does not move pc out of the loop it was in: the
    // loop's end then turns to the edited top, as fast mode's does.
    const uint32_t pc = dp_regs(ctx)[reg_pc] & 0xffff;
    if (n == 0 || !(held_before || holds_pc(found[0], pc))) return;
    for (int i = 0; i < n; i++)
        f.loop_recs[i] = found[n - 1 - i];
    f.loop_depth = f.loop_fetch_depth = uint8_t(n);
    // A loop whose la is its start: its word there (the first instruction
    // of the body, so an instruction's first word) may have a second, and
    // then the fetch turns after that (as loop_start finds it).
    if (found[0].start == found[0].la) {
        uint32_t word[2] = {0, 0};
        core_mem_read(space_p, found[0].la, word);
        if (pipe_two_word_insn(pipe_runs_as(word[0] & 0xffffff))) f.loop_recs[n - 1].ext_at_la = 1;
    }
    // A loop of one word runs as a repeat that the fetch is not in (as
    // loop_start arms it), unless rep is repeating the word already.
    if (found[0].start == found[0].la && !f.loop_recs[n - 1].ext_at_la && !f.rep_armed) {
        f.loop_fetch_depth = uint8_t(n - 1);
        if (found[0].left > 1) {
            dp_regs(ctx)[reg_saved_lc] = 1;
            f.rep_armed = rep_armed_at_la;
        }
    }
}

void pipe_rep_restart(cycle_ctx *ctx) {
    // The instruction-level model is repeating the word at pc: decode
    // repeats it for the runs lc has left and then gives lc its saved
    // value back.
    if (ctx->rep_active != 1) return;
    dp_regs(ctx)[reg_saved_lc] = ctx->saved_lc;
    ctx->sig.flow.rep_armed = rep_armed_at_pc;
}

bool pipe_loop_irq_may_enter(const cycle_ctx *ctx) {
    const cycle_flow_signals &f = ctx->sig.flow;
    const cycle_side *side = cycle_ctx_side(ctx);
    const uint32_t *r = side ? side->regs : ctx->regs;
    // No loop kept (the loop flag may still be set: a move into sr, or a
    // loop's end that turned to an entry outside the loop): the fetch
    // makes no turn the vector could cut short.
    if (!f.loop_depth) return true;
    if (f.loop_depth > loop_recs_kept || f.loop_fetch_depth != f.loop_depth || f.loop_turn)
        return false;
    const cycle_flow_signals::loop_rec &t = f.loop_recs[f.loop_depth - 1];
    const uint32_t la = r[reg_la] & 0xffff;
    if (t.la != la) return false;
    const uint32_t fetched = ctx->lat.fetch_next_pc & 0xffff;
    const uint32_t last = (f.merged_pc + (pipe_two_word_insn(ctx->lat.flow.merged_word) ? 1u : 0u)) & 0xffff;
    const uint32_t end = fetch_end(t);
    // Behind an instruction outside the loop's words while the fetch is
    // outside them too (the program went on past a shared last word with
    // the outer loop's entries kept, or jumped out): no turn is on its way
    // for the vector to cut short.
    const auto outside = [&](uint32_t a) { return a < t.start || a > end; };
    if (outside(f.merged_pc & 0xffff) && outside(last) && outside(fetched)) return true;
    if (f.merged_pc < t.start) return false;
    // Behind a body instruction before la while the fetch has not passed
    // la (at la itself its turn is not made yet: the vector's flush undoes
    // it).  la here is the word the fetch turns after.
    if (last < end) return fetched <= end;
    return pipe_loop_irq_turn_return(ctx) != 0;
}

namespace {
// The instruction names lc among its operands (a move of lc in or out, a
// bit test or count of it).  Its register side takes lc after the turn
// only once the next instruction has entered decode, which a vector's
// fetch behind it puts off past the move's own read or write.
bool names_lc(const cycle_ctx *ctx) {
    decoded_insn d{};
    d.opcode = int32_t(ctx->lat.flow.merged_word & 0xffffff);
    uint32_t flags = 0;
    const uint32_t *r = dp_regs(const_cast<cycle_ctx *>(ctx));
    core_decode_insn(d, r[reg_sr], r[reg_omr], &flags);
    for (const insn_operand &o : d.move_operand)
        if (o.mode == opm_register && o.reg == reg_lc) return true;
    return false;
}
} // namespace

uint32_t pipe_loop_irq_turn_return(const cycle_ctx *ctx) {
    const cycle_flow_signals &f = ctx->sig.flow;
    const cycle_side *side = cycle_ctx_side(ctx);
    const uint32_t *r = side ? side->regs : ctx->regs;
    if (!f.loop_depth || f.loop_depth > loop_recs_kept || f.loop_fetch_depth != f.loop_depth || f.loop_turn ||
        !(r[reg_sr] & sr_lf) || cw_m(ctx, cw3("jump")))
        return 0;
    const cycle_flow_signals::loop_rec &t = f.loop_recs[f.loop_depth - 1];
    const uint32_t la = r[reg_la] & 0xffff;
    const uint32_t last = (f.merged_pc + (pipe_two_word_insn(ctx->lat.flow.merged_word) ? 1u : 0u)) & 0xffff;
    if (t.la != la || last != fetch_end(t) || f.merged_pc < t.start) return 0;
    // The fetch runs ahead of the step: at or before the step's word it
    // has turned back to the start (on the last turn it has left the loop,
    // and the depths differ).
    const uint32_t fetched = ctx->lat.fetch_next_pc & 0xffff;
    if (fetched < t.start || fetched > f.merged_pc) return 0;
    // A last instruction that moves lc is left whole: the request waits
    // for the next one (the register side counts the turn as it enters).
    if (names_lc(ctx)) return 0;
    return 0x10000u | t.start;
}

bool pipe_loop_read_owed(cycle_ctx *ctx, uint32_t reg, uint32_t *value) {
    const uint32_t owed = ctx->loop_read_owed;
    if (reg == reg_la && (owed & owed_la)) {
        if (!(owed & owed_la_hold)) ctx->loop_read_owed &= ~(owed_la | owed_la_word);
        *value = owed & owed_la_word;
        return true;
    }
    if (reg == reg_lc && (owed & owed_lc_after)) {
        *value = owed & 0xffff;
        return true;
    }
    if (reg == reg_sr && (owed & owed_sr)) {
        if (!(owed & owed_sr_hold)) ctx->loop_read_owed &= ~(owed_sr | owed_sr_flags);
        *value = (owed & owed_sr_flags) >> 8;
        return true;
    }
    return false;
}

uint32_t pipe_loop_trap_turn_return(const cycle_ctx *ctx, uint32_t pc) {
    const cycle_flow_signals &f = ctx->sig.flow;
    const cycle_side *side = cycle_ctx_side(ctx);
    const uint32_t *r = side ? side->regs : ctx->regs;
    if (!f.loop_depth || f.loop_depth > loop_recs_kept || !(r[reg_sr] & sr_lf)) return 0;
    const cycle_flow_signals::loop_rec &t = f.loop_recs[f.loop_depth - 1];
    const uint32_t la = r[reg_la] & 0xffff;
    if (t.la != la || (pc & 0xffff) != la || t.ext_at_la) return 0;
    // A one-word loop running as a repeat has counted the turn just run
    // already when it stops repeating (pipe_loop_tail).
    const uint32_t lc = r[reg_lc] & 0xffff;
    if (!t.forever && lc <= 1) return 0;
    return 0x10000u | t.start;
}

bool pipe_loop_ext_step_ends_turn(const cycle_ctx *ctx) {
    const cycle_flow_signals &f = ctx->sig.flow;
    if (!f.squash_req_prev || f.merged_end || cw_m(ctx, cw3("squash_req")) ||
        !pipe_two_word_insn(ctx->lat.flow.merged_word))
        return false;
    return pipe_loop_irq_turn_return(ctx) != 0;
}
