// The decode atlas: what the control words of an instruction ask for,
// read through the named control bits, beside what the instruction-level
// decoder makes of the same word.
//
// The decode side runs the decode stage and the merge on a scratch
// context, step by step as the sequence state carries a multi-step
// instruction, and reads the merged words the way the stages do: the
// register-code ports, the memory requests, the address units (the same
// selection the second half makes), the immediate forms, the data-ALU
// kind, the condition source and the flow bits.  The instruction side
// derives the same summary from `decoded_insn`.  The check compares the
// two for opcode words; a difference is a fault in one of the readers or
// a contradiction between the decode tables and the stage rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/insn_class.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/pipe_decode.h"

struct insn_operand;

// One data-memory access (or address update) of an instruction.
enum atlas_addr_kind : uint8_t {
    atlas_addr_reg = 1, // an address register with offset, update and direction
    atlas_addr_abs = 2, // an absolute address from the instruction word
    atlas_addr_ext = 3, // the address is the extension word
};
enum atlas_offset : uint8_t {
    atlas_off_zero = 0, // (Rn)
    atlas_off_one = 1,  // (Rn)+ (Rn)- -(Rn)
    atlas_off_n = 2,    // Nn
    atlas_off_disp = 3, // a displacement in the word (value: its 16-bit word)
    atlas_off_ext = 4,  // the extension word as the displacement
};

struct atlas_access {
    uint8_t space;    // 0 none (address update only), 1 X, 2 Y, 3 P
    uint8_t write;    // 1 the access writes memory
    uint8_t kind;     // atlas_addr_kind
    uint8_t rn;       // address register 0-7 (register forms)
    uint8_t offset;   // atlas_offset (register forms)
    uint8_t update;   // the address register is written back
    uint8_t subtract; // the offset is subtracted
    uint32_t value;   // absolute address
    friend bool operator==(const atlas_access &, const atlas_access &) = default;
};

// What an instruction asks for, as both sides can say it.
struct atlas_summary {
    // Registers of the four ports (core_reg numbers, whole accumulators as
    // 78 and 79 and their long form as 1 and 5; 0 none): 1 written and 2
    // read by the first move, 3 written and 4 read by the second.
    uint32_t port[4];
    std::vector<atlas_access> access; // sorted
    uint8_t imm;         // an immediate operand
    uint8_t imm_ext;     // ... that is the extension word
    uint32_t imm_value;  // its value as a 16-bit data word (an 8-bit field shifted by 8 for data registers)
    uint8_t alu;         // a data-ALU operation in word bits 0-7
    int8_t cond_lsb;     // lowest word bit of the condition field, -1 none
    uint8_t two_word;    // the instruction takes its extension word
    uint8_t steps;       // decode steps of the instruction
    uint8_t sequential;  // the pc moves on to the next word
    uint8_t request;     // core exception requested: irq_pend_a bits 0x4 illegal, 0x10 trap
    friend bool operator==(const atlas_summary &, const atlas_summary &) = default;
};

// One decode step as the atlas ran it.
struct atlas_step {
    uint32_t state[6];       // packed state words a1, a2, a3, b1, b2, b3
    uint8_t decode_b;        // decode B ran
    uint32_t a1[2], a2[2], a3[3], b1[2], b2[2], b3[3];
    uint32_t m1[2], m2[2], m3[3];
    uint32_t code[4];        // port codes after the step
    uint8_t unit_active[2];  // address units active
    uint8_t agu_rn[2], agu_nsel[2], agu_update[2], agu_sub[2];
    uint8_t unit1_ext;       // unit 1's word is the extension word
    uint8_t ends;            // the step ends the instruction
    uint8_t squash_req;      // the instruction ends after the next step
};

// How the atlas starts an instruction.  By default the word enters decode
// as a new instruction after a flush; `state` gives explicit state words
// for the first step instead.
struct atlas_start {
    uint32_t word = 0;
    uint32_t prev_b_word = 0; // the last B-class word (dec_word_b of a parallel move)
    bool explicit_state = false;
    uint32_t state[6] = {};   // a1, a2, a3, b1, b2, b3
};

constexpr int atlas_max_steps = 12;

struct atlas_run {
    std::vector<atlas_step> steps;
    bool ended = false; // a step ended the instruction within atlas_max_steps
    atlas_summary summary;
};

