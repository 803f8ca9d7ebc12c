// The decode stage: packs the decode inputs, runs decode A always and
// decode B for B-class words and continuing B sequences, folds the
// two-form memory requests of word 1 into the bits the merge carries, and
// copies the thirteen bits that the evaluations read before the merge.
#include "pipeline/pipe_decode.h"

#include <bit>
#include <cstring>

#include "decode/pla.h"
#include "pipeline/cw_bits.h"

namespace {

// Word order matters here: fold_requests takes w[1] as bits 32-63 of the stored control word.
inline void store64(uint32_t *w, pla_word64 v) {
    w[0] = v.w0;
    w[1] = v.w1;
}
inline void store96(uint32_t *w, pla_word96 v) {
    w[0] = v.w0;
    w[1] = v.w1;
    w[2] = v.w2;
}

void generated_a(cycle_ctx *ctx) {
    const cycle_decode_inputs &in = ctx->dec_in;
    store64(ctx->ctl_a1, pla_decode_a1(in.dec_a1_op, in.dec_a1_state));
    store64(ctx->ctl_a2, pla_decode_a2(in.dec_a2_op, in.dec_a2_state));
    store96(ctx->ctl_a3, pla_decode_a3(in.dec_a3_op, in.dec_a3_state));
}

void generated_b(cycle_ctx *ctx) {
    const cycle_decode_inputs &in = ctx->dec_in;
    store64(ctx->ctl_b1, pla_decode_b1(in.dec_b1_op, in.dec_b1_state));
    store64(ctx->ctl_b2, pla_decode_b2(in.dec_b2_op, in.dec_b2_state));
    store96(ctx->ctl_b3, pla_decode_b3(in.dec_b3_op, in.dec_b3_state));
}

constexpr pipe_decoders generated_decoders = {.a = generated_a, .b = generated_b};
const pipe_decoders *decoders = &generated_decoders;

// Bit 0 of each of `n` (at most 8) one-byte signals, the first at bit 0:
// the bytes' low bits gathered by one multiply.
inline uint32_t pack_run(const uint8_t *bits, size_t n) {
    static_assert(std::endian::native == std::endian::little);
    // Starts at zero so that the bytes past n contribute nothing when fewer than eight are copied;
    // more than eight would overrun x.
    uint64_t x = 0;
    std::memcpy(&x, bits, n);
    x &= 0x0101010101010101ull;
    // Byte i holds its bit at position 8i, and the multiplier's bit at 56-7i moves it to 56+i; no
    // two partial products meet, so nothing carries into the top byte. Bytes 1,0,1,1,0 give 13.
    return uint32_t((x * 0x0102040810204080ull) >> 56);
}
inline uint32_t bit_at(uint8_t v, int n) {
    return uint32_t(v & 1) << n;
}

// The request of a two-form bit pair: bit 42 (read) or 43 (write) goes to
// X when bit 40 is set and to Y otherwise.  All seven bits lie in the
// upper 32-bit word.
void fold_requests(uint32_t *w) {
    // The shifts below are fixed numbers, so a change of the bit layout must stop the build rather
    // than send requests to the wrong memory.
    static_assert(cw1("x_read").bit == 39 && cw1("req_x").bit == 40 && cw1("x_write").bit == 41 &&
                  cw1("req_read").bit == 42 && cw1("req_write").bit == 43 && cw1("y_read").bit == 44 &&
                  cw1("y_write").bit == 45);
    const uint32_t hi = w[1];
    const uint32_t x = (hi >> 8) & 1, rd = (hi >> 10) & 1, wr = (hi >> 11) & 1;
    // The requests are ORed in, so direct X and Y bits that the decoder set survive, and the
    // two-form bits stay as well. With bits 40 and 42 set, hi 0x500 becomes 0x580 (X read); with
    // bit 42 alone, 0x400 becomes 0x1400 (Y read).
    w[1] = hi | ((rd & x) << 7) | ((wr & x) << 9) | ((rd & ~x) << 12) | ((wr & ~x) << 13);
}

} // namespace

// Only the pointer is kept, so the table must outlive its use; the choice is shared by every
// context.
void pipe_set_decoders(const pipe_decoders *d) {
    decoders = d ? d : &generated_decoders;
}

const pipe_decoders &pipe_generated_decoders() {
    return generated_decoders;
}

