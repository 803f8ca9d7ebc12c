// The fast instruction-level simulator: one whole instruction per step on
// the core context, with the hardware loops, the repeat, interrupts, the
// stack extension and cycle accounting.
//
// The step (`pipe_run_instruction`, pipeline/phase_services.h) decodes the
// instruction, post-updates the address registers of its moves, runs the
// repeat and loop-end control, calls the handler of its kind, enters an
// interrupt, commits the deferred register writes and (in fast mode)
// charges its cycles and wait states.  The operand functions below are the
// handlers' view of operands; the register file is core/pipe_regs.h.
#pragma once

#include <array>
#include <cstdint>

#include "core/alu_decode.h"
#include "core/insn_decode.h"
#include "core/mem_class_map.h"
#include "pipeline/cycle_ctx.h"

struct dev_state;

// sr bits the step itself uses.
constexpr uint32_t fsim_sr_c = 0x1;
constexpr uint32_t fsim_sr_z = 0x4;
constexpr uint32_t fsim_sr_u = 0x10;
constexpr uint32_t fsim_sr_e = 0x20;
constexpr uint32_t fsim_sr_fv = 0x1000;
constexpr uint32_t fsim_sr_lf = 0x8000;

// Operands of a decoded instruction.
uint32_t pipe_operand_value(const insn_operand &op);
void pipe_operand_store(const insn_operand &op, uint32_t value);
// A memory operand's word `v` read at `addr` as the 16-bit data bus
// carries it: a word of internal X or Y RAM without its top byte, any
// other word as it is.
uint32_t pipe_operand_bus_word(const insn_operand &op, uint32_t addr, uint32_t v);
uint32_t pipe_effective_address(const insn_operand &op);
uint32_t pipe_updated_address(const insn_operand &op);
// Two memory reads in a row (an instruction's parallel reads), as two
// pipe_fast_read_memory calls make them: the first word in the low half,
// the second in the high half.
uint64_t fsim_read_pair(uint32_t addr0, int space0, uint32_t addr1, int space1);
// Whether the gate of the reads' plain lane is open for the current device
// and the last class map (mem_last_map), the roll state 0 and the
// simulation fast: what the tight loop asks once and again after every
// kept step (nothing else it runs changes that), and then reads pairs by
// fsim_read_pair_settled while the last map stays the same.
bool fsim_lane_settled(const cycle_ctx *c);
uint64_t fsim_read_pair_settled(uint32_t addr0, int space0, uint32_t addr1, int space1);
// An observer of the model's memory reads (space code, address, the value
// the read gave), for tools that compare the model's runs: while one is
// set every read takes the general path, where it is passed on.  Null in
// normal runs, which then pay one test of the read gate.
using fsim_read_watch_fn = void (*)(int32_t space, uint32_t addr, uint32_t value);
extern fsim_read_watch_fn fsim_read_watch;
// An observer of the cycle model's lockstep reads that the pipeline had
// not made when the step asked for them (the step read before the stages
// did, or an address they did not read): such a read answers 0.  Null in
// normal runs; called on that path only.
extern fsim_read_watch_fn fsim_unanswered_watch;

// State of the running step that the handlers share.
struct fsim_step {
    cycle_ctx *ctx;
    uint32_t pc; // the instruction's address
    int fast;    // fast mode (1, 2) rather than the cycle model's lockstep
    // The effective addresses that the address update of the running step
    // found for the move operands that post-update (bit i of the
    // instruction's `updates` for move_operand[i]): the address register was
    // read once for both.
    uint32_t ea[4];
};
extern fsim_step fsim_cur;

