// Data ALU entries: operand loading and shaping, result and sr write-back of
// the instruction-level entry (on a plain register array and on the
// instruction-level register file), and the cycle model's decode enables and
// execute stage with its forwarding and flag report.
#include "core/alu.h"
#include "core/alu_exec.h"
#include "core/alu_mul.h"
#include "core/alu_pipe.h"
#include "core/alu_pipe_port.h"
#include "core/pipe_regs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace alu_regno;

// A register file of plain words; writes are recorded in order.
struct array_regs {
    uint32_t word[128] = {};
    std::vector<std::pair<uint32_t, uint32_t>> writes;
    uint32_t read(uint32_t code) { return word[code]; }
    void write(uint32_t code, uint32_t value) {
        writes.push_back({code, value}), word[code] = value;
    }

    void set_a(uint32_t ext, uint32_t mid, uint32_t low) {
        word[a2] = ext, word[a1] = mid << 8, word[a0] = low << 8;
    }
    void set_b(uint32_t ext, uint32_t mid, uint32_t low) {
        word[b2] = ext, word[b1] = mid << 8, word[b0] = low << 8;
    }
};

struct exec_row {
    const char *what;
    uint32_t opcode, ext_word, flags;
    uint32_t a[3], b[3];     // ext, mid, low words before
    uint32_t x0, x1, y0, y1; // 16-bit words
    uint32_t sr;
    uint32_t want_a[3]; // a afterwards
    uint32_t want_ccr;  // low byte of the sr written
};

// clang-format off
const exec_row exec_rows[] = {
    {.what = "add x0,a: zero low word, sign-extended", .opcode = 0x200040,
     .a = {0, 0x1000, 0}, .x0 = 0x8000, .want_a = {0xFF, 0x9000, 0}, .want_ccr = 0x08},
    {.what = "add x,a: low word is x0", .opcode = 0x200020,
     .x0 = 0x8000, .x1 = 0x0001, .want_a = {0, 0x0001, 0x8000}, .want_ccr = 0x10},
    {.what = "add b,a: all 40 bits of b", .opcode = 0x200010,
     .b = {0x7F, 0x1234, 0x5678}, .want_a = {0x7F, 0x1234, 0x5678}, .want_ccr = 0x30},
    {.what = "cmp #63,a: zero-extended, equal", .opcode = 0x017F85,
     .a = {0, 0x003F, 0}, .want_a = {0, 0x003F, 0}, .want_ccr = 0x14},
    {.what = "cmp #63,a: borrow", .opcode = 0x017F85,
     .want_a = {0, 0, 0}, .want_ccr = 0x19},
    {.what = "cmp #$ffff,a: sign-extended", .opcode = 0x0140C5, .ext_word = 0xFFFF,
     .a = {0xFF, 0xFFFF, 0}, .want_a = {0xFF, 0xFFFF, 0}, .want_ccr = 0x14},
    {.what = "mpy y1,#1,a: times 0.5", .opcode = 0x0101C0, .y1 = 0x4000,
     .want_a = {0, 0x2000, 0}, .want_ccr = 0x10},
    {.what = "mpy y1,#15,a: times 2^-15", .opcode = 0x010FC0, .y1 = 0x4000,
     .want_a = {0, 0, 0x8000}, .want_ccr = 0x10},
    {.what = "mpy y1,#0,a: times -1.0", .opcode = 0x0100C0, .y1 = 0x4000,
     .want_a = {0xFF, 0xC000, 0}, .want_ccr = 0x18},
    {.what = "mpy y1,#16,a: times 0", .opcode = 0x0110C0,
     .a = {1, 2, 3}, .y1 = 0x4000, .want_a = {0, 0, 0}, .want_ccr = 0x14},
    {.what = "asl #33,a,a: six-bit count from bits 6..1", .opcode = 0x0C1D42,
     .a = {0, 0, 1}, .want_a = {0x02, 0, 0}, .want_ccr = 0x30},
    {.what = "lsl #20,a: five-bit count, old low word and extension kept", .opcode = 0x0C1EA8,
     .a = {0x12, 0xFFFF, 0x5678}, .sr = 0x01, .want_a = {0x12, 0, 0x5678}, .want_ccr = 0x04},
    {.what = "lsl x0,a: all three words written back", .opcode = 0x0C1E18,
     .a = {0x34, 0x00F0, 0x1111}, .x0 = 4, .want_a = {0x34, 0x0F00, 0x1111}, .want_ccr = 0x00},
    {.what = "merge y0,a", .opcode = 0x0C1B8A,
     .a = {0x56, 0x1234, 0x2222}, .y0 = 0xABCD, .want_a = {0x56, 0xCD34, 0x2222}, .want_ccr = 0x08},
    {.what = "insert a1-data form reads a1", .opcode = 0x0C1B08,
     .a = {0, 0x0003, 0}, .x0 = 0x0400, .want_a = {0, 0x0003, 0x0003}, .want_ccr = 0x10},
    {.what = "norm left", .opcode = 0x01D815, .flags = alu_entry_norm_left,
     .a = {0, 0x2000, 0}, .sr = 0x01, .want_a = {0, 0x4000, 0}, .want_ccr = 0x01},
    {.what = "norm right", .opcode = 0x01D815, .flags = alu_entry_norm_right,
     .a = {0x01, 0, 0}, .want_a = {0, 0x8000, 0}, .want_ccr = 0x20},
    {.what = "norm neither", .opcode = 0x01D815, .flags = 0,
     .a = {0, 0x4000, 0}, .want_a = {0, 0x4000, 0}, .want_ccr = 0x00},
    {.what = "maxm a,b leaves a alone", .opcode = 0x200015,
     .a = {0xFF, 0x8000, 0}, .b = {0, 0x1000, 0}, .want_a = {0xFF, 0x8000, 0}, .want_ccr = 0x00},
};
// clang-format on

