// The decode stage: when decode B runs, the packing of the decoder inputs,
// the fold of the two-form memory requests, the thirteen output signals,
// and the decode inputs of the next step.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "pipeline/cw_bits.h"
#include "pipeline/pipe_atlas.h"
#include "pipeline/pipe_decode.h"

namespace {

// Decoder doubles: fixed words, and a flag that decode B ran.
struct double_words {
    // The copies below use the sizes of these arrays, so each must fit the control word it is
    // copied into. Words 1 and 2 take 64 bits; word 3 takes 96, as its bit numbers go up to 79.
    uint32_t a1[2], a2[2], a3[3], b1[2], b2[2], b3[3];
    bool b_ran;
} dbl;

void double_a(cycle_ctx *c) {
    memcpy(c->ctl_a1, dbl.a1, sizeof dbl.a1);
    memcpy(c->ctl_a2, dbl.a2, sizeof dbl.a2);
    memcpy(c->ctl_a3, dbl.a3, sizeof dbl.a3);
}
void double_b(cycle_ctx *c) {
    memcpy(c->ctl_b1, dbl.b1, sizeof dbl.b1);
    memcpy(c->ctl_b2, dbl.b2, sizeof dbl.b2);
    memcpy(c->ctl_b3, dbl.b3, sizeof dbl.b3);
    // The flag tells a decoder that ran and delivered zeros from one that was not called. It stays
    // set until a test clears it.
    dbl.b_ran = true;
}
constexpr pipe_decoders doubles = {.a = double_a, .b = double_b};

// Each test runs with the doubles installed, and TearDown passes null to take them out again; the
// DecodeStageReal tests install nothing and depend on that when they run in the same process.
struct DecodeStage : ::testing::Test {
    void SetUp() override {
        dbl = {};
        pipe_set_decoders(&doubles);
    }
    void TearDown() override { pipe_set_decoders(nullptr); }
    // The context must be declared before the reference below, since members are initialised in
    // declaration order and the reference binds to an object inside it.
    std::unique_ptr<cycle_ctx> ctx = std::make_unique<cycle_ctx>();
    cycle_decode_signals &s = ctx->sig.dec;
};

TEST_F(DecodeStage, DecodeBRunsForBWordsAndContinuationsOnly) {
    struct row {
        uint8_t b_insn, b_cont;
        bool runs;
    };
    for (row r : {row{0, 0, false}, row{1, 0, true}, row{0, 1, true}, row{1, 1, true}}) {
        // Whatever the previous cycle left in the B words and signals.
        memset(ctx->ctl_b1, 0xff, sizeof ctx->ctl_b1);
        memset(ctx->ctl_b2, 0xff, sizeof ctx->ctl_b2);
        memset(ctx->ctl_b3, 0xff, sizeof ctx->ctl_b3);
        // The signals start at 1 for the same reason as the words: the zeros expected when decode
        // B does not run must come from the stage clearing them.
        s.cw_b1_38x = s.cw_b2_20 = s.cw_b2_21 = s.cw_b2_24 = s.cw_b2_26 = s.cw_b2_27 = 1;
        s.cw_b3_7 = s.cw_b3_71 = s.cw_b3_72 = s.cw_b3_79 = 1;
        // The double delivers all ones too, so a decode B that ran by mistake could not pass for a
        // cleared word.
        memset(dbl.b1, 0xff, sizeof dbl.b1);
        memset(dbl.b2, 0xff, sizeof dbl.b2);
        memset(dbl.b3, 0xff, sizeof dbl.b3);
        dbl.a1[0] = 0x12345678;
        dbl.b_ran = false;
        s.dec_b_insn = r.b_insn;
        s.dec_b_cont = r.b_cont;
        pipe_decode_stage(ctx.get());
        EXPECT_EQ(dbl.b_ran, r.runs) << int(r.b_insn) << int(r.b_cont);
        EXPECT_EQ(ctx->ctl_a1[0], 0x12345678u) << "decode A always runs";
        // The zero checks apply to the row with neither an instruction nor a continuation; in the
        // others the B words come from the double.
        if (r.runs) continue;
        for (uint32_t w : {ctx->ctl_b1[0], ctx->ctl_b1[1], ctx->ctl_b2[0], ctx->ctl_b2[1],
                           ctx->ctl_b3[0], ctx->ctl_b3[1], ctx->ctl_b3[2]})
            EXPECT_EQ(w, 0u);
        for (uint8_t v : {s.cw_b1_38x, s.cw_b2_20, s.cw_b2_21, s.cw_b2_24, s.cw_b2_26, s.cw_b2_27,
                          s.cw_b3_7, s.cw_b3_71, s.cw_b3_72, s.cw_b3_79})
            EXPECT_EQ(v, 0);
    }
}

TEST_F(DecodeStage, TwoFormRequestsFoldIntoTheCarriedBits) {
    // Bits 40 (form), 42 (read), 43 (write) in; 39, 41, 44, 45 out.
    struct row {
        bool form, rd, wr, x_read_in, y_read_in;
        bool x_read, x_write, y_read, y_write;
    };
    // The form bit picks the side: a read with the form clear raises y_read, with it set x_read,
    // and writes follow the same rule. The fifth row asks for both and gets x_read and x_write.
    // Requests are added to what the decoder left, so a bit already set survives.
    const row rows[] = {
        {false, true, false, false, false, false, false, true, false},
        {true, true, false, false, false, true, false, false, false},
        {false, false, true, false, false, false, false, false, true},
        {true, false, true, false, false, false, true, false, false},
        {true, true, true, false, false, true, true, false, false},
        {false, false, false, true, true, true, false, true, false}, // kept as left
        {true, true, false, false, true, true, false, true, false},  // 44 as left
    };
    for (const row &r : rows) {
        for (uint32_t *w : {dbl.a1, dbl.b1}) {
            // cw_put changes one bit and leaves the others, so bits of the previous row would
            // linger if the word were not cleared first.
            w[0] = w[1] = 0;
            cw_put(w, cw1("req_x"), r.form);
            cw_put(w, cw1("req_read"), r.rd);
            cw_put(w, cw1("req_write"), r.wr);
            cw_put(w, cw1("x_read"), r.x_read_in);
            cw_put(w, cw1("y_read"), r.y_read_in);
        }
        // Without this decode B would be skipped and B1 cleared, and the B1 half of the checks
        // would fail.
        s.dec_b_insn = 1;
        pipe_decode_stage(ctx.get());
        for (const uint32_t *w : {ctx->ctl_a1, ctx->ctl_b1}) {
            SCOPED_TRACE(w == ctx->ctl_a1 ? "A1" : "B1");
            EXPECT_EQ(cw_on(w, cw1("x_read")), r.x_read);
            EXPECT_EQ(cw_on(w, cw1("x_write")), r.x_write);
            EXPECT_EQ(cw_on(w, cw1("y_read")), r.y_read);
            EXPECT_EQ(cw_on(w, cw1("y_write")), r.y_write);
            EXPECT_EQ(cw_on(w, cw1("req_x")), r.form) << "the form bits stay";
            EXPECT_EQ(cw_on(w, cw1("req_read")), r.rd);
        }
    }
}

TEST_F(DecodeStage, B1Bit37NeedsBit38) {
    struct row {
        bool b37, b38, new37, x38;
    };
    // The rows are the full truth table: bit 37 survives if both bits are set, and the signal is
    // bit 38 without bit 37. Both set gives 1 and 0, bit 38 alone gives 0 and 1.
    for (row r : {row{false, false, false, false}, row{true, false, false, false},
                  row{false, true, false, true}, row{true, true, true, false}}) {
        dbl.b1[0] = dbl.b1[1] = 0;
        cw_put(dbl.b1, cw1("p_xfer"), r.b37);
        cw_put(dbl.b1, cw1("b1_38"), r.b38);
        // A1 gets the same bit 37 with nothing else set, which shows that the dependence on bit 38
        // holds for B1 and not for A1.
        dbl.a1[0] = dbl.a1[1] = 0;
        cw_put(dbl.a1, cw1("p_xfer"), r.b37);
        s.dec_b_insn = 1;
        pipe_decode_stage(ctx.get());
        EXPECT_EQ(cw_on(ctx->ctl_b1, cw1("p_xfer")), r.new37) << r.b37 << r.b38;
        EXPECT_EQ(s.cw_b1_38x, r.x38) << r.b37 << r.b38;
        EXPECT_EQ(cw_on(ctx->ctl_a1, cw1("p_xfer")), r.b37) << "A1 keeps its bit 37";
    }
}

TEST_F(DecodeStage, OutputSignalsCopyTheirBits) {
    struct row {
        char dec;  // 'a' or 'b'
        int word;  // 2 or 3
        int bit;
        uint8_t cycle_decode_signals::*signal;
    };
    // Bits 21 and 24 of word 2 and bit 7 of word 3 appear for both decoders, so a signal taken
    // from the wrong decoder's word shows up as a failure.
    const row rows[] = {
        {'b', 2, 20, &cycle_decode_signals::cw_b2_20}, {'b', 2, 21, &cycle_decode_signals::cw_b2_21},
        {'a', 2, 21, &cycle_decode_signals::cw_a2_21}, {'b', 2, 24, &cycle_decode_signals::cw_b2_24},
        {'a', 2, 24, &cycle_decode_signals::cw_a2_24}, {'b', 2, 26, &cycle_decode_signals::cw_b2_26},
        {'b', 2, 27, &cycle_decode_signals::cw_b2_27}, {'b', 3, 7, &cycle_decode_signals::cw_b3_7},
        {'a', 3, 7, &cycle_decode_signals::cw_a3_7},   {'b', 3, 71, &cycle_decode_signals::cw_b3_71},
        {'b', 3, 72, &cycle_decode_signals::cw_b3_72}, {'b', 3, 79, &cycle_decode_signals::cw_b3_79},
    };
    // The list has one signal more than the rows: cw_b1_38x is no plain copy, and it has to stay 0
    // here because B1 is empty.
    uint8_t cycle_decode_signals::*const all[] = {
        &cycle_decode_signals::cw_b1_38x, &cycle_decode_signals::cw_b2_20, &cycle_decode_signals::cw_b2_21,
        &cycle_decode_signals::cw_a2_21,  &cycle_decode_signals::cw_b2_24, &cycle_decode_signals::cw_a2_24,
        &cycle_decode_signals::cw_b2_26,  &cycle_decode_signals::cw_b2_27, &cycle_decode_signals::cw_b3_7,
        &cycle_decode_signals::cw_a3_7,   &cycle_decode_signals::cw_b3_71, &cycle_decode_signals::cw_b3_72,
        &cycle_decode_signals::cw_b3_79};
    for (const row &r : rows) {
        dbl = {};
        uint32_t *w = r.dec == 'a' ? (r.word == 2 ? dbl.a2 : dbl.a3) : (r.word == 2 ? dbl.b2 : dbl.b3);
        cw_put(w, unsigned(r.bit), true);
        s.dec_b_insn = 1;
        pipe_decode_stage(ctx.get());
        // Checking the whole list for each bit catches a signal that is missing as well as one
        // that answers to a bit belonging to another.
        for (auto sig : all)
            EXPECT_EQ(s.*sig, sig == r.signal ? 1 : 0) << r.dec << r.word << " bit " << r.bit;
    }
}

TEST_F(DecodeStage, InputsPackOneSignalPerStateBit) {
    // One signal at a time: the bits it sets in a1, a2, a3, b1, b2, b3.
    struct row {
        const char *name;
        uint8_t *signal;
        uint32_t a1, a2, a3, b1, b2, b3;
    };
    // Some signals feed several state words at different places: aseq2_0 is bit 0 of both A2 and
    // A3, while dcond_1 is bit 8 of B1, bit 14 of B2 and bit 16 of B3. Moving a bit here means
    // moving it in the decoders that read the state.
    const row rows[] = {
        {"aseq1_0", &s.aseq1_0, 1, 0, 0, 0, 0, 0},
        {"aseq1_1", &s.aseq1_1, 2, 0, 0, 0, 0, 0},
        {"predec_a1", &s.predec_a1, 4, 0, 0, 0, 0, 0},
        {"aseq2_0", &s.aseq2_0, 0, 1, 1, 0, 0, 0},
        {"predec_a2", &s.predec_a2, 0, 2, 0, 0, 0, 0},
        {"predec_a2x", &s.predec_a2x, 0, 4, 0, 0, 0, 0},
        {"aseq3_1", &s.aseq3_1, 0, 0, 2, 0, 0, 0},
        {"predec_a3", &s.predec_a3, 0, 0, 4, 0, 0, 0},
        {"bseq1_0", &s.bseq1[0], 0, 0, 0, 1, 0, 0},
        {"bseq1_4", &s.bseq1[4], 0, 0, 0, 0x10, 0, 0},
        {"predec_b1", &s.predec_b1, 0, 0, 0, 0x200, 0, 0},
        {"bseq2_7", &s.bseq2[7], 0, 0, 0, 0, 0x80, 0},
        {"predec_b2", &s.predec_b2, 0, 0, 0, 0, 0x100, 0},
        {"predec_b2x", &s.predec_b2x, 0, 0, 0, 0, 0x200, 0},
        {"bseq3_10", &s.bseq3[10], 0, 0, 0, 0, 0, 0x400},
        {"predec_b3", &s.predec_b3, 0, 0, 0, 0, 0, 0x1000},
        {"dcond_1", &s.dcond_1, 0, 0, 0, 0x100, 0x4000, 0x10000},
        {"dcond_2", &s.dcond_2, 0, 0, 0, 0x40, 0x800, 0x4000},
        {"dcond_3", &s.dcond_3, 0, 0, 0, 0x20, 0x400, 0x2000},
        {"dcond_4", &s.dcond_4, 0, 0, 0, 0, 0x2000, 0x8000},
        {"omr16_sample", &s.omr16_sample, 0, 0, 0, 0x80, 0x1000, 0},
        {"dec_b_cont", &s.dec_b_cont, 0, 0, 0, 0, 0, 0x800},
    };
    for (const row &r : rows) {
        // The signals are cleared in place, so the pointers in the rows stay valid and the exact
        // comparison sees one signal at a time.
        memset(&s, 0, sizeof s);
        *r.signal = 1;
        pipe_pack_decode_a(ctx.get());
        pipe_pack_decode_b(ctx.get());
        const cycle_decode_inputs &in = ctx->dec_in;
        EXPECT_EQ(in.dec_a1_state, r.a1) << r.name;
        EXPECT_EQ(in.dec_a2_state, r.a2) << r.name;
        EXPECT_EQ(in.dec_a3_state, r.a3) << r.name;
        EXPECT_EQ(in.dec_b1_state, r.b1) << r.name;
        EXPECT_EQ(in.dec_b2_state, r.b2) << r.name;
        EXPECT_EQ(in.dec_b3_state, r.b3) << r.name;
    }
    memset(&s, 0, sizeof s);
    s.dec_b_insn = 1;
    pipe_pack_decode_b(ctx.get());
    EXPECT_EQ(ctx->dec_in.dec_b2_state, 0x8000u);
    EXPECT_EQ(ctx->dec_in.dec_b3_state, 0x20000u);

    // Each decoder sees its own slice of the word: A1 and A2 drop the low 8 bits, 0xabcdef
    // becoming 0xabcd, A3 drops 10, and B1 and B3 keep the low 20, 0xfedcba becoming 0xedcba.
    ctx->lat.dec.dec_word_a = 0xabcdef;
    ctx->lat.dec.dec_word_b = 0xfedcba;
    pipe_pack_decode_a(ctx.get());
    pipe_pack_decode_b(ctx.get());
    EXPECT_EQ(ctx->dec_in.dec_a1_op, 0xabcdu);
    EXPECT_EQ(ctx->dec_in.dec_a2_op, 0xabcdu);
    EXPECT_EQ(ctx->dec_in.dec_a3_op, 0xabcdefu >> 10);
    EXPECT_EQ(ctx->dec_in.dec_b1_op, 0xedcbau);
    EXPECT_EQ(ctx->dec_in.dec_b3_op, 0xedcbau);
}

TEST_F(DecodeStage, EverySequenceStateBitPacksAloneByItsLowBit) {
    // Each element of the three sequence-state arrays lands on its own
    // bit; a byte whose low bit is clear adds nothing, whatever else it
    // holds, and one with other bits beside its low bit adds just its bit.
    struct run {
        uint8_t *bits;
        int count;
        uint32_t cycle_decode_inputs::*state;
    };
    // The counts are the array lengths, and element i lands on bit i, so the arrays fill bits 0 to
    // 4, 0 to 7 and 0 to 10 of their state words, below the other signals.
    const run runs[] = {
        {s.bseq1, 5, &cycle_decode_inputs::dec_b1_state},
        {s.bseq2, 8, &cycle_decode_inputs::dec_b2_state},
        {s.bseq3, 11, &cycle_decode_inputs::dec_b3_state},
    };
    const uint32_t *all[3] = {&ctx->dec_in.dec_b1_state, &ctx->dec_in.dec_b2_state, &ctx->dec_in.dec_b3_state};
    for (const run &r : runs) {
        for (int i = 0; i < r.count; i++) {
            // For bseq2[7] the values 1 and 0xff both give 0x80 and 0xfe gives 0; packing the byte
            // without masking it would spill into neighbouring bits.
            for (uint8_t v : {uint8_t(1), uint8_t(0xff), uint8_t(0xfe)}) {
                memset(&s, 0, sizeof s);
                r.bits[i] = v;
                pipe_pack_decode_b(ctx.get());
                const uint32_t want = (v & 1) ? 1u << i : 0;
                for (const uint32_t *st : all) {
                    const bool mine = st == &(ctx->dec_in.*r.state);
                    EXPECT_EQ(*st, mine ? want : 0u) << "element " << i << " value " << int(v);
                }
            }
        }
    }
}

TEST(DecodeStageReal, ADualMoveEnteringDecode) {
    auto ctx = std::make_unique<cycle_ctx>();
    ctx->lat.dec.dec_word_a = 0x900000;
    pipe_seq_terms t{};
    t.enter = 1;
    // Both predecode results must be taken from the word that is in the latch, because the input
    // step receives them as terms beside it.
    t.t_word = pipe_predecode_t(0x900000);
    t.u_word = pipe_predecode_u(0x900000);
    pipe_decode_inputs(ctx.get(), t);
    pipe_decode_stage(ctx.get());
    EXPECT_EQ(ctx->ctl_a1[0], 0x24112000u);
    EXPECT_EQ(ctx->ctl_a1[1], 0x00002201u);
    EXPECT_EQ(ctx->ctl_a2[0], 0x01000000u);
    EXPECT_EQ(ctx->ctl_a2[1], 0x00000030u);
    EXPECT_EQ(ctx->ctl_b1[0] | ctx->ctl_b1[1], 0u);

    ctx->sig.dec.aseq1_0 = 0; // A1's sequence state 0 clear: nothing to do
    pipe_decode_stage(ctx.get());
    EXPECT_EQ(ctx->ctl_a1[0] | ctx->ctl_a1[1], 0u);
}

TEST(Predecode, TestsOfTheModeField) {
    // t: bits 11-13 are 4, or bit 13 clear; u: bits 11-13 are not 6.
    const uint8_t t[8] = {1, 1, 1, 1, 1, 0, 0, 0};
    const uint8_t u[8] = {1, 1, 1, 1, 1, 1, 0, 1};
    for (uint32_t m = 0; m < 8; m++) {
        // The base word has bits 11 to 13 clear, so the loop value fills the field unchanged: 5
        // gives 0x5028c7, for which t is 0 and u is 1.
        uint32_t w = 0x5000c7 | m << 11;
        EXPECT_EQ(pipe_predecode_t(w), t[m]) << m;
        EXPECT_EQ(pipe_predecode_u(w), u[m]) << m;
    }
}

// No doubles are installed here, as these tests call the input step and the sequence terms
// directly and do not run the decode stage.
struct DecodeInputs : ::testing::Test {
    std::unique_ptr<cycle_ctx> ctx = std::make_unique<cycle_ctx>();
    cycle_decode_signals &s = ctx->sig.dec;
    // The type of the named bit selects the merged word it goes into. Bits add up over calls, so a
    // test that needs an empty word has to clear it itself.
    void m(cw1_bit b) { cw_put(ctx->ctl_m1, b, true); }
    void m(cw2_bit b) { cw_put(ctx->ctl_m2, b, true); }
    void m(cw3_bit b) { cw_put(ctx->ctl_m3, b, true); }
};

TEST_F(DecodeInputs, ANewInstructionStartsBothSequences) {
    for (bool lx : {false, true}) {
        // Starting from 0xff means that an expected 0 must have been written, and that a flag left
        // alone would read 255 instead of 1.
        memset(&s, 0xff, sizeof s);
        pipe_seq_terms t{};
        t.enter = t.enter_b = 1;
        t.limit = lx;
        t.t_word = 1;
        // Giving the two predecode terms different values keeps them apart: predec_a1 to predec_a3
        // come out as 1, predec_a2x as 0.
        t.u_word = 0;
        pipe_decode_inputs(ctx.get(), t);
        EXPECT_EQ(s.aseq1_0, !lx);
        EXPECT_EQ(s.aseq1_1, lx);
        EXPECT_EQ(s.aseq2_0, !lx);
        EXPECT_EQ(s.aseq3_1, 0);
        EXPECT_EQ(s.predec_a1 + s.predec_a2 + s.predec_a3, 3);
        EXPECT_EQ(s.predec_a2x, 0);
        EXPECT_EQ(s.bseq1[0], !lx);
        EXPECT_EQ(s.bseq1[4], lx);
        EXPECT_EQ(s.bseq2[5], lx);
        EXPECT_EQ(s.bseq3[0], !lx);
        EXPECT_EQ(s.bseq1[1] + s.bseq2[1] + s.bseq3[5] + s.bseq3[10], 0);
        EXPECT_EQ(s.dec_b_cont, lx);
        EXPECT_EQ(s.predec_b2x, 0);
    }
    // A word that is not B-class still opens a continuation under L or X.
    memset(&s, 0, sizeof s);
    pipe_seq_terms t{};
    t.enter = 1;
    // This opens the continuation as limit did above, but without enter_b. With enter_b set and
    // limit clear the loop got bseq1[0] = 1, so the 0 expected here shows that the B state was not
    // written.
    t.extend = 1;
    pipe_decode_inputs(ctx.get(), t);
    EXPECT_EQ(s.dec_b_cont, 1);
    EXPECT_EQ(s.bseq1[0], 0) << "the B states are not touched without NB";
}

TEST_F(DecodeInputs, AKeptSequenceFollowsTheMergedWords) {
    m(cw1("a_seq"));
    m(cw2("idle"));
    m(cw3("a_seq"));
    m(cw3("a_predec"));
    // The flags start at 0 so that the two raised by their merged words stand out from predec_a2,
    // which has to keep its old value.
    s.predec_a1 = s.predec_a2 = s.predec_a3 = 0;
    pipe_seq_terms t{};
    t.keep = 1;
    pipe_decode_inputs(ctx.get(), t);
    EXPECT_EQ(s.aseq1_0, 1);
    EXPECT_EQ(s.aseq1_1, 0);
    EXPECT_EQ(s.aseq2_0, 1) << "idle, no stack terms";
    EXPECT_EQ(s.predec_a1, 1) << "set by M1 a_seq";
    EXPECT_EQ(s.predec_a2, 0) << "M2 a_seq clear: kept";
    EXPECT_EQ(s.predec_a3, 1);
    EXPECT_EQ(s.aseq3_1, 1);

    // The stack terms turn an idle word into a new sequence state.
    ctx->ctl_m1[0] = ctx->ctl_m1[1] = 0;
    m(cw1("idle"));
    // Above, the idle M2 word without limit gave aseq2_0; with limit the idle M1 word selects
    // aseq1_1 in place of aseq1_0.
    t.limit = 1;
    pipe_decode_inputs(ctx.get(), t);
    EXPECT_EQ(s.aseq1_0, 0);
    EXPECT_EQ(s.aseq1_1, 1);

    // The stack-move hazard keeps a sequence going.
    ctx->ctl_m1[0] = ctx->ctl_m1[1] = 0;
    // M1 now holds neither a_seq nor idle and limit is off, which leaves the hazard term as the
    // one cause for aseq1_0.
    t.limit = 0;
    t.hazard = 1;
    pipe_decode_inputs(ctx.get(), t);
    EXPECT_EQ(s.aseq1_0, 1);
}

TEST_F(DecodeInputs, AKeptBSequenceTakesItsStateAndQ) {
    m(cw1("b_seq2"));
    m(cw2("b_seq7"));
    m(cw3("b_seq1"));
    m(cw3("b_cont"));
    m(cw3("valid"));
    pipe_seq_terms t{};
    t.keep = t.keep_b = 1;
    // The term is computed from the merged words at the time of the call, so it has to be taken
    // after the bits are set and taken again once valid changes.
    t.q = pipe_seq_q(ctx.get(), 0);
    EXPECT_EQ(t.q, 0) << "valid and no seq_q";
    pipe_decode_inputs(ctx.get(), t);
    EXPECT_EQ(s.bseq1[2], 1);
    EXPECT_EQ(s.bseq2[7], 1);
    EXPECT_EQ(s.bseq3[1], 1);
    EXPECT_EQ(s.bseq3[5], 0);
    EXPECT_EQ(s.dec_b_cont, 1);

    cw_put(ctx->ctl_m3, cw3("valid"), false); // an undefined word: Q holds the upper state
    t.q = pipe_seq_q(ctx.get(), 0);
    EXPECT_EQ(t.q, 1);
    EXPECT_EQ(pipe_seq_hazard(ctx.get(), 1), 1);
    pipe_decode_inputs(ctx.get(), t);
    // With the term at 0 element 5 was clear; at 1 it raises elements 5 to 10 together, whatever
    // single state the merged word names.
    for (int k = 5; k <= 10; k++)
        EXPECT_EQ(s.bseq3[k], 1) << k;
}

} // namespace