void pipe_clear_decode_words(cycle_ctx *ctx) {
    ctx->ctl_b1[0] = ctx->ctl_b1[1] = 0;
    ctx->ctl_a1[0] = ctx->ctl_a1[1] = 0;
    ctx->ctl_b2[0] = ctx->ctl_b2[1] = 0;
    ctx->ctl_a2[0] = ctx->ctl_a2[1] = 0;
    ctx->ctl_b3[0] = ctx->ctl_b3[1] = ctx->ctl_b3[2] = 0;
    ctx->ctl_a3[0] = ctx->ctl_a3[1] = ctx->ctl_a3[2] = 0;
}

// A3 sees two opcode bits fewer than A1 and A2: for the word 0x200040 they get 0x2000 and A3 gets
// 0x800. A2 and A3 share aseq2_0 as state bit 0, so pipe_decode_inputs steers both through that
// one signal.
void pipe_pack_decode_a(cycle_ctx *ctx) {
    const cycle_decode_signals &s = ctx->sig.dec;
    cycle_decode_inputs &in = ctx->dec_in;
    uint32_t w = ctx->lat.dec.dec_word_a;
    in.dec_a1_op = (w >> 8) & 0xffff;
    in.dec_a2_op = (w >> 8) & 0xffff;
    in.dec_a3_op = (w >> 10) & 0x3fff;
    in.dec_a1_state = bit_at(s.aseq1_0, 0) | bit_at(s.aseq1_1, 1) | bit_at(s.predec_a1, 2);
    in.dec_a2_state = bit_at(s.aseq2_0, 0) | bit_at(s.predec_a2, 1) | bit_at(s.predec_a2x, 2);
    in.dec_a3_state = bit_at(s.aseq2_0, 0) | bit_at(s.aseq3_1, 1) | bit_at(s.predec_a3, 2);
}

// Bits 20-23 are dropped from the opcode. The condition bits sit at different positions in each
// state word, so a position valid for B1 cannot be reused for B2 or B3.
void pipe_pack_decode_b(cycle_ctx *ctx) {
    const cycle_decode_signals &s = ctx->sig.dec;
    cycle_decode_inputs &in = ctx->dec_in;
    uint32_t op = ctx->lat.dec.dec_word_b & 0xfffff;
    in.dec_b1_op = in.dec_b2_op = in.dec_b3_op = op;
    const uint32_t d3 = s.dcond_3 & 1, d2 = s.dcond_2 & 1, o16 = s.omr16_sample & 1;
    const uint32_t d4 = s.dcond_4 & 1, d1 = s.dcond_1 & 1, bi = s.dec_b_insn & 1;
    in.dec_b1_state = pack_run(s.bseq1, 5) | d3 << 5 | d2 << 6 | o16 << 7 | d1 << 8 | bit_at(s.predec_b1, 9);
    in.dec_b2_state = pack_run(s.bseq2, 8) | bit_at(s.predec_b2, 8) | bit_at(s.predec_b2x, 9) | d3 << 10 |
                      d2 << 11 | o16 << 12 | d4 << 13 | d1 << 14 | bi << 15;
    // The eleven state bytes exceed what one pack_run call can take, so the last three are packed
    // separately and placed at bits 8-10.
    in.dec_b3_state = pack_run(s.bseq3, 8) | pack_run(s.bseq3 + 8, 3) << 8 | bit_at(s.dec_b_cont, 11) |
                      bit_at(s.predec_b3, 12) | d3 << 13 | d2 << 14 | d4 << 15 | d1 << 16 | bi << 17;
}

void pipe_eval_decode_a(cycle_ctx *ctx) {
    pipe_pack_decode_a(ctx);
    decoders->a(ctx);
}

void pipe_eval_decode_b(cycle_ctx *ctx) {
    pipe_pack_decode_b(ctx);
    decoders->b(ctx);
}

