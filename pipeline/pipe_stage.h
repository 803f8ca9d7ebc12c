// The half-cycle stage evaluations of the cycle model and the pieces of
// them that tests and the other stages reach on their own: the sequencer
// word table, the address-register interlock, the instruction-flow terms
// of the second half, and the datapath blocks the evaluations call.
//
// A cycle evaluates the first half twice (phases 0x500 and 0x1100) and the
// second half twice (0x4200 and 0x10200):
//
//     first half, 0x500    A1-A8: register-code transfers and ports,
//                          merge-select clears, pre-decode bits, condition
//                          test, flow and hold latches, stage pair
//     first half, 0x1100   A1-A8 again, then B1-B17: fetch and decode
//                          latches, sequencer inputs, program addresses,
//                          ALU stage, write-back, decode stage, interlock,
//                          datapath blocks, memory requests, tail latches
//     second half, both    code transfers, interlock, flow terms, sequencer,
//                          merge, code selection, fetch terms, arbitration
//                          (0x4200 only), datapath blocks, stage pair,
//                          ALU stage and next addresses (0x10200 only)
//
// The compact forms run while a half is held: nothing of the instruction
// flow moves.
#pragma once

#include <cstdint>

#include "pipeline/cycle_ctx.h"

// -- interrupt-service sequencer --
//
// seq_word: bits 0-3 the sequencer state, bits 4-15 control outputs.
constexpr int stage_word_count = 13;
extern const uint32_t pipe_stage_words[stage_word_count];
// The next sequencer word for the flags (seq_flags, bit 0 lowest) and the
// state; 0x0001 for any state above 10.
const uint32_t &pipe_pick_stage_word(uint32_t flags, uint32_t state);

// -- address-register interlock --
//
// The registers the instruction in decode names (dec_word_a): na = bits
// 8-10, nb = 4 * (1 - bit 10) + 2 * bit 14 + bit 13, the latter counted
// only with bit 23 set.  A port-1 code conflicts when it names an address
// register (r, n or m: codes 16-39) of one of those numbers.
bool pipe_agu_code_conflict(uint32_t dec_word_a, uint32_t code, bool is_agu);
// The instruction in decode forms an address from the register field at
// bits 8-10 (the address-register interlock tests it): decode words that
// say so (agu_ea, b2_26), or the first step of movep between a peripheral
// and memory through an address register, which only the fixed movep rows
// mark (B2 bit 27, set by no other row).  Instructions that use the
// register only in a later step (lra Rn,D; movep between a peripheral and
// program memory) set b2_26 in their first step's rows, since the
// interlock is tested only as an instruction enters decode.
inline bool pipe_agu_interlock_use(const cycle_signals &s) {
    return (s.dec.cw_b2_26 || s.dec.cw_a2_24 || s.dec.cw_b2_27) && s.flow.agu_active;
}
// rep or do with its count in an address-unit register (rep S, do S with
// a code of 0x10-0x27 at bits 8-13, whose low three bits are bits 8-10 as
// for an address): the count is read at the loading step, so the
// instruction waits in decode, as an address's user does, while a move
// into a register of that number is on its way down port 1.
inline bool pipe_count_from_agu(uint32_t dec_word_a) {
    const uint32_t w = dec_word_a & 0xffc0ff, k = dec_word_a & 0x3800;
    return (w == 0x06c020 || w == 0x06c000) && (k == 0x1000 || k == 0x1800 || k == 0x2000);
}
// The instruction in decode takes part in the address-register interlock.
inline bool pipe_agu_interlock_on(const cycle_signals &s, uint32_t dec_word_a) {
    return pipe_agu_interlock_use(s) || (s.flow.agu_active && pipe_count_from_agu(dec_word_a));
}
// The port-1 code names an address-unit register (codes 0x10-0x27).
inline bool pipe_code_is_agu(uint32_t code) {
    uint32_t k = code & 0x38;
    return k == 0x10 || k == 0x18 || k == 0x20;
}
// First half, block B9: interlock, decode_wait, ctl_hazard's use,
// flow_change and agu_hold.
void pipe_first_interlock(cycle_ctx *ctx);
// Second half: agu_hz_1, agu_hz_12 and agu_wait.
void pipe_second_interlock(cycle_ctx *ctx);