TEST(AluExec, InstructionLevelRows) {
    for (const exec_row &r : exec_rows) {
        array_regs regs;
        regs.set_a(r.a[0], r.a[1], r.a[2]);
        regs.set_b(r.b[0], r.b[1], r.b[2]);
        regs.word[x0] = r.x0 << 8, regs.word[x1] = r.x1 << 8;
        regs.word[y0] = r.y0 << 8, regs.word[y1] = r.y1 << 8;
        core_alu_execute_on(regs, r.opcode, r.ext_word, r.flags, 0x0100 | r.sr);
        SCOPED_TRACE(r.what);
        EXPECT_EQ(regs.word[a2], r.want_a[0]);
        EXPECT_EQ(regs.word[a1], r.want_a[1] << 8);
        EXPECT_EQ(regs.word[a0], r.want_a[2] << 8);
        ASSERT_FALSE(regs.writes.empty());
        EXPECT_EQ(regs.writes.back().first, sr) << "sr is written last";
        EXPECT_EQ(regs.writes.back().second & 0xFF, r.want_ccr);
        EXPECT_EQ(regs.writes.back().second & 0xFF00, 0x0100u) << "the mode byte survives";
    }
}

TEST(AluExec, NoOperationWritesOnlySr) {
    for (uint32_t opcode : {0x000000u, 0x200000u, 0x0AC0C0u, 0x0124C0u}) {
        array_regs regs;
        regs.set_a(0x12, 0x3456, 0x789A);
        core_alu_execute_on(regs, opcode, 0, 0, 0x8055);
        ASSERT_EQ(regs.writes.size(), 1u) << std::hex << opcode;
        EXPECT_EQ(regs.writes[0].first, sr);
        EXPECT_EQ(regs.writes[0].second, 0x8055u);

        regs.writes.clear();
        core_alu_execute_on(regs, opcode, 0, alu_entry_keep_sr, 0x8055);
        EXPECT_TRUE(regs.writes.empty()) << std::hex << opcode;
    }
}