void pipe_decode_stage(cycle_ctx *ctx) {
    cycle_decode_signals &s = ctx->sig.dec;
    // Clearing comes first because decode B may be skipped below; its words would otherwise still
    // hold the previous instruction's controls.
    pipe_clear_decode_words(ctx);
    pipe_eval_decode_a(ctx);
    // Folding has to follow the decoder, which stores the whole of A1 and would wipe out the
    // folded bits.
    fold_requests(ctx->ctl_a1);
    s.cw_a2_21 = cw_a(ctx, cw2("unit1"));
    s.cw_a2_24 = cw_a(ctx, cw2("agu_ea"));
    s.cw_a3_7 = cw_a(ctx, cw3("end"));
    // The continuation flag lets decode B run even when the current word is not B-class, which a
    // sequence of several steps depends on.
    if (!(s.dec_b_insn || s.dec_b_cont)) {
        // Decode B's words stay empty, and so do the bits read from them.
        s.cw_b1_38x = s.cw_b2_20 = s.cw_b2_21 = s.cw_b2_24 = s.cw_b2_26 = s.cw_b2_27 = 0;
        s.cw_b3_7 = s.cw_b3_71 = s.cw_b3_72 = s.cw_b3_79 = 0;
        return;
    }
    pipe_eval_decode_b(ctx);
    fold_requests(ctx->ctl_b1);
    uint32_t *b1 = ctx->ctl_b1;
    // p_xfer survives only together with b1_38, and b1_38 without p_xfer is reported separately in
    // cw_b1_38x. Both set gives p_xfer alone, b1_38 alone gives cw_b1_38x alone, and p_xfer alone
    // gives neither.
    cw_put(b1, cw1("p_xfer"), cw_on(b1, cw1("p_xfer")) && cw_on(b1, cw1("b1_38")));
    s.cw_b1_38x = cw_on(b1, cw1("b1_38")) && !cw_on(b1, cw1("p_xfer"));
    s.cw_b2_20 = cw_b(ctx, cw2("unit2"));
    s.cw_b2_21 = cw_b(ctx, cw2("unit1"));
    s.cw_b2_24 = cw_b(ctx, cw2("agu_ea"));
    s.cw_b2_26 = cw_b(ctx, cw2("b2_26"));
    s.cw_b2_27 = cw_b(ctx, cw2("b2_27"));
    s.cw_b3_7 = cw_b(ctx, cw3("end"));
    s.cw_b3_71 = cw_b(ctx, cw3("b3_71"));
    s.cw_b3_72 = cw_b(ctx, cw3("b3_72"));
    s.cw_b3_79 = cw_b(ctx, cw3("b3_79"));
}

uint8_t pipe_seq_hazard(const cycle_ctx *ctx, uint8_t dcond1_s) {
    return dcond1_s && !cw_m(ctx, cw3("valid"));
}

// While the merged valid bit is clear, dcond1_s decides between this term and the hazard: 1 raises
// the hazard, 0 raises Q. With valid set, only the seq_q bit can raise Q.
uint8_t pipe_seq_q(const cycle_ctx *ctx, uint8_t dcond1_s) {
    return cw_m(ctx, cw3("seq_q")) || !(cw_m(ctx, cw3("valid")) || dcond1_s);
}

