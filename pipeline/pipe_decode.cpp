// The decode stage: packs the decode inputs, runs decode A always and
// decode B for B-class words and continuing B sequences, folds the
// two-form memory requests of word 1 into the bits the merge carries, and
// copies the thirteen bits that the evaluations read before the merge.
#include "pipeline/pipe_decode.h"

#include "decode/pla.h"
#include "pipeline/cw_bits.h"

namespace {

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

// Packs one-bit signals into a state word, the first at bit 0.
template <size_t N>
uint32_t pack_bits(const uint8_t (&bits)[N]) {
    uint32_t w = 0;
    for (size_t i = 0; i < N; i++)
        w |= uint32_t(bits[i] & 1) << i;
    return w;
}

// The request of a two-form bit pair: bit 42 (read) or 43 (write) goes to
// X when bit 40 is set and to Y otherwise.
void fold_requests(uint32_t *w) {
    bool x = cw_on(w, cw1("req_x"));
    bool rd = cw_on(w, cw1("req_read"));
    bool wr = cw_on(w, cw1("req_write"));
    cw_put(w, cw1("x_read"), cw_on(w, cw1("x_read")) || (rd && x));
    cw_put(w, cw1("x_write"), cw_on(w, cw1("x_write")) || (wr && x));
    cw_put(w, cw1("y_read"), cw_on(w, cw1("y_read")) || (rd && !x));
    cw_put(w, cw1("y_write"), cw_on(w, cw1("y_write")) || (wr && !x));
}

} // namespace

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

void pipe_pack_decode_a(cycle_ctx *ctx) {
    const cycle_decode_signals &s = ctx->sig.dec;
    cycle_decode_inputs &in = ctx->dec_in;
    uint32_t w = ctx->lat.dec.dec_word_a;
    in.dec_a1_op = (w >> 8) & 0xffff;
    in.dec_a2_op = (w >> 8) & 0xffff;
    in.dec_a3_op = (w >> 10) & 0x3fff;
    const uint8_t a1[3] = {s.aseq1_0, s.aseq1_1, s.predec_a1};
    const uint8_t a2[3] = {s.aseq2_0, s.predec_a2, s.predec_a2x};
    const uint8_t a3[3] = {s.aseq2_0, s.aseq3_1, s.predec_a3};
    in.dec_a1_state = pack_bits(a1);
    in.dec_a2_state = pack_bits(a2);
    in.dec_a3_state = pack_bits(a3);
}

void pipe_pack_decode_b(cycle_ctx *ctx) {
    const cycle_decode_signals &s = ctx->sig.dec;
    cycle_decode_inputs &in = ctx->dec_in;
    uint32_t op = ctx->lat.dec.dec_word_b & 0xfffff;
    in.dec_b1_op = in.dec_b2_op = in.dec_b3_op = op;
    // clang-format off
    const uint8_t b1[10] = {s.bseq1[0], s.bseq1[1], s.bseq1[2], s.bseq1[3], s.bseq1[4],
                            s.dcond_3, s.dcond_2, s.omr16_sample, s.dcond_1, s.predec_b1};
    const uint8_t b2[16] = {s.bseq2[0], s.bseq2[1], s.bseq2[2], s.bseq2[3], s.bseq2[4],
                            s.bseq2[5], s.bseq2[6], s.bseq2[7], s.predec_b2, s.predec_b2x,
                            s.dcond_3, s.dcond_2, s.omr16_sample, s.dcond_4, s.dcond_1,
                            s.dec_b_insn};
    const uint8_t b3[18] = {s.bseq3[0], s.bseq3[1], s.bseq3[2], s.bseq3[3], s.bseq3[4],
                            s.bseq3[5], s.bseq3[6], s.bseq3[7], s.bseq3[8], s.bseq3[9],
                            s.bseq3[10], s.dec_b_cont, s.predec_b3, s.dcond_3, s.dcond_2,
                            s.dcond_4, s.dcond_1, s.dec_b_insn};
    // clang-format on
    in.dec_b1_state = pack_bits(b1);
    in.dec_b2_state = pack_bits(b2);
    in.dec_b3_state = pack_bits(b3);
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
    pipe_clear_decode_words(ctx);
    pipe_eval_decode_a(ctx);
    if (s.dec_b_insn || s.dec_b_cont) pipe_eval_decode_b(ctx);

    fold_requests(ctx->ctl_b1);
    fold_requests(ctx->ctl_a1);
    uint32_t *b1 = ctx->ctl_b1;
    cw_put(b1, cw1("p_xfer"), cw_on(b1, cw1("p_xfer")) && cw_on(b1, cw1("b1_38")));
    s.cw_b1_38x = cw_on(b1, cw1("b1_38")) && !cw_on(b1, cw1("p_xfer"));

    s.cw_b2_20 = cw_b(ctx, cw2("unit2"));
    s.cw_b2_21 = cw_b(ctx, cw2("unit1"));
    s.cw_a2_21 = cw_a(ctx, cw2("unit1"));
    s.cw_b2_24 = cw_b(ctx, cw2("agu_ea"));
    s.cw_a2_24 = cw_a(ctx, cw2("agu_ea"));
    s.cw_b2_26 = cw_b(ctx, cw2("b2_26"));
    s.cw_b2_27 = cw_b(ctx, cw2("b2_27"));
    s.cw_b3_7 = cw_b(ctx, cw3("end"));
    s.cw_a3_7 = cw_a(ctx, cw3("end"));
    s.cw_b3_71 = cw_b(ctx, cw3("b3_71"));
    s.cw_b3_72 = cw_b(ctx, cw3("b3_72"));
    s.cw_b3_79 = cw_b(ctx, cw3("b3_79"));
}