TEST(AluExec, KeepSrFlagLeavesConditionCodes) {
    array_regs regs;
    regs.set_a(0x80, 0, 0);
    core_alu_execute_on(regs, 0x200036, 0, alu_entry_keep_sr, 0); // neg a
    for (auto &w : regs.writes)
        EXPECT_NE(w.first, sr);
    EXPECT_EQ(regs.word[a2], 0x80u);
}

TEST(AluExec, ConditionalTransferChangesNoFlags) {
    array_regs regs;
    regs.word[y0] = 0x8000 << 8;
    core_alu_execute_on(regs, 0x02F058, 0, 0, 0x00FF); // tfr y0,b
    EXPECT_EQ(regs.word[b2], 0xFFu);
    EXPECT_EQ(regs.word[b1], 0x800000u);
    EXPECT_EQ(regs.word[b0], 0u);
    EXPECT_EQ(regs.word[sr], 0x00FFu);
}

// The instruction-level register file defers the result to the end of the
// instruction (or stores it at once when nothing could tell); sr changes at
// once.
struct AluOnPipeRegs : ::testing::Test {
    std::unique_ptr<cycle_ctx> ctx = std::make_unique<cycle_ctx>();
    uint32_t flags[core_table_rows] = {};
    uint32_t masks[core_table_rows];

    void SetUp() override {
        for (uint32_t &m : masks)
            m = 0xffffff;
        masks[reg_a2] = masks[reg_b2] = 0xff;
        masks[reg_sr] = 0xffff;
        pipe_bind_parts(
            {.ctx = ctx.get(), .flags = flags, .flag_count = core_table_rows, .masks = masks});
    }
    // The registers and marks once the queue is applied, and how many
    // entries it held.
    std::vector<uint32_t> applied_state() {
        int queued = pipe_write_queue_count();
        pipe_apply_write_queue();
        std::vector<uint32_t> state(ctx->regs, ctx->regs + core_reg_words);
        state.insert(state.end(), flags, flags + core_table_rows);
        state.push_back(uint32_t(queued));
        return state;
    }
};

TEST_F(AluOnPipeRegs, ResultIsDeferredAndSrIsImmediate) {
    ctx->regs[reg_a1] = 0x7FFF00, ctx->regs[reg_a0] = 0xFFFF00;
    ctx->regs[reg_x0] = 0x000100;
    ctx->regs[reg_sr] = 0x0300;
    pipe_write_register(reg_b0, 0x123400); // a word of b waits: the result goes behind it
    core_alu_execute(0x200048, 0, 0, ctx->regs[reg_sr]); // add x0,b? no: d=1 -> b
    EXPECT_EQ(ctx->regs[reg_b1], 0u) << "b not yet written";
    EXPECT_EQ(ctx->regs[reg_sr], 0x0310u) << "U set at once, mode byte kept";
    pipe_apply_write_queue();
    EXPECT_EQ(ctx->regs[reg_b1], 0x000100u);
    EXPECT_EQ(ctx->regs[reg_b0], 0u) << "the result's word is the later";
    EXPECT_EQ(ctx->regs[reg_b2], 0u);

    core_alu_execute(0x200040, 0, 0, ctx->regs[reg_sr]); // add x0,a
    EXPECT_EQ(ctx->regs[reg_a1], 0x800000u) << "nothing waits on a: stored at once";
    pipe_apply_write_queue();
    EXPECT_EQ(ctx->regs[reg_a1], 0x800000u);
    EXPECT_EQ(ctx->regs[reg_a0], 0xFFFF00u);
    EXPECT_EQ(ctx->regs[reg_a2], 0u);
    EXPECT_EQ(ctx->regs[reg_sr] & 0xFF, uint32_t(ccr_e));
    EXPECT_EQ(flags[reg_a1] & reg_mark_written, reg_mark_written);
}

