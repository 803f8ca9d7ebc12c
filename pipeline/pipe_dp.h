// The register and address datapath blocks of the two half-cycle
// evaluations, and the small pieces of arithmetic both halves share.  The
// stage evaluations reach the blocks through `pipe_datapath()`; tests call
// them one by one with the terms set by hand.
#pragma once

#include <cstdint>

#include "core/core_reg.h"
#include "core/core_regs.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/pipe_stage.h"

// -- shared by both halves --

// The register file the pipeline works on: the bound csim block, else the
// context's own register words (a context without a device, in tests).
inline uint32_t *dp_regs(cycle_ctx *ctx) {
    cycle_side *s = cycle_ctx_side(ctx);
    return s ? s->regs : ctx->regs;
}
inline uint32_t *dp_ssh_stack(cycle_ctx *ctx) {
    cycle_side *s = cycle_ctx_side(ctx);
    return s ? s->ssh_stack : ctx->ssh_stack;
}
inline uint32_t *dp_ssl_stack(cycle_ctx *ctx) {
    cycle_side *s = cycle_ctx_side(ctx);
    return s ? s->ssl_stack : ctx->ssl_stack;
}
// The flag of a word that goes down beside the port-1 chain (src_1_s ...).
constexpr uint32_t src_word_flag = 0x1000000;
// ... and of an instruction under a forced condition (tcc).
constexpr uint32_t src_force_flag = 0x2000000;
// ... and the address register that word was read from (bits 26-31), so
// that a move into that register going in while the word is still on its
// way down replaces it: the move that reads the register comes after the
// one that writes it.
constexpr int src_reg_shift = 26;
void dp_forward_move_in(cycle_ctx *ctx, uint32_t reg);
// Address-unit membership by the register attribute word.
inline bool dp_unit1_reg(uint32_t reg) {
    return reg < uint32_t(core_reg_words) && (core_reg_class[reg] & 3) == 3;
}
inline bool dp_unit2_reg(uint32_t reg) {
    return reg < uint32_t(core_reg_words) && (core_reg_class[reg] & 5) == 5;
}

// Register-port numbers from wr_code: the port number (program-control
// registers, codes 48-63, else 0) and the move number (any register).
uint8_t pipe_port_reg_number(uint32_t wr_code, bool valid);
uint8_t pipe_move_reg_number(uint32_t wr_code, bool valid);
// Moves into ssh of the instructions ahead still on port 1, at stages 2
// and 3 (their pushes land in one of the next cycles).
uint32_t pipe_ssh_moves_on_port1(const cycle_ctx *ctx);

// The bits of vba a program writes and reads back: the vector base within
// the 16-bit program space (bits 8-15), as the core register keeps it.  The
// low byte is the vector of the interrupt last taken; the register file's
// bits 16-23 are no part of the program's view.
constexpr uint32_t pipe_vba_program_bits = 0xff00;

// The program's view of a register through the read port.
uint32_t pipe_read_port_value(cycle_ctx *ctx, uint32_t reg);
// The word that the interlock forwards to a held read of the control
// register that a move from the bus writes next (`word` the bus word): as
// the register keeps it (vba without the bits below 8, omr in its image).
uint32_t pipe_ctl_forward_word(const cycle_ctx *ctx, uint32_t word);

// Stack arithmetic, one rule for both halves: sp_next and sc_next from
// sp_sample and sc_cur with the keep and increment terms, and the next
// stack index from ss_base and ss_adj with the carry bit.
uint32_t pipe_sp_step(uint32_t sp_sample, bool keep, bool inc);
uint8_t pipe_sc_step(uint32_t sc, bool keep, bool inc);
uint8_t pipe_ss_index_step(uint32_t base, uint32_t adj, bool carry);

// The omr stack-extension status bits 18 and 19 forced onto `omr`.  Bit 17
// (EUN) is the underflow of a pop from the empty stack, set by the stack
// itself (pipe_stack_extension_moves): the extension's busy term only
// says that the stack sits empty, which is no error.
uint32_t pipe_omr_status(const cycle_ctx *ctx, uint32_t omr, bool ext_term);
// Raises again the pending bit that an acknowledge took down
// (cycle_ctx::irq_ack_undo; nothing when none is recorded): the model is
// rebuilt before the interrupt's vector ran.
void pipe_raise_acked_again(cycle_ctx *ctx, uint32_t undo);
// A pipeline restart from the registers, or a debugger write of omr or sp
// into the drained pipeline, and the stack error: whether the pipeline's
// flags (omr's under- and overflow, sp's error bit) ask for one it has not
// raised yet (owed), whether they asked for one at all (due), and after
// the write, the edge the next cycle sees: a flag set already was raised
// when it was set and is not raised again; one owed is raised, and so is
// one that the written words set in (as fast mode does, and as a move of
// the program would).
bool pipe_stack_error_owed(cycle_ctx *ctx);
bool pipe_stack_error_due(cycle_ctx *ctx);
void pipe_stack_error_settle(cycle_ctx *ctx, bool owed, bool due_before);