// The post-update of a move operand's address register.
struct fsim_update {
    uint8_t n : 3;        // address register number 0-7
    uint8_t by_n : 1;     // 1: by its n register, 0: by one
    uint8_t subtract : 1; // 1: down
    uint8_t before : 1;   // 1: the effective address is the register before the update
};
// What modifier m makes of a step by one: fsim_linear, fsim_agu (reverse
// carry and multiple wrap, which only the address unit does) or, for modulo
// M + 1, the mask o of its block of o + 1 words (all ones from M's top bit
// down).  Only the low 16 bits count: an all-ones 24-bit modifier is linear
// by them as well.
constexpr uint32_t fsim_linear = 0;
constexpr uint32_t fsim_agu = ~0u;
inline __attribute__((always_inline)) uint32_t fsim_modifier_block(uint32_t m) {
    uint32_t M = m & 0xffff;
    if (M >= 0xc000) return fsim_linear;
    if (M - 1 >= 0x7fff) return fsim_agu; // 0 or from $8000
    return ~0u >> __builtin_clz(M);
}
// The address register r stepped by one (up, or down with `subtract`) under
// modifier m whose fsim_modifier_block is o (not fsim_agu).  Every result is
// taken to 16 bits and o has at most 16, so r's upper bits and the carry out
// of bit 23 do not matter.
inline __attribute__((always_inline)) uint32_t fsim_step_in_block(uint32_t r, uint32_t m, uint32_t o,
                                                              int subtract) {
    // Up wraps (back by M) from offset M of the block or any beyond it
    // (M <= o); linear never does (o is 0 and M at least $c000).  Down wraps
    // (on by M) from the block's first word.
    uint32_t M = m & 0xffff, k = r & o;
    if (!subtract) return (k >= M ? r - M : r + 1) & 0xffff;
    return (k != 0 || o == fsim_linear ? r - 1 : r + M) & 0xffff;
}
// The address register r stepped by one under modifier m, as
// dis_agu_add(r, 1, m, subtract, &result, 1) gives it, for the linear and
// the modulo modifiers; false for the others, which the caller takes to
// dis_agu_add.  The step of every post-increment and post-decrement: the
// compiler sees the offset.
inline bool fsim_step_address(uint32_t r, uint32_t m, int subtract, uint32_t *result) {
    uint32_t o = fsim_modifier_block(m);
    if (o == fsim_agu) return false;
    *result = fsim_step_in_block(r, m, o, subtract);
    return true;
}

// The handler of an execution kind.
struct fsim_insn;
using fsim_handler = void (*)(const fsim_insn &insn);

// A decoded instruction as the step keeps it, with what the step derives
// from it once.
struct fsim_insn {
    decoded_insn d;
    uint32_t updates;      // bit i: move_operand[i] post-updates its address register
    fsim_update update[4]; // how, for each bit of `updates`
    alu_decoded alu;       // core_alu_decode of the opcode
    uint32_t alu_plain;    // core_alu_plain(alu): 0, or the plain shape of its operands
    // How the move handler runs it: for each transfer t (move_operand[2t]
    // to [2t + 1]) how the source is read and the destination written, and
    // which entry of the data ALU it takes.
    uint8_t move_src[2]; // fsim_src_*
    uint8_t move_dst[2]; // fsim_dst_*
    uint8_t alu_path;    // fsim_alu_*, or fsim_alu_plain + core_alu_plain_form(alu)
    uint8_t length;      // words: 1, or 2 with the extension word
    // 1: the updates are those of both transfers' sources (`updates` 0b0101),
    // each a step up by one with the register before it as the address (the
    // parallel reads of x and y through (Rn)+).
    uint8_t up_pair;
    // What the step does for it every time: its kind's handler (null for a
    // kind without one) and the cycles its timing row charges beyond the
    // first (0 without a row; taken modulo 2^32, as the total adds it).
    fsim_handler handler;
    uint32_t base_extra;
};

// Sources of a transfer: none (no transfer), the memory word at the
// effective address the address update found, that address itself (no
// space), a register, any other operand (pipe_operand_value), or a memory
// word moved into memory (movep), which from internal X or Y RAM is its
// low 16 bits, as a move into a register takes it.
enum : uint8_t {
    fsim_src_none,
    fsim_src_memory,
    fsim_src_address,
    fsim_src_register,
    fsim_src_operand,
    fsim_src_ram_word
};
// Destinations: the memory word at the effective address the address update
// found, a 16-bit data word register, another register, or any other operand
// (pipe_operand_store).
enum : uint8_t { fsim_dst_memory, fsim_dst_word, fsim_dst_register, fsim_dst_operand };
// Data-ALU entries: none, conditional (if, ifu), the general entry, or the
// plain-shape entry in one of its forms.
enum : uint8_t { fsim_alu_none, fsim_alu_cond, fsim_alu_decoded, fsim_alu_plain };