// The plain-shape entry the step takes for the common multiplies leaves what
// the general entry leaves: every opcode of the parallel-move ALU byte whose
// decode has the plain shape, on many register states (overflowing and
// saturating ones among them), every sr mode, and with the queue holding
// writes that keep the result from being stored at once.
TEST_F(AluOnPipeRegs, PlainShapeMatchesTheGeneralEntry) {
    int plain_ops = 0;
    for (uint32_t opcode = 0x200000; opcode <= 0x2000ff; opcode++) {
        alu_decoded dec;
        core_alu_decode(opcode, dec);
        uint32_t plain = core_alu_plain(dec);
        if (!plain) continue;
        plain_ops++;
        for (uint32_t seed = 1; seed <= 48; seed++) {
            auto run = [&](bool fast) {
                uint32_t v = seed * 0x9e3779b9u;
                for (uint32_t code : {reg_a0, reg_a1, reg_a2, reg_b0, reg_b1, reg_b2, reg_x0,
                                      reg_x1, reg_y0, reg_y1}) {
                    v = v * 1664525u + 1013904223u;
                    ctx->regs[code] = v >> 4; // bits beyond the masks too
                }
                if (seed % 3 == 0) {
                    // Extensions that agree with the sign: no limiting, U and
                    // E both ways.
                    ctx->regs[reg_a2] = ctx->regs[reg_a1] & 0x800000 ? 0xff : 0;
                    ctx->regs[reg_b2] = ctx->regs[reg_b1] & 0x800000 ? 0xff : 0;
                }
                if (seed % 7 == 0) // a zero result
                    for (uint32_t code :
                         {reg_a0, reg_a1, reg_a2, reg_b0, reg_b1, reg_b2, reg_x0, reg_y0})
                        ctx->regs[code] = 0;
                for (uint32_t &f : flags)
                    f = 0;
                // Every scaling mode, with and without saturation (SM) and
                // two's-complement rounding (RM), C and L set or not.
                uint32_t sr = (seed * 0x0c00u & 0x0c00u) | (seed & 2 ? 0x30000u : 0) | 0x0300u |
                              (seed & 4 ? 0x2000u : 0) | (seed & 8 ? 0x4000u : 0) |
                              (seed & 16 ? 0x41u : 0);
                ctx->regs[reg_sr] = sr;
                // Writes already queued: one of an accumulator's words (the
                // result then queues behind it), or so many that the result
                // no longer fits (it is then stored word by word).
                if (seed % 5 == 0) pipe_write_register(seed & 1 ? reg_b2 : reg_a0, 0x5a5a00);
                if (seed % 11 == 0)
                    for (uint32_t n = 0; n < 18; n++)
                        pipe_write_rn(n, n * 0x111);
                if (fast)
                    core_alu_execute_plain(dec, plain, sr);
                else
                    core_alu_execute_decoded(dec, opcode, 0, 0, sr);
                return applied_state();
            };
            EXPECT_EQ(run(true), run(false)) << std::hex << "opcode " << opcode << " seed " << seed;
        }
    }
    EXPECT_GE(plain_ops, 8) << "mac, macr, mpy and mpyr of both accumulators at least";
}

// clr of a or b leaves what its handler leaves through the general entry:
// with sr kept or not, in every mode, with the queue holding nothing, a word
// of the accumulator, or so much that the result is stored word by word.
TEST_F(AluOnPipeRegs, ClearMatchesTheGeneralEntry) {
    for (uint32_t opcode : {0x200013u, 0x20001bu}) {
        alu_decoded dec;
        core_alu_decode(opcode, dec);
        ASSERT_EQ(dec.op, uint32_t(alu_clr));
        for (uint32_t seed = 1; seed <= 24; seed++) {
            auto run = [&](bool entry) {
                uint32_t v = seed * 0x9e3779b9u;
                for (uint32_t code : {reg_a0, reg_a1, reg_a2, reg_b0, reg_b1, reg_b2}) {
                    v = v * 1664525u + 1013904223u;
                    ctx->regs[code] = v >> 4;
                }
                for (uint32_t &f : flags)
                    f = 0;
                uint32_t sr = (v >> 8) & 0x7fff, keep = seed % 4 == 0 ? alu_entry_keep_sr : 0;
                ctx->regs[reg_sr] = sr;
                if (seed % 3 == 0) pipe_write_register(seed & 1 ? reg_b1 : reg_a2, 0x5a5a00);
                if (seed % 5 == 0)
                    for (uint32_t n = 0; n < 18; n++)
                        pipe_write_rn(n, n * 0x111);
                if (entry) {
                    core_alu_execute_decoded(dec, opcode, 0, keep, sr);
                } else {
                    pipe_regs_port port;
                    core_alu_execute_decoded_on(port, dec, opcode, 0, keep, sr);
                }
                return applied_state();
            };
            EXPECT_EQ(run(true), run(false)) << std::hex << "opcode " << opcode << " seed " << seed;
        }
    }
}