void pipe_decode_inputs(cycle_ctx *ctx, const pipe_seq_terms &t) {
    cycle_decode_signals &s = ctx->sig.dec;
    const bool lx = t.limit || t.extend;
    // A state word that keeps its sequence continues from the merged word's
    // sequence bit, or from its idle bit (or the stack hazard) unless the
    // stack terms open a new sequence.
    auto kept = [&](bool seq, bool idle) -> uint8_t { return seq || ((idle || t.hazard) && !lx); };

    // The extra idle term applies to word 1 alone, for both decoders; words 2 and 3 go by their
    // own merged idle bits.
    const bool idle1 = cw_m(ctx, cw1("idle")) || t.idle1;
    // Keep wins over enter, and with neither set the inputs stay as they were, which holds the
    // decoder in its present state.
    if (t.keep) {
        s.aseq1_0 = kept(cw_m(ctx, cw1("a_seq")), idle1);
        // An idle step takes one of two ways. With a_seq and hazard clear, idle1 without a stack
        // term gives aseq1_0 = 1 and aseq1_1 = 0; with limit or extend set, the two swap.
        s.aseq1_1 = idle1 && lx;
        s.aseq2_0 = kept(cw_m(ctx, cw2("a_seq")), cw_m(ctx, cw2("idle")));
        // While a sequence is kept, the pre-decode bits are only raised here, never lowered; a new
        // instruction entering loads them afresh.
        if (cw_m(ctx, cw1("a_seq"))) s.predec_a1 = 1;
        if (cw_m(ctx, cw2("a_seq"))) s.predec_a2 = s.predec_a2x = 1;
        if (cw_m(ctx, cw3("a_predec"))) s.predec_a3 = 1;
        s.aseq3_1 = cw_m(ctx, cw3("a_seq"));
    } else if (t.enter) {
        s.aseq1_0 = !lx;
        s.aseq1_1 = lx;
        s.aseq2_0 = !lx;
        s.aseq3_1 = 0;
        // For a word whose bits 11-13 are 6 both tests give 0; for 4 both give 1.
        s.predec_a1 = s.predec_a2 = s.predec_a3 = t.t_word;
        s.predec_a2x = t.u_word;
    }

    if (t.keep_b) {
        s.bseq1[0] = kept(cw_m(ctx, cw1("b_seq0")), idle1);
        s.bseq1[1] = cw_m(ctx, cw1("b_seq1"));
        s.bseq1[2] = cw_m(ctx, cw1("b_seq2"));
        s.bseq1[3] = cw_m(ctx, cw1("b_seq3"));
        // State bit 4 is where B1 goes when a stack term takes over an idle step, and hold1 keeps
        // it there in the following steps.
        s.bseq1[4] = cw_m(ctx, cw1("b_seq4")) || (idle1 && lx) || t.hold1;
        s.bseq2[0] = kept(cw_m(ctx, cw2("b_seq0")), cw_m(ctx, cw2("idle")));
        s.bseq2[1] = cw_m(ctx, cw2("b_seq1"));
        s.bseq2[2] = cw_m(ctx, cw2("b_seq2"));
        s.bseq2[3] = cw_m(ctx, cw2("b_seq3"));
        s.bseq2[4] = cw_m(ctx, cw2("b_seq4"));
        s.bseq2[5] = cw_m(ctx, cw2("b_seq5")) || (cw_m(ctx, cw2("idle")) && lx);
        s.bseq2[6] = cw_m(ctx, cw2("b_seq6"));
        s.bseq2[7] = cw_m(ctx, cw2("b_seq7"));
        s.bseq3[0] = kept(cw_m(ctx, cw3("b_seq0")), cw_m(ctx, cw3("idle")));
        s.bseq3[1] = cw_m(ctx, cw3("b_seq1"));
        s.bseq3[2] = cw_m(ctx, cw3("b_seq2"));
        s.bseq3[3] = cw_m(ctx, cw3("b_seq3"));
        s.bseq3[4] = cw_m(ctx, cw3("b_seq4"));
        // Q forces state bits 5-10 together, 0x7e0 in the packed B3 state, whatever the merged
        // bits say.
        s.bseq3[5] = cw_m(ctx, cw3("b_seq5")) || t.q;
        s.bseq3[6] = cw_m(ctx, cw3("b_seq6")) || t.q;
        s.bseq3[7] = cw_m(ctx, cw3("b_seq7")) || t.q;
        s.bseq3[8] = cw_m(ctx, cw3("b_seq8")) || t.q;
        s.bseq3[9] = cw_m(ctx, cw3("b_seq9")) || t.q;
        s.bseq3[10] = cw_m(ctx, cw3("b_seq10")) || t.q;
        // When a stack term takes over an idle step, this keeps decode B running in the next one,
        // although no B-class word need be there.
        s.dec_b_cont = cw_m(ctx, cw3("b_cont")) || (cw_m(ctx, cw3("idle")) && lx);
        if (cw_m(ctx, cw1("b_seq0"))) s.predec_b1 = 1;
        if (cw_m(ctx, cw2("b_seq0"))) s.predec_b2 = s.predec_b2x = 1;
        if (cw_m(ctx, cw3("b_seq0"))) s.predec_b3 = 1;
    } else if (t.enter_b) {
        // All state bytes are cleared first because only a few are set below; a bit left from the
        // previous sequence would put the decoder in a mixed state.
        for (uint8_t &b : s.bseq1)
            b = 0;
        for (uint8_t &b : s.bseq2)
            b = 0;
        for (uint8_t &b : s.bseq3)
            b = 0;
        // Without a stack term each state word starts as 1. With one, B1 starts as 0x10, B2 as
        // 0x20 and B3 as 0.
        s.bseq1[0] = s.bseq2[0] = s.bseq3[0] = !lx;
        s.bseq1[4] = lx;
        s.bseq2[5] = lx;
        s.predec_b1 = s.predec_b2 = s.predec_b3 = t.t_word;
        s.predec_b2x = t.u_word;
    }
    // This tests enter rather than enter_b, so a word that is not B-class also ends an old
    // continuation, or starts one under a stack term. The keep_b guard protects the value computed
    // above.
    if (t.enter && !t.keep_b) s.dec_b_cont = lx;
}