// Runs the decode stage and the merge for the word, step by step.
atlas_run pipe_atlas_decode(const atlas_start &start);
// The summary of the instruction-level decoder, with the field extractor
// run even on a word the legality check refuses.  An extension word is
// taken as such, not by its value.
atlas_summary pipe_atlas_insn(uint32_t word);
// A memory operand of the instruction-level decoder as an access (its
// address form; `two_word`: an absolute address in the extension word).
atlas_access pipe_atlas_access_of(const insn_operand &o, bool two_word);
// The word has a parallel-move field.
inline bool pipe_atlas_parallel(uint32_t word) {
    return (word & 0xf00000) != 0;
}
// The parallel moves without bits 20-23: an accumulator to X or Y memory
// beside the move of x0 or y0 into it (bits 19-17 100, bit 14 clear),
// which decode B alone carries.
inline bool pipe_atlas_exchange_move(uint32_t word) {
    return pipe_exchange_move(word);
}
// The decode tables give the word in full: a parallel move, nop, or a
// word of a family whose rows are designed (pipe_atlas_family.h).
bool pipe_atlas_designed(uint32_t word);
// The eight-phase model carries the word: designed and not one of its
// family's forms counted apart (the words the atlas compares).
bool pipe_cycle_model_carries(uint32_t word);

// The fields in which two summaries differ, as short texts.
std::vector<std::string> pipe_atlas_compare(const atlas_summary &decode, const atlas_summary &insn);
// The word whose instruction-level summary the decode summary of `word`
// is compared with, `decode` trimmed of what is left of the decoders'
// form of a mode-6 field that names no register (register 1-3 or 5-7).
uint32_t pipe_atlas_compared_word(uint32_t word, atlas_summary &decode);

// Results of checking a set of words.
struct atlas_difference {
    uint32_t word;
    std::vector<std::string> fields;
};
struct atlas_check_result {
    uint64_t checked = 0;     // words compared
    uint64_t undesigned = 0;  // words without a parallel move
    uint64_t differing = 0;   // words whose summaries differ
    uint64_t unended = 0;     // words whose sequence did not end
    uint64_t reserved_ea = 0; // words with a mode-6 address field of register 1-3 or 5-7
    uint64_t undefined = 0;   // words no class defines (the merge clears M3 "valid")
    uint64_t illegal = 0;     // words the instruction-level legality check refuses
    uint64_t illegal_differing = 0; // ... whose summaries differ (not a fault: that model runs a nop)
    uint64_t reserved_reg = 0; // words of a family's reserved register codes (not compared)
    std::vector<atlas_difference> first; // the first differences, up to the limit
    // Undesigned words by instruction class, with the first word of each.
    uint64_t undesigned_by_class[insn_class_count] = {};
    uint32_t undesigned_first[insn_class_count] = {};
    uint32_t undesigned_last[insn_class_count] = {};
    // Words counted apart by their family, by instruction class.
    uint64_t apart_by_class[insn_class_count] = {};
    uint32_t apart_first[insn_class_count] = {};
};
// `prev_b_word` is the last B-class word, whose low byte the operand word
// of a parallel move takes.
void pipe_atlas_check_word(uint32_t word, atlas_check_result &r, size_t keep, uint32_t prev_b_word = 0);

// The stack extension's transfer sequences, which decode B runs through
// dec_b_cont on whatever word its latch holds: from a new instruction's
// entry with the stack-limit term L (`entries` owed out: a spill) or the
// extension term X (owed in: a fill), each step merged whole from decode
// B.  A spill of n entries takes 1 + 2n steps, a fill of one entry two;
// every step runs unit 1 on ep with word 1 empty (no register port, no
// request of its own), and the last leaves words 2 and 3 idle and ends
// the continuation.  Null when the walk over `word` in the latch does so,
// else what went wrong.  The decoders see bits 0-19 of the latch, so the
// words below $100000 reach every leaf.
const char *pipe_atlas_check_stack_ext(uint32_t word, bool out, int entries);

// Text: the control-bit table, a run, a summary, one access, a register.
std::string pipe_atlas_bits_text();
std::string pipe_atlas_run_text(const atlas_start &start, const atlas_run &run);
std::string pipe_atlas_summary_text(const atlas_summary &s);
std::string pipe_atlas_access_text(const atlas_access &a);
std::string pipe_atlas_reg_name(uint32_t reg);