// The direct multiplies the plain entry runs (mac, mpy, macr, mpyr) against
// the context form every other multiply goes through: products, overflow,
// rounding both ways, saturation and the flags at each scaling, over edge
// operands and pseudo-random fields.
TEST(AluMultiplyDirect, MatchesTheContextForm) {
    using namespace alu_mul;
    struct form {
        const mul_kind *kind;
        uint32_t (*direct)(uint32_t, uint32_t, uint32_t, uint32_t &, uint32_t &, uint32_t &,
                           uint32_t);
    };
    const form forms[] = {{&kind_mac, multiply_direct<true, false>},
                          {&kind_mpy, multiply_direct<false, false>},
                          {&kind_macr, multiply_direct<true, true>},
                          {&kind_mpyr, multiply_direct<false, true>}};
    const uint32_t words[] = {0, 1, 0x7fff, 0x8000, 0x8001, 0xffff, 0x4000, 0xc000};
    uint32_t v = 12345;
    auto next = [&] { return v = v * 1664525u + 1013904223u; };
    for (int i = 0; i < 20000; i++) {
        uint32_t s1 = i < 64 ? words[i % 8] << 8 : next() >> 8;
        uint32_t s2 = i < 64 ? words[i / 8] << 8 : next() >> 8;
        uint32_t low = next() >> 8, mid = next() >> 8, ext = next() >> 24;
        if (i % 4 == 1) ext = mid & 0x800000 ? 0xff : 0; // no limiting
        if (i % 16 == 2) low = mid = ext = 0;
        if (i % 16 == 3) {
            // D exactly half way at one of the scalings, the product zero.
            s1 = 0;
            const uint32_t halves[3][2] = {{0x800000, 0}, {0, 0x100}, {0x400000, 0}};
            const uint32_t(&h)[2] = halves[(i >> 4) % 3];
            low = h[0] | (h[0] == 0x400000 ? next() & 0x800000 : 0);
            mid = (mid & ~0xffu) | h[1];
        }
        uint32_t sr = (next() >> 16) & 0xffff;
        uint32_t plus = i & 1;
        for (const form &f : forms) {
            alu_ctx c = {};
            c.plus = plus;
            c.src_mid = s1 & 0xffff00, c.src_low = s2 & 0xffff00;
            c.dst_low = low & 0xffff00, c.dst_mid = mid & 0xffff00, c.dst_ext = ext;
            uint32_t image = core_sr_to_csim(sr);
            multiply(c, image, *f.kind);
            uint32_t r_low = low, r_mid = mid, r_ext = ext;
            uint32_t got_sr = f.direct(s1, s2, plus, r_low, r_mid, r_ext, sr);
            ASSERT_EQ(got_sr, core_sr_from_csim(image))
                << std::hex << "case " << i << " form " << (&f - forms) << " sr " << sr;
            ASSERT_EQ(r_low, c.res_low) << "case " << i;
            ASSERT_EQ(r_mid, c.res_mid) << "case " << i;
            ASSERT_EQ(r_ext, c.res_ext) << "case " << i;
        }
    }
}

// --- cycle model ---

struct AluPipe : ::testing::Test {
    std::unique_ptr<cycle_ctx> ctx = std::make_unique<cycle_ctx>();

    void latch(uint32_t opcode, const uint32_t (&opnd)[6], uint32_t image = 0x22000) {
        core_alu_decode(opcode, ctx->aluop_x);
        for (int i = 0; i < 6; ++i)
            ctx->opnd_x[i] = opnd[i];
        ctx->alu_sr = image;
    }
};