// Decodes words w1, w2 into `in` as the step keeps a decode (core_decode_insn
// under the context's sr and omr, and everything the step derives from
// it); returns the illegal-program flags the decode raised.
uint32_t fsim_decode_kept(fsim_insn &in, cycle_ctx *c, uint32_t w1, uint32_t w2);
// The wait states of fetches from one block of program addresses
// (pipe_block_wait_states), kept for the tight loop while the class map,
// its generation and, for a block of external memory, bcr and the
// attribute registers are the ones it was found with: a long program in
// external memory asks the bus registers' areas once a block, not once a
// fetch.  A page-mode area is asked at every fetch (it counts on the last
// page).
struct fsim_fetch_ws {
    uint32_t block = ~0u; // address >> class_block_bits; none when ~0
    uint32_t ws = 0;
    const class_map *map = nullptr;
    uint32_t gen = 0;
    bool bus = false; // the answer depends on bcr and the attribute registers
    uint32_t bcr = 0;
    uint32_t attr[4] = {};
};
// The attribute registers (pipeline/pipe_ws.h's core_reg_attr0).
constexpr uint32_t fsim_reg_attr0 = 99;
// The wait states of a fetch at p:addr, as pipe_external_wait_states adds
// them, without adding them.
uint32_t fsim_fetch_ws_miss(fsim_fetch_ws &m, cycle_ctx *c, uint32_t addr);
inline __attribute__((always_inline)) uint32_t fsim_fetch_wait_states(fsim_fetch_ws &m,
                                                                      cycle_ctx *c,
                                                                      uint32_t addr) {
    const uint32_t *regs = c->regs;
    if ((addr >> class_block_bits) == m.block && mem_last_map == m.map &&
        dev_region_gen == m.gen &&
        (!m.bus || (regs[reg_bcr] == m.bcr && regs[fsim_reg_attr0] == m.attr[0] &&
                    regs[fsim_reg_attr0 + 1] == m.attr[1] &&
                    regs[fsim_reg_attr0 + 2] == m.attr[2] &&
                    regs[fsim_reg_attr0 + 3] == m.attr[3])))
        return m.ws;
    return fsim_fetch_ws_miss(m, c, addr);
}

// The fast-mode step on a kept decode, for a caller that has bound the
// register file and the step state (fsim_cur.ctx, fsim_cur.fast) to the
// current device's context c, found the arbitration quiet and stored pc in
// the pc register, st->pc and next_pc: what pipe_run_instruction does
// with the words at pc from there on.
// `fetch`: the tight loop's wait states of the next fetch, or null.
void fsim_run_kept(const fsim_insn &in, cycle_ctx *c, dev_state *st, uint32_t pc,
                   fsim_fetch_ws *fetch = nullptr);
// The same step with the arbitration of its start, as the driver's step
// makes it (a source asks: an interrupt may be entered).
void fsim_run_kept_arbitrated(const fsim_insn &in, cycle_ctx *c, dev_state *st, uint32_t pc);

// The handler of each execution kind 0-94.
extern const std::array<fsim_handler, insn_kind_decoded_count> pipe_insn_handlers;

// The handler that the step keeps for a decode whose move shapes are set:
// its kind's, or one that knows the shapes; null for a kind without one.
fsim_handler fsim_kept_handler(const fsim_insn &in);
// What a kept handler is, for the tight loop's choice of a shape: the
// general move handler (transfers, then the data ALU), the handler of a
// multiply-accumulate with its two (Rn)+ reads of x and y, or another.
enum fsim_handler_kind : uint8_t { fsim_handler_other, fsim_handler_move, fsim_handler_move_pair };
fsim_handler_kind fsim_handler_kind_of(fsim_handler h);

// Fetch override: one instruction of the current device (in fast mode)
// whose words come from outside the program memory, as an on-chip debug
// port feeds them to the core, bound and run like a fetched one.
//   pipe_override_resume: the instruction at the pc, exactly as if its
//     words had been fetched there (interrupts, repeat and loop control,
//     the pc moves on, cycles are charged);
//   pipe_override_held: the core is held in debug mode: no interrupt is
//     taken, no repeat or loop is counted, no cycle is charged and no run
//     flag is set, and only a jump moves the pc;
//   pipe_override_leave: as held, for the port's own instruction with
//     which the core leaves debug mode (a jump to where it goes on): it is
//     at no address of the program, so it counts no repeat run and no
//     loop turn; the core no longer stands at a debug instruction it
//     stopped at, and a jump away from a repeat under way ends it.
// A separate entry of the step (its own instances): the program's steps
// never test for it.  1 when it ran, 0 without a current device in fast
// mode.  The words are decoded by value, never cached by address.
enum pipe_override : uint8_t { pipe_override_resume, pipe_override_held, pipe_override_leave };
int pipe_run_override(cycle_ctx *ctx, uint32_t word1, uint32_t word2, pipe_override how);

// The loop end: la + after_la as next pc (1, or 2 when la is the first
// word of the loop's last instruction), LF and FV restored, both loop
// entries popped; `enddo` (0) keeps the next pc.
void pipe_loop_end(int after_la);
// The condition of a conditional instruction on the current sr.
int fsim_cond(const decoded_insn &d);
