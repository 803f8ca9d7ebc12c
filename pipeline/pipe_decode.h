// The decode stage of the cycle model and the control-word merge.
//
// Decode A runs for every instruction on the word in dec_word_a; decode B
// runs only for a B-class word (bits 20-23 zero) or while a decode-B
// sequence continues, on the word in dec_word_b.  Each leaves three words
// in the common layout of pipeline/cw_bits.h:
//
//     decode A  A1 (64)  A2 (64)  A3 (96)    inputs: dec_word_a bits 8-23,
//                                            three state bits each
//     decode B  B1 (64)  B2 (64)  B3 (96)    inputs: dec_word_b bits 0-19,
//                                            10, 16 and 18 state bits
//
// The second half then merges them group by group into M1-M3, which every
// later stage reads.  The groups left alone keep their values, so the
// merged words are latches.
#pragma once

#include <cstdint>

#include "pipeline/cycle_ctx.h"

// -- decode stage (first half, pass of phase 0x1100) --
void pipe_decode_stage(cycle_ctx *ctx);
void pipe_clear_decode_words(cycle_ctx *ctx);
void pipe_pack_decode_a(cycle_ctx *ctx);
void pipe_pack_decode_b(cycle_ctx *ctx);
void pipe_eval_decode_a(cycle_ctx *ctx);
void pipe_eval_decode_b(cycle_ctx *ctx);

// The decoders the stage calls: the generated ones unless a test installs
// doubles (restored by passing null).
struct pipe_decoders {
    void (*a)(cycle_ctx *ctx); // fills A1-A3 from the packed inputs
    void (*b)(cycle_ctx *ctx); // fills B1-B3 from the packed inputs
};
void pipe_set_decoders(const pipe_decoders *d);
// The generated decoders (for doubles that change what they give).
const pipe_decoders &pipe_generated_decoders();

// -- control-word merge (second half, both passes) --
void pipe_merge_control_words(cycle_ctx *ctx);

// Group operations on control words held as 32-bit words: take the masked
// bits from src, set them, or clear them.
void cw_take64(uint32_t *dst, const uint32_t *src, const uint32_t *mask);
void cw_set64(uint32_t *dst, const uint32_t *mask);
void cw_clear64(uint32_t *dst, const uint32_t *mask);
void cw_take96(uint32_t *dst, const uint32_t *src, const uint32_t *mask);
void cw_set96(uint32_t *dst, const uint32_t *mask);
void cw_clear96(uint32_t *dst, const uint32_t *mask);

// The legality question the merge asks; core_insn_check on the bound
// device unless a test installs another (restored by passing null).  The
// merge relies only on the answer 2 (undefined on this derivative), decode
// on the answer 1 (refused: taken as nop, pipe_runs_as).
void pipe_set_insn_check(int (*check)(uint32_t word));
// The parallel moves without bits 20-23: an accumulator to X or Y memory
// beside the move of x0 or y0 into it (bits 19-17 100, bit 14 clear).
// Decode B alone carries them, the data-ALU operation of bits 0-7 with
// the access.
inline bool pipe_exchange_move(uint32_t word) {
    return (word & 0xfe4000) == 0x080000;
}
// A parallel move whose mode-6 address field is neither absolute nor
// immediate (the move of one register, or a memory move beside a register
// move), or movem or movec with such a field: the merge drops its move.
// (movep and the bit operations with such a field: below.)
bool pipe_reserved_ea_move(uint32_t word);
// movep between a peripheral register and X, Y or P memory whose mode-6
// address field is of register 1-3 or 5-7: the decoders take it as
// register 0 or 4 (a long address or an immediate), the move moves
// nothing; the merge drops its memory requests.
bool pipe_empty_movep(uint32_t word);
// The words that vsl's rows take but that store nothing, as the merge
// treats them.  The decoder that sets vsl's ports and stores sees neither
// bits 0-3 nor bits 8-9, so it takes for vsl:
// - jsr through a register with bit 6 set and bit 5 clear (vsl's word but
//   for bits 0-3, bit 16 set): the call runs, the ports and stores go;
// - the undefined words of the same shape with bit 16 clear: the invalid
//   walk runs, the ports and stores go;
// - vsl with an absolute address field of register 1-3, which names no
//   address (a two-word nop): the stores go.
enum { pipe_vsl_kin_none, pipe_vsl_kin_ports, pipe_vsl_kin_stores };
int pipe_vsl_kin(uint32_t word);
// btst, bset, bclr and bchg at an address field of mode 6 with register
// 1-3 (4-7 are refused): the decoders take it as a long address, the
// operand is empty.  The merge drops the read and the write back; the
// bus port's bit unit takes the word as of a bit number that names no
// bit of the 24-bit word (pipe_bit_unit_word), so the carry is cleared,
// the tested bit of an empty operand.
bool pipe_empty_bit_op(uint32_t word);
// The word decode runs for an instruction word: the word, or nop for a
// word the legality check refuses.  Asked wherever a word is taken as an
// instruction (never of an extension word).
uint32_t pipe_runs_as(uint32_t word);
// The word the bus port keeps for the bit unit and the data ALU: the word
// decode runs, with bits 0-4 set for a bit operation of an empty operand.
uint32_t pipe_bit_unit_word(uint32_t word);

// -- decode inputs of the next step (first half) --
//
// What the first half knows when it prepares the decode inputs: whether
// the decode keeps its sequence (keep) or a new instruction enters
// (enter), for decode A and decode B, and the stack terms.
struct pipe_seq_terms {
    uint8_t keep;    // K: neither squash_cond nor dec_force
    uint8_t enter;   // N: a new instruction enters (squash_cond or dec_force, no fetch wait)
    uint8_t keep_b;  // KB: K while decode B was active (or the extension term)
    uint8_t enter_b; // NB: N with a B-class word entering (or the extension term)
    uint8_t limit;   // L: stack-limit term
    uint8_t extend;  // X: stack-extension term
    uint8_t hazard;  // H: stack-move hazard
    uint8_t q;       // Q: B3 keeps its upper state
    uint8_t t_word;  // t() of the word entering (or its saved value)
    uint8_t u_word;  // u() of the word entering (or its saved value)
    uint8_t idle1;   // word 1 counts as idle: the last step of a stack-extension
                     // transfer (decode B leaves word 1 empty in those steps)
    uint8_t hold1;   // B1 keeps its extension state (S4): a step of such a
                     // transfer that goes on
};

// Pre-decode tests of a word: t is 1 when bits 11-13 are 4 or bit 13 is
// clear, u when bits 11-13 are not 6.
inline uint8_t pipe_predecode_t(uint32_t w) {
    uint32_t m = (w >> 11) & 7;
    return m == 4 || !(w & 0x2000);
}
inline uint8_t pipe_predecode_u(uint32_t w) {
    return ((w >> 11) & 7) != 6;
}
// H and Q from the merged words and the second-half copy of dcond_1.
uint8_t pipe_seq_hazard(const cycle_ctx *ctx, uint8_t dcond1_s);
uint8_t pipe_seq_q(const cycle_ctx *ctx, uint8_t dcond1_s);

// Sets the sequence-state, pre-decode and continuation inputs of both
// decoders as the terms say; inputs no term addresses keep their values.
void pipe_decode_inputs(cycle_ctx *ctx, const pipe_seq_terms &t);