TEST_F(AluPipe, SetupEnables) {
    struct row {
        uint32_t opcode;
        const char *want; // names of the signals that must be set
    };
    const row rows[] = {
        {0x200040, "dst_a s1_x0"},                // add x0,a
        {0x200020, "dst_a s1_x1 s2_x0"},          // add x,a
        {0x200015, "k46 max dst_b src_acca"},     // maxm a,b
        {0x200005, "ld_a src_accb"},              // cmp b,a
        {0x0C1E03, "f20 ld_b nodst dst_b"},       // clb b,b
        {0x0C1811, "f20 imm ld_b nodst dst_b"},   // extract #CO,b,b
        {0x0C1B29, "f20 dst_b s1_x0 s2_a0"},      // insert x0,a0,b
        {0x200076, "f40 f20 dst_a s1_y1"},        // and y1,a
        {0x0101C0, "shimm nodst dst_a s2_y1"},    // mpy y1,#1,a
        {0x018078, "div dst_b s1_y1"},            // div y1,b
        {0x0C1A82, "f20 ld_a nodst dst_a s1_b1"}, // extractu b1,a,a
    };
    for (const row &r : rows) {
        core_alu_decode(r.opcode, ctx->aluop_d);
        memset(&ctx->sig, 1, sizeof ctx->sig);
        core_alu_pipeline_setup(ctx.get());
        const cycle_signals &s = ctx->sig;
        std::string got;
        auto add = [&](bool on, const char *name) {
            if (on) got += std::string(got.empty() ? "" : " ") + name;
        };
        add(s.op_k46_d, "k46"), add(s.op_max_d, "max"), add(s.op_div_d, "div");
        add(s.op_f40_d, "f40"), add(s.op_f20_d, "f20"), add(s.op_imm_d, "imm"),
            add(s.op_shimm_d, "shimm");
        add(s.op_ld_a_d, "ld_a"), add(s.op_ld_b_d, "ld_b"), add(s.op_nodst_d, "nodst");
        add(s.op_dst_a_d, "dst_a"), add(s.op_dst_b_d, "dst_b");
        add(s.op_src_acca_d, "src_acca"), add(s.op_src_accb_d, "src_accb");
        add(s.op_s1_a1_d, "s1_a1"), add(s.op_s1_b1_d, "s1_b1"), add(s.op_s2_a0_d, "s2_a0"),
            add(s.op_s2_b0_d, "s2_b0");
        add(s.op_s1_x0_d, "s1_x0"), add(s.op_s1_x1_d, "s1_x1"), add(s.op_s1_y0_d, "s1_y0"),
            add(s.op_s1_y1_d, "s1_y1");
        add(s.op_s2_x0_d, "s2_x0"), add(s.op_s2_x1_d, "s2_x1"), add(s.op_s2_y0_d, "s2_y0"),
            add(s.op_s2_y1_d, "s2_y1");
        std::string want = r.want;
        auto sorted = [](std::string t) {
            std::vector<std::string> w;
            size_t p = 0;
            while (p < t.size()) {
                size_t e = t.find(' ', p);
                if (e == std::string::npos) e = t.size();
                w.push_back(t.substr(p, e - p));
                p = e + 1;
            }
            std::sort(w.begin(), w.end());
            std::string o;
            for (auto &x : w)
                o += x + " ";
            return o;
        };
        EXPECT_EQ(sorted(got), sorted(want)) << std::hex << "opcode 0x" << r.opcode;
        EXPECT_EQ(s.alu_exec, 1) << "setup touches only the decode signals";
    }
}