// The stack extension's transfer sequences, run by decode B through
// dec_b_cont on whatever word its latch holds (every fifth of the 2^20
// words, which reaches every leaf of the decoders; `decode_atlas --check`
// walks them all): a spill of n entries takes 1 + 2n steps, a fill of one
// entry two; every step runs unit 1 on ep with word 1 empty, and the last
// leaves words 2 and 3 idle and ends the continuation
// (pipe_atlas_check_stack_ext).  A word held in the latch from a B1 entry
// state with all state bits clear would make the moves with a
// displacement ask for an access: the walk keeps B1 in its entry state.
TEST(DecodeStageReal, StackExtensionSequencesOnAnyWordInTheLatch) {
    struct kind {
        bool out;
        int entries;
    };
    int walked = 0;
    // By the rule above the three kinds take 3, 5 and 2 steps.
    for (const kind k : {kind{true, 1}, kind{true, 2}, kind{false, 1}}) {
        // The stride is odd, so the low bits of the word still run through all their patterns,
        // which an even stride would not allow.
        for (uint32_t word = 0; word < 0x100000; word += 5) {
            const char *why = pipe_atlas_check_stack_ext(word, k.out, k.entries);
            ASSERT_EQ(why, nullptr) << std::hex << word << (k.out ? " out " : " in ") << k.entries << ": " << why;
            walked++;
        }
    }
    // Each kind visits 209716 words, counting word 0, which makes 629148. The formula gives the
    // same: 3 * 1048576 / 5 rounds down to 629145, plus 3. It must change together with the stride
    // or the list of kinds.
    EXPECT_EQ(walked, 3 * 0x100000 / 5 + 3);
}