// -- first half --
// The global data bus word as the pins or the pin-level bus give it.
uint32_t pipe_dp_refresh_gdb(cycle_ctx *ctx);
// The core's exception requests in irq_pend_a (both passes).
void pipe_dp_core_requests(cycle_ctx *ctx);
// The trap-request term of the step in the first half (trap, trapcc).
bool pipe_trap_request(const cycle_ctx *ctx);
// A trap at `pc` is one of a fast interrupt's two words at its vector,
// still to complete: it raises no request (as in fast mode).
bool pipe_trap_in_vector_words(const cycle_ctx *ctx, uint32_t pc);
// An exception's jump to its vector (trap, trapcc), and whether the
// interrupt sequence starts the vector fetch in this step.
bool pipe_vector_jump(const cycle_ctx *ctx);
bool pipe_vector_due(const cycle_ctx *ctx);
// An interrupt of the pins, device lines or register groups starts its
// vector fetch in this step: the step ends a plain instruction, which
// then acts as a jump to the vector (see pipe_sequence_terms).
bool pipe_irq_vector_due(const cycle_ctx *ctx);
bool pipe_irq_jump_step(const cycle_ctx *ctx);
// What the decoder finds in an instruction word (sr and omr as after
// reset, no extension word): its insn_kind, its insn_flag bits and the
// address register r0-r7 a move takes as its source (0 none).  Answers are
// kept per word and derivative of the bound type.
struct pipe_word_facts {
    int32_t kind;
    int32_t flags;
    uint8_t moved_out_rn;
};
pipe_word_facts pipe_word_facts_of(uint32_t word);
// The instruction word takes an extension word.
bool pipe_two_word_insn(uint32_t word);
// The word is a bit-test call (jsclr, jsset, bsclr, bsset): at a vector
// it leaves the fast interrupt as it is (only jsr and bsr make it long).
bool pipe_bit_test_call_word(uint32_t word);
// As a vector's first word, the instruction of the word ends the vector's
// two words without a jump of its own: a bit-test call (its jump goes
// back where the interrupt came in) or a two-word instruction that
// changes no flow.
bool pipe_vector_ending_word(uint32_t word);
// The interrupt sequence's terms of the first half (t_vfetch, t_vsecond,
// the sequencer flags' terms), set by the stage evaluation before the
// datapath's control block reads them.
void pipe_sequence_terms(cycle_ctx *ctx);
void pipe_dp_first_control(cycle_ctx *ctx); // sequencer inputs, vector, pires
void pipe_dp_first_regs(cycle_ctx *ctx);    // samples, ports, stack, omr status
void pipe_dp_first_address(cycle_ctx *ctx); // address units, program addresses, pins
void pipe_dp_first_ack(cycle_ctx *ctx);     // acknowledge at a rise of irq_ack_req
void pipe_dp_first_memory(cycle_ctx *ctx, int compact); // write requests, peripheral read
// Pin drive of the bare core (group, bit) and the bus_pins word.
void pipe_dp_drive_pin(int group, uint32_t bit, bool level, int bus_word);
// The same for several pins of one group, in order.
struct pipe_pin_level {
    uint32_t bit;
    bool level;
    int bus_word; // -1: none
};
// `mask` holds the pins' bits and `want` the bits of those driven high, as
// the caller forms them from its levels (pipe_pin_high).
void pipe_dp_drive_pins(int group, const pipe_pin_level *pins, int n, uint32_t mask, uint32_t want);
// The bit of a pin if its level is high, else 0.
constexpr uint32_t pipe_pin_high(uint32_t bit, bool level) {
    return level ? bit : 0;
}
void pipe_dp_drive_word(int group, uint32_t value, int bus_word);

// -- second half --
void pipe_dp_second_fetch(cycle_ctx *ctx, int compact); // fetch-stream state, stall, advance terms
void pipe_dp_second_regs(cycle_ctx *ctx);  // write port, interlock, immediates, loops, sp/sc
void pipe_dp_late_classes(cycle_ctx *ctx); // late destination classes
void pipe_dp_second_bus(cycle_ctx *ctx);   // moves, operands, write-back, gdb, mcab, pins
void pipe_dp_second_reads(cycle_ctx *ctx, int compact); // reads, load enables
void pipe_dp_second_late(cycle_ctx *ctx, int compact);  // settle loop, pc_next, next addresses
void pipe_dp_settle_status(cycle_ctx *ctx);
void pipe_dp_compact_status(cycle_ctx *ctx);
void pipe_dp_next_pc(cycle_ctx *ctx);
void pipe_dp_operands(cycle_ctx *ctx);
// The long-displacement term of a merged step: a unit of decode B's step
// adds the extension word its unit word took to its register ((Rn+xxxx)).
bool pipe_dp_long_disp(const cycle_ctx *ctx);
// The selection inputs of the address units from M2, the word's bit 10
// and the program-relative, long-displacement and absolute terms.
void pipe_agu_mode_flags(cycle_ctx *ctx, bool k10, bool rel_term, bool long_term, bool abs_term);

// Words of the pin-level bus record that the datapath drives.
enum dp_bus_word : int {
    bus_word_mcab = 0,
    bus_word_mcselx = 1,
    bus_word_mcselxe = 2,
    bus_word_mcsely = 3,
    bus_word_mcselye = 4,
    bus_word_mrdinh = 8,
    bus_word_pivrd = 20,
    bus_word_pivack = 21,
    // The peripherals' reset: the pipeline's own level once the device's
    // power-on pulse (its first eight cycles, which the edges hold) is over.
    bus_word_pires = 30,
};
// Pin groups and bits of the bare core.
constexpr int pin_group_pmb = 9;
constexpr int pin_group_mcab = 10;
constexpr int pin_group_gdb = 11;
constexpr uint32_t pin_mcselx = 0x1, pin_mcsely = 0x2, pin_mcselxe = 0x4, pin_mcselye = 0x8;
constexpr uint32_t pin_mrdinh = 0x10, pin_pivrd = 0x40, pin_pivack = 0x80, pin_pires = 0x800;