TEST_F(AluPipe, StageComputesAndReports) {
    // add x0,a with a = 00:7fff:ffff, x0 = 1 unit of the middle word... low word 0
    latch(0x200040, {0xFFFF00, 0x7FFF00, 0x00, 0, 0x000100, 0});
    core_alu_pipeline_stage(ctx.get());
    EXPECT_EQ(ctx->alu_res_ext, 0x00u);
    EXPECT_EQ(ctx->alu_res_msp, 0x800000u);
    EXPECT_EQ(ctx->alu_res_lsp, 0xFFFF00u);
    EXPECT_EQ(ctx->alu_ccr_mask, 0x7Fu & 0xBE);
    EXPECT_EQ(ctx->alu_ccr_val, uint32_t(ccr_e));
    EXPECT_EQ(ctx->sig.alu_ccr_any, 1);
    EXPECT_EQ(ctx->sig.alu_c_upd, 1);
    EXPECT_EQ(ctx->sig.alu_c_val, 0);
    EXPECT_EQ(ctx->sig.alu_v_upd, 1);
    EXPECT_EQ(ctx->sig.alu_v_val, 0);
    EXPECT_EQ(ctx->sig.alu_l_set, 0);

    // the same under SM saturates and reports V and L
    latch(0x200040, {0xFFFF00, 0x7FFF00, 0x00, 0, 0x000100, 0}, 0x22000 | alu_img_sm);
    core_alu_pipeline_stage(ctx.get());
    EXPECT_EQ(ctx->alu_res_msp, 0x7FFF00u);
    EXPECT_EQ(ctx->sig.alu_v_val, 1);
    EXPECT_EQ(ctx->sig.alu_l_set, 1);
    EXPECT_EQ(ctx->alu_sr, 0x22000u | alu_img_sm) << "the stage never writes the status word";
}

TEST_F(AluPipe, StageShapesTheLatchedSource) {
    // add x0,a: the latch holds x0 in the source middle word only; the stage
    // clears the low word and sign-extends.
    latch(0x200040, {0, 0, 0, 0xABCD00, 0x800000, 0x00});
    core_alu_pipeline_stage(ctx.get());
    EXPECT_EQ(ctx->alu_res_ext, 0xFFu);
    EXPECT_EQ(ctx->alu_res_msp, 0x800000u);
    EXPECT_EQ(ctx->alu_res_lsp, 0u);
}

TEST_F(AluPipe, IdleAndSuppressedStages) {
    latch(0x200036, {0, 0, 0x80, 0, 0, 0}); // neg a of the most negative value
    ctx->alu_ccr_mask = 0xFF;
    ctx->sig.alu_skip_x = 1;
    ctx->alu_res_msp = 0x123400;
    core_alu_pipeline_stage(ctx.get());
    EXPECT_EQ(ctx->alu_ccr_mask, 0u);
    EXPECT_EQ(ctx->alu_res_msp, 0x123400u) << "a skipped result is not computed";

    ctx->sig.alu_skip_x = 0;
    ctx->sig.alu_k3_x = ctx->sig.alu_nb11_x = 1;
    core_alu_pipeline_stage(ctx.get());
    EXPECT_EQ(ctx->alu_res_ext, 0x80u) << "the result is still computed";
    EXPECT_EQ(ctx->alu_ccr_mask, 0u);
    EXPECT_EQ(ctx->sig.alu_v_upd, 0);
    EXPECT_EQ(ctx->sig.alu_l_set, 0);

    ctx->sig.alu_nb11_x = 0;
    core_alu_pipeline_stage(ctx.get());
    EXPECT_EQ(ctx->alu_ccr_mask, 0x7Eu & 0xBE);
    EXPECT_EQ(ctx->sig.alu_v_val, 1);
    EXPECT_EQ(ctx->sig.alu_l_set, 1);
}

TEST_F(AluPipe, MoveChangesNothing) {
    latch(0x200000, {1, 2, 3, 4, 5, 6});
    ctx->alu_res_lsp = 7, ctx->alu_ccr_mask = 0x3C;
    core_alu_pipeline_stage(ctx.get());
    EXPECT_EQ(ctx->alu_res_lsp, 7u);
    EXPECT_EQ(ctx->alu_ccr_mask, 0x3Cu);
}

