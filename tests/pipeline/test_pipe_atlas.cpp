// The decode atlas: the control words of parallel-move words against the
// instruction-level decoder, on a seeded stride over all words and a
// sample of every parallel-move class; a fault in a first-stage word shows
// as a difference.  The full sweep of all 2^24 words is
// `decode_atlas --check` (see the README).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "core/insn_class_table.h"
#include "decode/pla.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_atlas.h"
#include "pipeline/pipe_decode.h"

namespace {

uint32_t seed() {
    const char *s = getenv("DSP_FUZZ_SEED");
    return s ? uint32_t(strtoul(s, nullptr, 0)) : 20240611u;
}

std::string report(const atlas_check_result &r) {
    std::string s;
    for (const atlas_difference &d : r.first)
        for (const std::string &f : d.fields) {
            char w[16];
            snprintf(w, sizeof w, "$%06x ", d.word);
            s += w + f + "\n";
        }
    return s;
}

TEST(Atlas, ParallelMoveWordsAgreeWithTheInstructionDecoder) {
    atlas_check_result r;
    std::mt19937 rng(seed());
    // A stride over every word, from a seeded start.
    for (uint32_t w = rng() % 257; w < 0x1000000; w += 257)
        pipe_atlas_check_word(w, r, 30);
    // Every class with a parallel move, at random within its mask.
    for (const insn_class_row &row : insn_class_rows) {
        if (!pipe_atlas_designed(row.match)) continue;
        for (int i = 0; i < 3000; i++)
            pipe_atlas_check_word(row.match | (rng() & ~row.mask & 0xffffff), r, 30);
    }
    EXPECT_EQ(r.differing, 0u) << report(r);
    EXPECT_EQ(r.unended, 0u);
    EXPECT_GT(r.checked, 100000u);
    EXPECT_EQ(r.undesigned, 0u) << "every word has designed rows";
    EXPECT_GT(r.undefined, 0u);
}

// nop is one decode-B step: valid, the sequential pc, the end of the
// instruction; the check compares it like a parallel move.
TEST(Atlas, NopIsOneDecodeBStep) {
    atlas_start s;
    s.word = 0;
    atlas_run run = pipe_atlas_decode(s);
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(run.steps.size(), 1u);
    EXPECT_TRUE(run.steps[0].decode_b);
    EXPECT_TRUE(run.steps[0].ends);
    EXPECT_EQ(run.steps[0].b1[0] | run.steps[0].b1[1], 0u) << "its b1 leaf is empty";
    const uint32_t *m3 = run.steps[0].m3;
    EXPECT_TRUE(cw_on(m3, cw3("seq_pc")));
    EXPECT_TRUE(cw_on(m3, cw3("vector_go")));
    EXPECT_TRUE(cw_on(m3, cw3("valid")));
    EXPECT_TRUE(cw_on(m3, cw3("pc_base")));
    atlas_check_result r;
    pipe_atlas_check_word(0, r, 30);
    EXPECT_EQ(r.checked, 1u);
    EXPECT_EQ(r.differing, 0u) << report(r);
}

// A parallel move's operand word takes its low byte from the last B-class
// word; no reader of a parallel move may depend on it.
TEST(Atlas, TheLastBClassWordDoesNotMatter) {
    std::mt19937 rng(seed());
    for (uint32_t prev : {0x0000ffu, 0x00003fu, 0x0c1e85u}) {
        atlas_check_result r;
        for (int i = 0; i < 30000; i++)
            pipe_atlas_check_word(0x100000 + rng() % 0xf00000, r, 10, prev);
        EXPECT_EQ(r.differing, 0u) << std::hex << prev << "\n" << report(r);
    }
}

// A first-stage double that drops one bit of one word after the real
// decoders: the atlas must notice.
struct flip {
    int word; // 1, 2, 3
    int bit;
};
flip active_flip;
void flipped_a(cycle_ctx *c) {
    const cycle_decode_inputs &in = c->dec_in;
    pla_word64 a1 = pla_decode_a1(in.dec_a1_op, in.dec_a1_state);
    pla_word64 a2 = pla_decode_a2(in.dec_a2_op, in.dec_a2_state);
    pla_word96 a3 = pla_decode_a3(in.dec_a3_op, in.dec_a3_state);
    c->ctl_a1[0] = a1.w0, c->ctl_a1[1] = a1.w1;
    c->ctl_a2[0] = a2.w0, c->ctl_a2[1] = a2.w1;
    c->ctl_a3[0] = a3.w0, c->ctl_a3[1] = a3.w1, c->ctl_a3[2] = a3.w2;
    uint32_t *w = active_flip.word == 1 ? c->ctl_a1 : active_flip.word == 2 ? c->ctl_a2 : c->ctl_a3;
    cw_put(w, unsigned(active_flip.bit), !cw_on(w, unsigned(active_flip.bit)));
}
void generated_b(cycle_ctx *) {}

TEST(Atlas, AFlippedControlBitShowsAsADifference) {
    const pipe_decoders doubles = {.a = flipped_a, .b = generated_b};
    const flip flips[] = {
        {1, cw1("p1_sel_a").bit}, {1, cw1("x_read").bit},  {1, cw1("y_write").bit},
        {1, cw1("p3_cut").bit},   {1, cw1("imm_8").bit},   {2, cw2("unit1_x").bit},
        {2, cw2("agu_ea").bit},   {2, cw2("abs_6").bit},   {3, cw3("end").bit},
        {3, cw3("alu_byte").bit}, {3, cw3("cc_a_low").bit}, {3, cw3("a_tail").bit},
    };
    std::mt19937 rng(seed());
    for (const flip &f : flips) {
        active_flip = f;
        pipe_set_decoders(&doubles);
        atlas_check_result r;
        for (int i = 0; i < 20000; i++)
            pipe_atlas_check_word(0x100000 + rng() % 0xf00000, r, 0);
        pipe_set_decoders(nullptr);
        EXPECT_GT(r.differing + r.unended, 0u) << "word " << f.word << " bit " << f.bit;
    }
}

TEST(Atlas, WhatTheToolPrintsForAWord) {
    atlas_start start;
    start.word = 0x900000;
    atlas_run run = pipe_atlas_decode(start);
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(run.steps.size(), 1u);
    std::string text = pipe_atlas_run_text(start, run);
    EXPECT_NE(text.find("A1 24112000:00002201  A2 01000000:00000030"), std::string::npos) << text;
    EXPECT_NE(text.find("M1 41  x_write"), std::string::npos) << text;
    EXPECT_NE(text.find("memory     write x:(r0), write y:(r4)+n4"), std::string::npos) << text;
    EXPECT_NE(text.find("the two agree"), std::string::npos) << text;

    // Two steps: an absolute address in the extension word.
    start.word = 0x56f000;
    run = pipe_atlas_decode(start);
    EXPECT_EQ(run.steps.size(), 2u);
    EXPECT_EQ(run.summary.two_word, 1);
    ASSERT_EQ(run.summary.access.size(), 1u);
    EXPECT_EQ(run.summary.access[0].kind, atlas_addr_ext);

    // btst with a mode-6 field of register 1 ($0b7120) addresses no
    // memory word: compared without the decoders' extension word.
    start.word = 0x0b7120;
    run = pipe_atlas_decode(start);
    text = pipe_atlas_run_text(start, run);
    EXPECT_NE(text.find("compared without the extension word"), std::string::npos) << text;
    EXPECT_NE(text.find("the two agree"), std::string::npos) << text;

    // Compared as the check compares it: movep with a field of register 1
    // ($087180) moves nothing; the decoders' extension word and the
    // addresses they form for no access are left out.
    start.word = 0x087180;
    run = pipe_atlas_decode(start);
    text = pipe_atlas_run_text(start, run);
    EXPECT_NE(text.find("compared without the extension word"), std::string::npos) << text;
    EXPECT_NE(text.find("the two agree"), std::string::npos) << text;
    // movem with a field of register 1 moves nothing as well (the merge
    // drops its transfer), and is compared so.
    start.word = 0x07f180;
    run = pipe_atlas_decode(start);
    text = pipe_atlas_run_text(start, run);
    EXPECT_NE(text.find("compared without the extension word"), std::string::npos) << text;
    EXPECT_NE(text.find("the two agree"), std::string::npos) << text;
    // So does vsl with a field of register 1 (a two-word nop).
    start.word = 0x0af1c0;
    run = pipe_atlas_decode(start);
    text = pipe_atlas_run_text(start, run);
    EXPECT_NE(text.find("compared without the extension word"), std::string::npos) << text;
    EXPECT_NE(text.find("the two agree"), std::string::npos) << text;

    // An undefined word walks to the illegal-instruction request ($0c8080).
    start.word = 0x0c8080;
    run = pipe_atlas_decode(start);
    text = pipe_atlas_run_text(start, run);
    EXPECT_NE(text.find("request    illegal instruction"), std::string::npos) << text;
    EXPECT_NE(text.find("the two agree"), std::string::npos) << text;
}

} // namespace
