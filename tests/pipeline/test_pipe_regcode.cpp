// The register-code ports: cut patterns and their order, the field
// selects, the literal codes with their return to 0, the hold of the cut
// codes, and the classification of the codes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "pipeline/cw_bits.h"
#include "pipeline/pipe_regcode.h"

namespace {

struct Ports : ::testing::Test {
    std::unique_ptr<cycle_ctx> ctx = std::make_unique<cycle_ctx>();
    cycle_decode_latches &l = ctx->lat.dec;
    cycle_code_signals &s = ctx->sig.code;
    void m1(std::initializer_list<cw1_bit> bits) {
        ctx->ctl_m1[0] = ctx->ctl_m1[1] = 0;
        for (cw1_bit b : bits)
            cw_put(ctx->ctl_m1, b, true);
    }
    void run(uint32_t word) {
        l.dec_check_word = word;
        pipe_register_code_ports(ctx.get());
    }
};

TEST_F(Ports, Port1CutsXRegistersByBits19And18) {
    m1({cw1("p1_cut"), cw1("p1_pat_1"), cw1("p1_sel_a")});
    const uint32_t want[4] = {4, 5, 14, 15}; // x0 x1 a b
    for (uint32_t v = 0; v < 4; v++) {
        run(v << 18);
        EXPECT_EQ(l.rcode_1, want[v]) << v;
        EXPECT_EQ(pipe_port_reg(1, l.rcode_1), uint32_t(v < 2 ? reg_x0 + v : 78 + (v - 2)));
    }
}

TEST_F(Ports, TheLiteralCodeComesEvenWhileHeldAndReturnsToZero) {
    s.mcdis1_carry_s = 1;
    m1({cw1("p1_pat_2"), cw1("p1_sel_a"), cw1("p1_sel_b"), cw1("p1_sel_c")}); // bits 8, 10, 11, 12
    run(0);
    EXPECT_EQ(l.rcode_1, 58u) << "the omr code";
    EXPECT_EQ(pipe_port_reg(1, l.rcode_1), uint32_t(reg_omr));
    EXPECT_TRUE(s.rc1_ctl && s.rc1_pc_move);
    EXPECT_EQ(s.lit_any[0], 1);

    s.lit_prev[0] = s.lit_any[0]; // the second half's copy
    m1({});
    run(0);
    EXPECT_EQ(l.rcode_1, 0u);
    s.lit_prev[0] = s.lit_any[0];
    l.rcode_1 = 7;
    run(0);
    EXPECT_EQ(l.rcode_1, 7u) << "kept once the literal has been zero";
}

TEST_F(Ports, HeldPortsKeepTheirCutCodes) {
    m1({cw1("p1_cut"), cw1("p1_pat_1"), cw1("p1_sel_a")});
    l.rcode_1 = 33;
    s.mcdis1_carry_s = 1;
    run(1u << 18);
    EXPECT_EQ(l.rcode_1, 33u);
    EXPECT_EQ(l.code_sel_1, 5u) << "the selection still moves";
    s.mcdis1_carry_s = 0;
    run(1u << 18);
    EXPECT_EQ(l.rcode_1, 5u);
}

TEST_F(Ports, WithoutCutsTheSelectionsTakeTheirDefaults) {
    l.code_sel_1 = l.code_sel_2 = l.code_sel_3 = l.code_sel_4 = 1;
    m1({});
    run(0);
    EXPECT_EQ(l.code_sel_1, 0x3fu);
    EXPECT_EQ(l.code_sel_2, 0x3fu);
    EXPECT_EQ(l.code_sel_3, 0xfu);
    EXPECT_EQ(l.code_sel_4, 0xfu);

    // Once some port cuts, the others keep what they had.
    l.code_sel_2 = 1;
    m1({cw1("p1_cut")});
    run(0);
    EXPECT_EQ(l.code_sel_2, 1u);
}

TEST_F(Ports, LaterPatternsAndSelectsWin) {
    const uint32_t w = 0x3d0b2e; // bits 16-21: 0x3d; bits 8-13: 0x0b; bits 0-5: 0x2e
    struct row {
        std::initializer_list<cw1_bit> bits;
        int port;
        uint32_t code;
    };
    const row rows[] = {
        // port 1: pattern 3 overwrites pattern 1's candidate a
        {{cw1("p1_cut"), cw1("p1_pat_1"), cw1("p1_pat_3"), cw1("p1_sel_a")}, 1, 5 + 8 * 3},
        {{cw1("p1_cut"), cw1("p1_pat_1"), cw1("p1_sel_b"), cw1("p1_sel_c")}, 1, 0x2e},
        // port 2: select c, then a, then b
        {{cw1("p2_cut"), cw1("p2_pat_2"), cw1("p2_sel_c"), cw1("p2_sel_a")}, 2, 0xe + 1},
        {{cw1("p2_cut"), cw1("p2_pat_2"), cw1("p2_sel_a"), cw1("p2_sel_b")}, 2, 0x0b},
        {{cw1("p2_cut"), cw1("p2_pat_1"), cw1("p2_sel_c")}, 2, 0x10 + 3},
        // ports 3 and 4: 4-bit codes
        {{cw1("p3_cut"), cw1("p3_pat_1"), cw1("p3_pat_3"), cw1("p3_sel_a")}, 3, 6 + 1 + 0},
        {{cw1("p3_cut"), cw1("p3_pat_1"), cw1("p3_sel_a")}, 3, 5 + 8},
        {{cw1("p4_cut"), cw1("p4_pat_2"), cw1("p4_sel_a")}, 4, 0xe},
        {{cw1("p4_cut"), cw1("p4_pat_3"), cw1("p4_sel_b")}, 4, 0xe},
    };
    for (const row &r : rows) {
        m1(r.bits);
        run(w);
        const uint32_t got[4] = {l.rcode_1, l.rcode_2, l.rcode_3, l.rcode_4};
        EXPECT_EQ(got[r.port - 1], r.code) << "row " << &r - rows;
    }
}

TEST_F(Ports, CodesAreClassifiedForTheLaterStages) {
    struct row {
        uint32_t code;
        uint8_t alu, ctl, stack, pc;
    };
    const row rows[] = {
        {0, 0, 0, 0, 0},    {4, 1, 0, 0, 0},    {15, 1, 0, 0, 0},   {16, 0, 1, 0, 0},
        {39, 0, 1, 0, 0},   {48, 0, 1, 0, 1},   {50, 0, 1, 1, 1},   {51, 0, 1, 1, 1},
        {57, 0, 1, 0, 1},   {60, 0, 1, 1, 1},   {61, 0, 1, 1, 1},   {62, 0, 1, 0, 1},
    };
    for (const row &r : rows) {
        // The code as port 1's literal, and as port 2's.
        ctx->ctl_m1[0] = ((r.code & 0x3f) << 7) | ((r.code & 0x3f) << 13);
        ctx->ctl_m1[1] = 0;
        s.lit_prev[0] = s.lit_prev[1] = 1;
        run(0);
        EXPECT_EQ(s.rc1_alu, r.alu) << r.code;
        EXPECT_EQ(s.rc1_ctl, r.ctl) << r.code;
        EXPECT_EQ(s.rc1_stack, r.stack) << r.code;
        EXPECT_EQ(s.rc1_pc_move, r.pc) << r.code;
        EXPECT_EQ(s.rc2_alu, r.alu) << r.code;
        EXPECT_EQ(s.rc2_ssh, r.code == 60) << r.code;
    }
    // While squashed the stack flags keep their values; the program-control
    // flag keeps its own while the second half holds it.
    s.squash_s = 1;
    s.rc1_pc_hold = 1;
    ctx->ctl_m1[0] = 16 << 7;
    run(0);
    EXPECT_EQ(s.rc1_stack, 0) << "kept from code 62";
    EXPECT_EQ(s.rc1_pc_move, 1) << "kept from code 62";
    EXPECT_EQ(s.rc1_ctl, 1);
}

} // namespace