uint8_t pipe_seq_hazard(const cycle_ctx *ctx, uint8_t dcond1_s) {
    return dcond1_s && !cw_m(ctx, cw3("valid"));
}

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

    const bool idle1 = cw_m(ctx, cw1("idle")) || t.idle1;
    if (t.keep) {
        s.aseq1_0 = kept(cw_m(ctx, cw1("a_seq")), idle1);
        s.aseq1_1 = idle1 && lx;
        s.aseq2_0 = kept(cw_m(ctx, cw2("a_seq")), cw_m(ctx, cw2("idle")));
        if (cw_m(ctx, cw1("a_seq"))) s.predec_a1 = 1;
        if (cw_m(ctx, cw2("a_seq"))) s.predec_a2 = s.predec_a2x = 1;
        if (cw_m(ctx, cw3("a_predec"))) s.predec_a3 = 1;
        s.aseq3_1 = cw_m(ctx, cw3("a_seq"));
    } else if (t.enter) {
        s.aseq1_0 = !lx;
        s.aseq1_1 = lx;
        s.aseq2_0 = !lx;
        s.aseq3_1 = 0;
        s.predec_a1 = s.predec_a2 = s.predec_a3 = t.t_word;
        s.predec_a2x = t.u_word;
    }

    if (t.keep_b) {
        s.bseq1[0] = kept(cw_m(ctx, cw1("b_seq0")), idle1);
        s.bseq1[1] = cw_m(ctx, cw1("b_seq1"));
        s.bseq1[2] = cw_m(ctx, cw1("b_seq2"));
        s.bseq1[3] = cw_m(ctx, cw1("b_seq3"));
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
        s.bseq3[5] = cw_m(ctx, cw3("b_seq5")) || t.q;
        s.bseq3[6] = cw_m(ctx, cw3("b_seq6")) || t.q;
        s.bseq3[7] = cw_m(ctx, cw3("b_seq7")) || t.q;
        s.bseq3[8] = cw_m(ctx, cw3("b_seq8")) || t.q;
        s.bseq3[9] = cw_m(ctx, cw3("b_seq9")) || t.q;
        s.bseq3[10] = cw_m(ctx, cw3("b_seq10")) || t.q;
        s.dec_b_cont = cw_m(ctx, cw3("b_cont")) || (cw_m(ctx, cw3("idle")) && lx);
        if (cw_m(ctx, cw1("b_seq0"))) s.predec_b1 = 1;
        if (cw_m(ctx, cw2("b_seq0"))) s.predec_b2 = s.predec_b2x = 1;
        if (cw_m(ctx, cw3("b_seq0"))) s.predec_b3 = 1;
    } else if (t.enter_b) {
        for (uint8_t &b : s.bseq1)
            b = 0;
        for (uint8_t &b : s.bseq2)
            b = 0;
        for (uint8_t &b : s.bseq3)
            b = 0;
        s.bseq1[0] = s.bseq2[0] = s.bseq3[0] = !lx;
        s.bseq1[4] = lx;
        s.bseq2[5] = lx;
        s.predec_b1 = s.predec_b2 = s.predec_b3 = t.t_word;
        s.predec_b2x = t.u_word;
    }
    if (t.enter && !t.keep_b) s.dec_b_cont = lx;
}