TEST_F(AluPipe, NormDirectionFromTheLatches) {
    latch(0x01D815, {0, 0x200000, 0, 0, 0, 0}); // norm a = 00:2000:0000
    ctx->alu_pa_x = 1;
    core_alu_pipeline_stage(ctx.get());
    EXPECT_EQ(ctx->alu_res_msp, 0x400000u);
    ctx->alu_pa_x = 0, ctx->alu_pb_x = 1;
    core_alu_pipeline_stage(ctx.get());
    EXPECT_EQ(ctx->alu_res_msp, 0x100000u);
}

// The operation behind reads the accumulator just computed: its operand
// latch receives the result in the words it would have read.
TEST_F(AluPipe, ForwardingIntoStageTwo) {
    struct row {
        uint32_t next_opcode; // the operation in stage 2
        bool dst, src_whole, src_mid, src_low;
    };
    const row rows[] = {
        {0x200040, true, false, false, false},  // add x0,a reads a as D
        {0x200009, false, true, false, false},  // tfr a,b reads a as S
        {0x200001, false, false, false, false}, // tfr b,a reads b only
        {0x0C1A80, false, false, true, false},  // extractu a1,a,a: S1 a1, S2 a
        {0x0C1B28, false, false, false, true},  // insert x0,a0,a... data a0
        {0x200008, false, false, false, false}, // move: nothing
    };
    for (const row &r : rows) {
        latch(0x200026, {0, 0x100000, 0, 0, 0, 0}); // abs a -> 00:1000:0000
        core_alu_decode(r.next_opcode, ctx->aluop_2);
        for (uint32_t &w : ctx->opnd_2)
            w = 0xEEEEEE;
        core_alu_pipeline_stage(ctx.get());
        const uint32_t *o = ctx->opnd_2;
        SCOPED_TRACE(testing::Message() << std::hex << "next 0x" << r.next_opcode);
        bool dst = o[opnd_dst_mid] == 0x100000u;
        EXPECT_EQ(dst, r.dst || (r.next_opcode == 0x0C1A80) || (r.next_opcode == 0x0C1B28));
        EXPECT_EQ(o[opnd_src_ext] == 0u, r.src_whole);
        EXPECT_EQ(o[opnd_src_mid] == 0x100000u, r.src_whole || r.src_mid);
        EXPECT_EQ(o[opnd_src_low] == 0u, r.src_whole || r.src_low);
    }
}

TEST_F(AluPipe, ForwardingIntoMoveLatches) {
    latch(0x200026, {0x111100, 0x222200, 0x00, 0, 0, 0}); // abs a
    ctx->pending_move[3] = 78;                            // P3 the whole a: latch A
    ctx->pending_move[1] = 3;                             // P1 a1: latch B middle word
    ctx->pending_move[2] = 2;                             // P2 a0: latch B low word
    core_alu_pipeline_stage(ctx.get());
    EXPECT_EQ(ctx->move_latch_a[0], 0x111100u);
    EXPECT_EQ(ctx->move_latch_a[1], 0x222200u);
    EXPECT_EQ(ctx->move_latch_a[2], 0u);
    EXPECT_EQ(ctx->move_latch_b[1], 0x222200u);
    EXPECT_EQ(ctx->move_latch_b[0], 0x111100u);

    // codes of the other accumulator do not count
    std::fill(std::begin(ctx->move_latch_a), std::end(ctx->move_latch_a), 0xAAAAAAu);
    ctx->pending_move[1] = ctx->pending_move[2] = 0;
    ctx->pending_move[3] = 79;
    core_alu_pipeline_stage(ctx.get());
    EXPECT_EQ(ctx->move_latch_a[1], 0xAAAAAAu);
}

TEST_F(AluPipe, CorruptedOperationLatchIsHarmless) {
    ctx->aluop_x.op = 0xDEAD;
    ctx->alu_ccr_mask = 0xFF;
    core_alu_pipeline_stage(ctx.get());
    EXPECT_EQ(ctx->alu_ccr_mask, 0u);
    ctx->aluop_d.op = 0xDEAD;
    core_alu_pipeline_setup(ctx.get()); // must not read outside the table
}

} // namespace