// -- instruction-flow terms of the second half --
void pipe_flow_fetch_moves(cycle_ctx *ctx);  // fetch-latch moves, condition copies
void pipe_flow_conditions(cycle_ctx *ctx);   // fall-through and taken terms
void pipe_flow_squash(cycle_ctx *ctx);       // squash, fetch request, flow change
void pipe_flow_fetch_late(cycle_ctx *ctx);   // ibuf_alt2, pdb reload, tag, alt_pending
void pipe_flow_merge_selects(cycle_ctx *ctx);
void pipe_flow_holds(cycle_ctx *ctx);        // agu_hold, squash_cond, dec_ready, enables
void pipe_flow_injection(cycle_ctx *ctx);    // words of the register-edit path
void pipe_flow_addresses(cycle_ctx *ctx);    // program-address moves (after arbitration)
void pipe_flow_ack_term(cycle_ctx *ctx);     // the acknowledge term (phase 0x10200)
void pipe_flow_cond_reload(cycle_ctx *ctx);  // after the ALU stage (phase 0x10200)
void pipe_flow_cond_settle(cycle_ctx *ctx);  // a conditional jump's settled condition (first half)
void pipe_flow_kept_word(cycle_ctx *ctx);    // the word it kept for the way not taken, on pdb
// The bits the merge carries beside the control words (merged_b2_27,
// merged_b1_38x, agu_ea, merge_tail_flag), by the merge selects.
void pipe_merge_carried_bits(cycle_ctx *ctx);
// Bits 20 and 21 of M2 after the merge, from the merge selects; the
// stack bits of a call's or a return's jump step (M2 44-46).
void pipe_rewrite_m2_units(cycle_ctx *ctx);

// -- the sequencer and arbitration point of the second half --
void pipe_second_sequencer(cycle_ctx *ctx);
void pipe_second_arbitration(cycle_ctx *ctx);

// The pipeline's reset state: a restart leaves the pipeline as a stream
// of nops leaves it, so three completions precede the first instruction's.
void pipe_reset_flow(cycle_ctx *ctx);

// -- datapath blocks called by the evaluations --
//
// Register ports, system stack, status, address units, pins and memory
// requests of both halves.  Installed as a table so that tests can count
// or replace the blocks; the built-in table holds the blocks of
// pipeline/pipe_dp.h.
struct pipe_datapath_ops {
    void (*first_control)(cycle_ctx *ctx);  // seq_state outputs, pires, seq_flags, ack request (B2, B6)
    void (*first_regs)(cycle_ctx *ctx);     // sr and omr samples, wr_reg, stack and read ports (B3, B6, B7, B10)
    void (*first_address)(cycle_ctx *ctx);  // access flags, pins, address units, data_addr (B11-B13)
    void (*first_ack)(cycle_ctx *ctx);      // acknowledge on a rise of irq_ack_req (B14)
    void (*first_memory)(cycle_ctx *ctx, int compact); // write requests, peripheral read (B15, B16)
    void (*second_fetch)(cycle_ctx *ctx, int compact); // program-fetch unit terms (block 8)
    void (*second_regs)(cycle_ctx *ctx);    // write port, omr, sr, loops, sp, sc (blocks 9, 10)
    void (*second_bus)(cycle_ctx *ctx);     // pins, operands, address write-back (block 11)
    void (*second_reads)(cycle_ctx *ctx, int compact); // X, Y and P reads (block 12)
    void (*second_late)(cycle_ctx *ctx, int compact);  // settle loop, pc_next, next addresses (block 14)
};
void pipe_set_datapath(const pipe_datapath_ops *ops); // null: the built-in blocks
const pipe_datapath_ops &pipe_datapath();
