// The shape handlers of the fast run's tight loop (see core/fast_shapes.h),
// inline: the loop runs them through fsim_shape_run, one switch on the
// entry's shape, so that a handler shares the loop's registers.
//
// Each handler is the kept step (fsim_run_kept) of its shape with what the
// tight loop guarantees taken as given: the arbitration found nothing, no
// interrupt is being entered or served, no write waits in the cycle
// model's lists, the write queue is empty and the step state is bound to
// the current device.  Before it changes anything it asks what would make
// the step take a path it does not know (the last count of a repeat, the
// end of the last turn of a hardware loop, a modifier only the address
// unit steps by) and declines; the loop then runs the kept step.
#pragma once

#include "core/alu_exec.h"
#include "core/alu_handlers.h"
#include "core/alu_mul.h"
#include "core/alu_pipe_port.h"
#include "core/fast_shapes.h"
#include "core/fast_step_parts.h"
#include "core/pipe_regs.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/pipe_rollback.h"

namespace fsim_shapes {

// The loop control of the step, asked before the shape changes anything
// (nothing a shape changes before its loop control is sr, la or lc): what
// the step's loop control will do, or loop_declined when the step would
// take a path other than the shape's (the last count of a repeat, or the
// end of the last turn of a loop).  A repeat that goes on (loop_repeat)
// counts lc down and runs the instruction again; the loop's end is not
// looked at then.  (loop_turn_end: loop_end as whole turns of a run of
// shapes take it, run_loop_next.)
enum loop_state : int { loop_declined, loop_none, loop_inside, loop_end, loop_repeat, loop_turn_end };
inline __attribute__((always_inline)) loop_state loop_known(const cycle_ctx *c,
                                                            const fsim_entry &e, uint32_t pc) {
    if (c->rep_active != 0)
        return c->rep_active == 1 && c->regs[reg_lc] != 1 ? loop_repeat : loop_declined;
    const uint32_t *regs = c->regs;
    uint32_t sr = regs[reg_sr];
    if (!(sr & fsim_sr_lf)) return loop_none;
    uint32_t last = (pc + e.length - 1) & 0xffffff;
    if (last != (regs[reg_la] & pipe_binding.masks[reg_la])) return loop_inside;
    return regs[reg_lc] != 1 || (sr & fsim_sr_fv) ? loop_end : loop_declined;
}

// The step's loop control in the state loop_known found: la is read, and
// at the loop's last address the count goes down and the next pc is the
// loop's start.
inline __attribute__((always_inline)) void loop_control(cycle_ctx *c, loop_state state) {
    if (state == loop_none) return;
    uint32_t *regs = c->regs;
    if (state == loop_repeat) {
        pipe_store_now(reg_lc, regs[reg_lc] - 1);
        c->next_pc = c->insn_pc;
        cur_dev_state->run_flags |= run_rep_done;
        return;
    }
    // pipe_read_register of la, a plain word of the core table.
    static_assert(reg_la < core_table_rows && reg_la < core_reg_words);
    pipe_binding.flags[reg_la] |= reg_mark_read;
    regs[reg_la] &= pipe_binding.masks[reg_la];
    if (state != loop_end) return;
    pipe_store_now(reg_lc, regs[reg_lc] - 1);
    c->next_pc = c->ssh_stack[regs[reg_sp] & 0xf];
}

// The step's start, as fsim_run_kept and its body make it.
inline __attribute__((always_inline)) void step_begin(cycle_ctx *c, const fsim_entry &e, uint32_t pc) {
    fsim_quiet_start(c, pc);
    c->next_pc = (pc + e.length) & 0xffffff;
}

// The step's end: no interrupt entered, the stack extension, the deferred
// writes, the cycles and the pc hand-off.  The wait states of the next
// fetch are the loop's for its block (fsim_run_state::fetch).  Queued: the
// shape may have queued register writes; one that stores at once leaves
// the queue as every step's end leaves it, empty.
template <bool Queued = true>
inline __attribute__((always_inline)) void step_end(cycle_ctx *c, fsim_run_state &r,
                                                    const fsim_entry &e) {
    dev_state *st = r.st;
    c->irq_entered = 0;
    // No shape pushes or pops the system stack, so no stack-extension
    // request: fsim_run_settle cleared the last kept step's request (every
    // step clears it at its start; nothing reads it in between).
    if constexpr (Queued) {
        if (pipe_queue.count)
            pipe_apply_write_queue();
        else
            pipe_queue_reset();
    }
    if (c->pending_writes.count | c->write_log.count) {
        c->write_log = c->pending_writes;
        c->pending_writes.count = 0;
    }
    c->lat.ws_total += fsim_fetch_wait_states(r.fetch, c, c->next_pc);
    st->cycle_count += c->lat.ws_total += e.insn->base_extra;
    uint32_t next = c->next_pc;
    c->insn_pc = next;
    c->regs[reg_pc] = next;
    c->lat.cm_pc = next;
    c->lat.cm_fetch = next;
    st->pc = next & 0xffff;
    st->run_flags |= run_insn_done;
    st->insn_count++;
}

// pipe_write_accumulator_sr where no register has output files and the
// marks are made already: the words and sr stored at once.  (The write
// queue's room, which it takes the three entries off, is emptied by the
// step's end.)
inline __attribute__((always_inline)) void store_accumulator_sr(uint32_t low, uint32_t w0,
                                                                uint32_t w1, uint32_t w2,
                                                                uint32_t sr) {
    uint32_t *regs = pipe_binding.ctx->regs;
    const uint32_t *masks = pipe_binding.masks;
    regs[low] = w0 & masks[low];
    regs[low + 1] = w1 & masks[low + 1];
    regs[low + 2] = w2 & masks[low + 2];
    regs[reg_sr] = sr & masks[reg_sr];
}

// An instruction whose step is its loop control alone (nop, and moves
// without transfers or data ALU operation).
inline __attribute__((always_inline)) bool shape_bare(const fsim_entry &e, fsim_run_state &r, uint32_t pc) {
    cycle_ctx *c = r.c;
    loop_state loop = loop_known(c, e, pc);
    if (loop == loop_declined) return false;
    step_begin(c, e, pc);
    loop_control(c, loop);
    step_end<false>(c, r, e);
    return true;
}

// inc (Down false) and dec on accumulator words low, mid, ext with sr, as
// alu_run_inc and alu_run_dec run them between core_sr_to_csim and
// core_sr_from_csim, straight on the top-aligned 40-bit value as
// alu_mul::multiply_direct runs a multiply: the carry is the host's
// unsigned carry or borrow, V its signed overflow, SM saturates without
// rounding, and N U E Z follow from the result.  Returns the new sr.
template <bool Down>
inline __attribute__((always_inline)) uint32_t step_by_one(uint32_t &low, uint32_t &mid,
                                                           uint32_t &ext, uint32_t sr) {
    using namespace alu_mul;
    const uint64_t d = uint64_t(ext & 0xFF) << 56 | uint64_t(mid & 0xFFFF00) << 32 |
                       uint64_t(low & 0xFFFF00) << 16;
    constexpr int64_t one = int64_t(1) << 24; // bit 0 of the 40-bit value
    int64_t r;
    uint32_t flags = 0;
    if constexpr (Down) {
        if (d == 0) flags |= ccr_c; // the borrow: 0 - 1
        if (__builtin_sub_overflow(int64_t(d), one, &r)) flags |= ccr_v | ccr_l;
    } else {
        if (__builtin_add_overflow(int64_t(d), one, &r)) flags |= ccr_v | ccr_l;
        if (uint64_t(r) < d) flags |= ccr_c; // the carry out of bit 39
    }
    if (sr & sr_sm) {
        // Bits 39, 32 and 31 of the value must agree.
        uint64_t u = uint64_t(r);
        unsigned v = unsigned(u >> 61 & 4) | unsigned(u >> 55 & 2) | unsigned(u >> 55 & 1);
        if (v != 0 && v != 7) {
            flags |= ccr_v | ccr_l;
            r = v < 4 ? int64_t(0x007FFFFFFFull << 24) : int64_t(0xFF80000000ull << 24);
        }
    }
    flags |= nue_by_top.row[(sr >> 10) & 3][uint64_t(r) >> 53];
    if (r == 0) flags |= ccr_z;
    uint64_t u = uint64_t(r);
    low = uint32_t(u >> 16) & 0xFFFF00;
    mid = uint32_t(u >> 32) & 0xFFFF00;
    ext = uint32_t(u >> 56);
    return (sr & 0xFFFF & ~ccr_arith) | flags;
}

// inc (Down false) or dec on one accumulator alone, the counting operations
// of loops: as shape_accumulator runs them, in a handler of their own.
template <bool Down>
inline __attribute__((always_inline)) bool shape_count(const fsim_entry &e, fsim_run_state &r, uint32_t pc) {
    cycle_ctx *c = r.c;
    loop_state loop = loop_known(c, e, pc);
    if (loop == loop_declined) return false;
    step_begin(c, e, pc);
    loop_control(c, loop);
    uint32_t low = e.arg[fsim_arg_low];
    uint32_t w0, w1, w2;
    pipe_peek_accumulator(low, w0, w1, w2);
    uint32_t sr = step_by_one<Down>(w0, w1, w2, c->regs[reg_sr]);
    if (r.quiet) {
        store_accumulator_sr(low, w0, w1, w2, sr);
        step_end<false>(c, r, e);
    } else {
        pipe_write_accumulator_sr(low, w0, w1, w2, sr);
        step_end(c, r, e);
    }
    return true;
}

// A data ALU operation on one accumulator alone (neg, abs, asl, rnd and
// their like, without transfers; inc and dec are shape_count's):
// core_alu_execute_decoded of its decode, reading the accumulator as the
// plain shapes read it.
inline __attribute__((always_inline)) bool shape_accumulator(const fsim_entry &e, fsim_run_state &r, uint32_t pc) {
    cycle_ctx *c = r.c;
    loop_state loop = loop_known(c, e, pc);
    if (loop == loop_declined) return false;
    step_begin(c, e, pc);
    loop_control(c, loop);
    const alu_decoded &dec = e.insn->alu;
    uint32_t low = e.arg[fsim_arg_low];
    alu_handler run = core_alu_ops[dec.op].run;
    uint32_t image = core_sr_to_csim(c->regs[reg_sr]);
    alu_ctx x = {};
    x.plus = dec.plus;
    x.dest_code = dec.d_out;
    x.src_mid = e.arg[fsim_arg_imm];
    pipe_peek_accumulator(low, x.dst_low, x.dst_mid, x.dst_ext);
    alu_shape_source(dec, x);
    x.dst_low &= ~0xFFu, x.dst_mid &= ~0xFFu, x.src_low &= ~0xFFu, x.src_mid &= ~0xFFu;
    run(x, image);
    pipe_write_accumulator_sr(low, x.res_low, x.res_mid, x.res_ext, core_sr_from_csim(image));
    step_end(c, r, e);
    return true;
}

// The settled lane's block of a read of x or y memory below $10000 whose
// block has the read rings of the device's records; null for any other
// read (lane_read in core/fast_sim_operands.cpp asks the same).
inline __attribute__((always_inline)) const class_block *
lane_block(const class_map *m, const dev_debug *db, uint32_t addr, int space) {
    static_assert(int(ops_x) == int(space_x) && int(ops_y) == int(space_y),
                  "x and y operands name their spaces");
    if ((addr >> 16) | (uint32_t(space - ops_x) >> 1)) return nullptr;
    static_assert(sizeof(class_block) == 1u << class_block_bits && sizeof(m->blocks[0]) == 0x10000,
                  "a block's offset is its space and address bits");
    const class_block *b = reinterpret_cast<const class_block *>(
        reinterpret_cast<const char *>(m->blocks) +
        ((uint32_t(space) << 16 | addr) & ~((1u << class_block_bits) - 1)));
    return b->rings_of == db->region_display ? b : nullptr;
}

// What a read through the lane logs: its rings' records.  (Fast mode keeps
// no event log: pipe_event_post.)
inline __attribute__((always_inline)) void lane_log(dev_debug *db, const class_block *b,
                                                    uint32_t addr, uint64_t epoch) {
    db->rings_totalled |= b->log_rows;
    if (dbg_access_ring *r0 = b->read_rings[0]) dbg_ring_record(r0, addr, 0, epoch);
    if (dbg_access_ring *r1 = b->read_rings[1]) dbg_ring_record(r1, addr, 0, epoch);
}

// fsim_read_pair_settled where both reads take the lane, asked for both
// before either is made (the lane's tests change nothing): the reads as
// the lane makes them one after the other.  Any other pair takes
// fsim_read_pair_settled.
inline __attribute__((always_inline)) uint64_t read_pair_lane(fsim_run_state &r, uint32_t a0,
                                                              int s0, uint32_t a1, int s1) {
    cycle_ctx *c = r.c;
    dev_debug *db = cur_dev_debug;
    if (!(c->write_log.count | c->pending_writes.count)) {
        const class_map *m = mem_last_map;
        const class_block *b0 = lane_block(m, db, a0, s0);
        const class_block *b1 = lane_block(m, db, a1, s1);
        if (b0 && b1) {
            uint32_t v0 = b0->words[a0 - b0->start];
            c->phase = phase_1100;
            uint64_t epoch = db->ring_epoch;
            lane_log(db, b0, a0, epoch);
            uint32_t v1 = b1->words[a1 - b1->start];
            lane_log(db, b1, a1, epoch);
            return v0 | uint64_t(v1) << 32;
        }
    }
    return fsim_read_pair_settled(a0, s0, a1, s1);
}

// The multiply-accumulate of a pair shape and its two moves, after both
// reads: the data ALU reads its two words, the accumulator and sr are
// stored, then the words read (v0 of x, v1 of y) go to their registers.
template <uint32_t low>
inline __attribute__((always_inline)) void pair_mac_moves(const fsim_insn &in, uint32_t *regs,
                                                          const uint32_t *masks, uint32_t v0,
                                                          uint32_t v1) {
    const decoded_insn &d = in.d;
    uint32_t w0, w1, w2;
    pipe_peek_accumulator(low, w0, w1, w2);
    uint32_t plain = in.alu_plain;
    uint32_t s1c = plain & 0xff, s2c = (plain >> 16) & 0xff;
    uint32_t f1 = regs[s1c] &= masks[s1c];
    uint32_t f2 = regs[s2c] &= masks[s2c];
    uint32_t sr = alu_mul::multiply_direct<true>(f1, f2, in.alu.plus, w0, w1, w2, regs[reg_sr]);
    store_accumulator_sr(low, w0, w1, w2, sr);
    uint32_t code0 = uint32_t(d.move_operand[1].reg), code1 = uint32_t(d.move_operand[3].reg);
    regs[code0] = (((v0 + uint32_t(d.move_operand[0].value)) & 0xffff) << 8) & masks[code0];
    regs[code1] = (((v1 + uint32_t(d.move_operand[2].value)) & 0xffff) << 8) & masks[code1];
}

// shape_move_pair where no register has output files: the same stores
// without the marks (the kept step made them in this marks generation, and
// every run makes them alike), the reads through the settled lane while
// the class map stays the one the loop asked for.
template <uint32_t low>
inline __attribute__((always_inline)) bool pair_quiet(const fsim_entry &e, fsim_run_state &r,
                                                      uint32_t pc, loop_state loop, uint32_t n0, uint32_t n1,
                                                      uint32_t m0, uint32_t m1, uint32_t o0,
                                                      uint32_t o1) {
    cycle_ctx *c = r.c;
    const fsim_insn &in = *e.insn;
    const decoded_insn &d = in.d;
    uint32_t *regs = c->regs;
    const uint32_t *masks = pipe_binding.masks;
    uint32_t rc0 = reg_r0 + n0, rc1 = reg_r0 + n1;
    step_begin(c, e, pc);
    uint32_t a0 = regs[rc0] &= masks[rc0];
    uint32_t u0 = fsim_step_in_block(a0, m0, o0, 0);
    uint32_t a1 = regs[rc1] &= masks[rc1];
    uint32_t u1 = fsim_step_in_block(a1, m1, o1, 0);
    loop_control(c, loop);
    const insn_operand &src0 = d.move_operand[0];
    const insn_operand &src1 = d.move_operand[2];
    uint64_t words = r.lane && mem_last_map == r.lane_map
                         ? read_pair_lane(r, a0 & 0xffff, src0.space, a1 & 0xffff, src1.space)
                         : fsim_read_pair(a0 & 0xffff, src0.space, a1 & 0xffff, src1.space);
    regs[rc0] = u0 & masks[rc0];
    regs[rc1] = u1 & masks[rc1];
    // The data ALU (alu_port_multiply) reads its two words, then the
    // accumulator and sr are stored, then the two words read.
    pair_mac_moves<low>(in, regs, masks, uint32_t(words), uint32_t(words >> 32));
    step_end<false>(c, r, e);
    return true;
}

// A multiply-accumulate on accumulator `low` (reg_a0 or reg_b0) with its
// two (Rn)+ reads of x and y memory into a word of x and a word of y: the
// kept step with its handler's short path (h_move_pair_on in
// core/fast_sim_handlers.cpp) in one, the address updates stored after the
// reads, the accumulator and sr after the data ALU's reads and the data
// words last, as the apply of the write queue would store and mark them.
// That path's conditions hold in the tight loop but for the output files,
// asked here: with any on the registers it writes, the kept step runs.
template <uint32_t low>
inline __attribute__((always_inline)) bool shape_move_pair(const fsim_entry &e, fsim_run_state &r, uint32_t pc) {
    cycle_ctx *c = r.c;
    loop_state loop = loop_known(c, e, pc);
    if (loop == loop_declined) return false;
    const fsim_insn &in = *e.insn;
    const decoded_insn &d = in.d;
    uint32_t *regs = c->regs;
    uint32_t *flags = pipe_binding.flags;
    uint32_t n0 = e.arg[fsim_arg_n0], n1 = e.arg[fsim_arg_n1];
    uint32_t m0 = regs[reg_m0 + n0], m1 = regs[reg_m0 + n1];
    uint32_t o0 = fsim_modifier_block(m0), o1 = fsim_modifier_block(m1);
    if (o0 == fsim_agu || o1 == fsim_agu) return false;
    uint32_t rc0 = reg_r0 + n0, rc1 = reg_r0 + n1;
    uint32_t dc0 = e.arg[fsim_arg_dst0], dc1 = e.arg[fsim_arg_dst1];
    if (r.quiet) return pair_quiet<low>(e, r, pc, loop, n0, n1, m0, m1, o0, o1);
    if (fsim_pair_outputs<low>(flags, rc0, rc1, dc0, dc1)) return false;
    step_begin(c, e, pc);
    const uint32_t *masks = pipe_binding.masks;
    flags[rc0] |= reg_mark_read;
    uint32_t a0 = regs[rc0] &= masks[rc0];
    uint32_t u0 = fsim_step_in_block(a0, m0, o0, 0);
    flags[rc1] |= reg_mark_read;
    uint32_t a1 = regs[rc1] &= masks[rc1];
    uint32_t u1 = fsim_step_in_block(a1, m1, o1, 0);
    loop_control(c, loop);
    const insn_operand &src0 = d.move_operand[0];
    const insn_operand &src1 = d.move_operand[2];
    uint64_t words = fsim_read_pair(a0 & 0xffff, src0.space, a1 & 0xffff, src1.space);
    regs[rc0] = u0 & masks[rc0];
    flags[rc0] |= reg_mark_written;
    regs[rc1] = u1 & masks[rc1];
    flags[rc1] |= reg_mark_written;
    fsim_pair_finish<low>(in, words);
    step_end<false>(c, r, e);
    return true;
}

// The shapes as a run of them (fsim_shape_block_run) takes them: the step
// without its frame (the pc hand-off, the cycle and instruction counts and
// the fields every step writes alike), which the run keeps in the loop's
// locals and writes back when it ends.  A body declines, changing nothing,
// wherever its shape's handler would take a path it does not know or the
// frame could not be left to the run: the last turn of a loop, a modifier
// only the address unit steps by, or a read the settled lane does not
// serve.  The caller has found no register with output files (quiet), the
// class map the one the lane was asked for and no repeat.  `step` is the
// number of the run's steps before this one (the access rings' epoch of
// this instruction is the run's first one's plus step).
//
// Nothing a run takes changes sr's LF, la or the repeat (the end of a
// loop's last turn is declined): the run reads LF and la once (run_loop),
// and the read of la that the loop control makes in every step of a loop
// (its mark and its masked word, the same each time) is made once when
// the run ends (run_loop_end).  Nor does it change the class map or the
// blocks' rings: the lane's block of each of the pair's two reads is kept
// by its space and block number while the reads stay in it.
//
// The access rings of the pair's reads are written when the run ends, or
// before a block whose rings differ is taken (flush_reads): of a ring only
// the last dbg_ring_size records stay, so the run keeps the reads of its
// last dbg_ring_size pair steps and the number of the others, and writes
// the rings as recording every read would have left them.
struct run_loop {
    bool lf;     // sr's LF
    uint32_t la; // la as the loop control reads it
    // The run's number above the generation of its rings below: a pair
    // entry's reads found under another tag are found again.
    uint64_t tag;
    uint64_t epoch0; // the rings' epoch of the run's first step
    // The read rings of the pair's two reads since the last flush, and the
    // pair steps since (the last dbg_ring_size of them in `trail`).
    dbg_access_ring *rings[2][2];
    uint32_t steps;
    struct read_pair {
        uint32_t addr[2];
        uint32_t step; // the run's steps before it: its epoch is epoch0 + step
    } trail[dbg_ring_size];
};
inline run_loop run_loop_start(const cycle_ctx *c, uint64_t run, uint64_t epoch0) {
    run_loop lp;
    lp.epoch0 = epoch0;
    lp.lf = (c->regs[reg_sr] & fsim_sr_lf) != 0;
    lp.la = c->regs[reg_la] & pipe_binding.masks[reg_la];
    lp.tag = run << 20;
    lp.rings[0][0] = lp.rings[0][1] = lp.rings[1][0] = lp.rings[1][1] = nullptr;
    lp.steps = 0;
    return lp;
}
// The rings' records of the pair steps kept in lp, in the order the steps
// made them: the older steps' reads only counted (the total, the place of
// the newest record), as their records would all have been overwritten
// and each step has an epoch of its own; the last ones recorded.
inline void flush_reads(run_loop &lp) {
    const uint32_t n = lp.steps;
    if (n == 0) return;
    const uint32_t kept = n < uint32_t(dbg_ring_size) ? n : uint32_t(dbg_ring_size);
    for (auto &slot : lp.rings)
        for (dbg_access_ring *ring : slot)
            if (ring) {
                ring->total += n - kept;
                ring->newest = int32_t(uint32_t(ring->newest) + n - kept) & (dbg_ring_size - 1);
            }
    for (uint32_t j = n - kept; j < n; j++) {
        const run_loop::read_pair &t = lp.trail[j & (dbg_ring_size - 1)];
        for (int k = 0; k < 2; k++)
            for (dbg_access_ring *ring : lp.rings[k])
                if (ring) dbg_ring_record(ring, t.addr[k], 0, lp.epoch0 + t.step);
    }
    lp.steps = 0;
}
inline void run_loop_end(cycle_ctx *c, run_loop &lp) {
    flush_reads(lp);
    if (!lp.lf) return;
    pipe_binding.flags[reg_la] |= reg_mark_read;
    c->regs[reg_la] &= pipe_binding.masks[reg_la];
}
// loop_known and loop_control of a step in a run: the next pc, or
// declined (false) at the end of a loop's last turn.
inline __attribute__((always_inline)) bool run_loop_step(const cycle_ctx *c, const fsim_entry &e,
                                                         const run_loop &lp, loop_state &state) {
    state = loop_none;
    if (!lp.lf) return true;
    if (e.last != lp.la) {
        state = loop_inside;
        return true;
    }
    const uint32_t *regs = c->regs;
    if (regs[reg_lc] == 1 && !(regs[reg_sr] & fsim_sr_fv)) return false;
    state = loop_end;
    return true;
}
// The loop control as a body asks it: run_loop_step (Known loop_declined),
// or the state its caller knows (the steps of a loop's turn, run_shapes).
template <loop_state Known>
inline __attribute__((always_inline)) bool run_loop_known(const cycle_ctx *c, const fsim_entry &e,
                                                          const run_loop &lp, loop_state &state) {
    if constexpr (Known == loop_declined) {
        return run_loop_step(c, e, lp, state);
    } else {
        state = Known;
        return true;
    }
}
// loop_turn_end: the loop's end in whole turns of the loop (run_shapes),
// which leave lc's written mark to the run.
inline __attribute__((always_inline)) uint32_t run_loop_next(cycle_ctx *c, const fsim_entry &e,
                                                             loop_state state) {
    if (state != loop_end && state != loop_turn_end) return e.fall;
    uint32_t *regs = c->regs;
    // pipe_store_now of lc where no register has output files, as in every
    // step of a run.
    regs[reg_lc] = (regs[reg_lc] - 1) & pipe_binding.masks[reg_lc];
    if (state == loop_end) pipe_binding.flags[reg_lc] |= reg_mark_written;
    return c->ssh_stack[regs[reg_sp] & 0xf];
}

// The bodies leave the next pc in `next` (the run stores it in the context
// when it ends).
template <loop_state Known>
inline __attribute__((always_inline)) bool block_bare(const fsim_entry &e, fsim_run_state &r,
                                                      const run_loop &lp, uint32_t &next) {
    cycle_ctx *c = r.c;
    loop_state loop;
    if (!run_loop_known<Known>(c, e, lp, loop)) return false;
    next = run_loop_next(c, e, loop);
    return true;
}

template <bool Down, loop_state Known>
inline __attribute__((always_inline)) bool block_count(const fsim_entry &e, fsim_run_state &r,
                                                       const run_loop &lp, uint32_t &next) {
    cycle_ctx *c = r.c;
    loop_state loop;
    if (!run_loop_known<Known>(c, e, lp, loop)) return false;
    next = run_loop_next(c, e, loop);
    uint32_t low = e.arg[fsim_arg_low];
    uint32_t w0, w1, w2;
    pipe_peek_accumulator(low, w0, w1, w2);
    uint32_t sr = step_by_one<Down>(w0, w1, w2, c->regs[reg_sr]);
    store_accumulator_sr(low, w0, w1, w2, sr);
    return true;
}

// What block_pair keeps of a pair entry for the run (fsim_entry::pair_tag
// and after), found for the reads at x0 and x1: both must take the lane
// and both modifiers step within a block.  A block whose rings are not
// the run's rings so far ends the records kept of those (flush_reads) and
// starts a generation of the tag.  False, having changed nothing the step
// reads, when the entry declines.
inline __attribute__((noinline)) bool pair_find(fsim_entry &e, fsim_run_state &r, run_loop &lp,
                                                uint32_t x0, uint32_t x1) {
    if (!r.lane) return false;
    const uint32_t *regs = r.c->regs;
    const uint32_t m0 = regs[reg_m0 + e.arg[fsim_arg_n0]], m1 = regs[reg_m0 + e.arg[fsim_arg_n1]];
    const uint32_t o0 = fsim_modifier_block(m0), o1 = fsim_modifier_block(m1);
    if (o0 == fsim_agu || o1 == fsim_agu) return false;
    const decoded_insn &d = e.insn->d;
    dev_debug *db = r.db;
    const class_block *b0 = lane_block(r.lane_map, db, x0, d.move_operand[0].space);
    const class_block *b1 = lane_block(r.lane_map, db, x1, d.move_operand[2].space);
    if (!b0 || !b1) return false;
    if (b0->read_rings[0] != lp.rings[0][0] || b0->read_rings[1] != lp.rings[0][1] ||
        b1->read_rings[0] != lp.rings[1][0] || b1->read_rings[1] != lp.rings[1][1]) {
        flush_reads(lp);
        lp.rings[0][0] = b0->read_rings[0], lp.rings[0][1] = b0->read_rings[1];
        lp.rings[1][0] = b1->read_rings[0], lp.rings[1][1] = b1->read_rings[1];
        lp.tag++;
    }
    db->rings_totalled |= b0->log_rows | b1->log_rows;
    constexpr uint32_t block_mask = ~((1u << class_block_bits) - 1);
    e.pair_tag = lp.tag;
    e.pair_base[0] = x0 & block_mask, e.pair_base[1] = x1 & block_mask;
    e.pair_words[0] = b0->words, e.pair_words[1] = b1->words;
    e.pair_start[0] = b0->start, e.pair_start[1] = b1->start;
    e.pair_m[0] = m0, e.pair_m[1] = m1;
    e.pair_o[0] = o0, e.pair_o[1] = o1;
    return true;
}

// pair_quiet in a run: both reads must take the lane, which is asked
// before anything changes (the address registers' masked values are what
// the step reads; the masked store itself is overwritten by the update).
// The run starts only with both write lists empty, which no step of a run
// fills.  Nothing a run takes writes an m register, the class map or the
// blocks' rings: what pair_find found holds while the reads stay in the
// blocks it found them in, under the same tag.
template <uint32_t low, loop_state Known>
inline __attribute__((always_inline)) bool block_pair(fsim_entry &e, fsim_run_state &r,
                                                      run_loop &lp, uint32_t step,
                                                      uint32_t &next) {
    cycle_ctx *c = r.c;
    loop_state loop;
    if (!run_loop_known<Known>(c, e, lp, loop)) return false;
    uint32_t *regs = c->regs;
    const uint32_t *masks = pipe_binding.masks;
    const uint32_t rc0 = reg_r0 + e.arg[fsim_arg_n0], rc1 = reg_r0 + e.arg[fsim_arg_n1];
    const uint32_t a0 = regs[rc0] & masks[rc0], a1 = regs[rc1] & masks[rc1];
    const uint32_t x0 = a0 & 0xffff, x1 = a1 & 0xffff;
    if (e.pair_tag != lp.tag || ((x0 - e.pair_base[0]) | (x1 - e.pair_base[1])) >> class_block_bits)
        if (!pair_find(e, r, lp, x0, x1)) return false;
    next = run_loop_next(c, e, loop);
    const uint32_t v0 = e.pair_words[0][x0 - e.pair_start[0]];
    const uint32_t v1 = e.pair_words[1][x1 - e.pair_start[1]];
    c->phase = phase_1100;
    run_loop::read_pair &t = lp.trail[lp.steps++ & (dbg_ring_size - 1)];
    t.addr[0] = x0;
    t.addr[1] = x1;
    t.step = step;
    regs[rc0] = fsim_step_in_block(a0, e.pair_m[0], e.pair_o[0], 0) & masks[rc0];
    regs[rc1] = fsim_step_in_block(a1, e.pair_m[1], e.pair_o[1], 0) & masks[rc1];
    pair_mac_moves<low>(*e.insn, regs, masks, v0, v1);
    return true;
}

} // namespace fsim_shapes

// Runs the shape handler of an entry of the shape tier (see fsim_shape).
inline __attribute__((always_inline)) bool fsim_shape_run(const fsim_entry &e, fsim_run_state &r,
                                                          uint32_t pc) {
    using namespace fsim_shapes;
    switch (e.shape) {
    case fsim_shape_pair_a:
        return shape_move_pair<reg_a0>(e, r, pc);
    case fsim_shape_pair_b:
        return shape_move_pair<reg_b0>(e, r, pc);
    case fsim_shape_inc:
        return shape_count<false>(e, r, pc);
    case fsim_shape_dec:
        return shape_count<true>(e, r, pc);
    case fsim_shape_bare:
        return shape_bare(e, r, pc);
    case fsim_shape_accumulator:
        return shape_accumulator(e, r, pc);
    default:
        return false;
    }
}

// Runs the body of an entry whose shape a run takes (fsim_trait_block) as
// a run of shapes takes it; false when it declined, having changed nothing.
// Known: the loop control's state when the caller knows it (a loop's
// turn), loop_declined when the body asks.
template <fsim_shapes::loop_state Known = fsim_shapes::loop_declined>
inline __attribute__((always_inline)) bool fsim_shape_block_run(fsim_entry &e,
                                                                fsim_run_state &r,
                                                                fsim_shapes::run_loop &lp,
                                                                uint32_t step, uint32_t &next) {
    using namespace fsim_shapes;
    switch (e.shape) {
    case fsim_shape_pair_a:
        return block_pair<reg_a0, Known>(e, r, lp, step, next);
    case fsim_shape_pair_b:
        return block_pair<reg_b0, Known>(e, r, lp, step, next);
    case fsim_shape_inc:
        return block_count<false, Known>(e, r, lp, next);
    case fsim_shape_dec:
        return block_count<true, Known>(e, r, lp, next);
    case fsim_shape_bare:
        return block_bare<Known>(e, r, lp, next);
    case fsim_shape_none:
    case fsim_shape_accumulator:
        return false;
    }
    // Only the shapes above are kept in an entry.
    __builtin_unreachable();
}
