// Small programs run end to end in fast mode on dogwood, dogwood-p and
// dogwood-a: the registers, memory, instruction and cycle counts they leave.
#include "tests/core/test_fast_sim_fixture.h"

#include <cstring>
#include <string>

#include "core/agu.h"
#include "core/fast_sim.h"
#include "core/pipe_regs.h"
#include "fe/fe_output.h"
#include "kernel/cmd_neighbours.h"
#include "pipeline/pipe_irq.h"
#include "platform/headless.h"

namespace {

// Opcode words of the programs.
constexpr uint32_t op_nop = 0x000000, op_debug = 0x000200, op_illegal = 0x000005;
constexpr uint32_t op_inc_a = 0x000008, op_inc_b = 0x000009, op_rts = 0x00000c, op_rti = 0x000004;
constexpr uint32_t op_trap = 0x000006, op_trapeq = 0x00001a, op_wait = 0x000086;
constexpr uint32_t op_move_imm_r0 = 0x60f400, op_move_imm_r4 = 0x64f400; // + extension word
constexpr uint32_t op_clr_a_xy = 0xf09813;    // clr a x:(r0)+,x0 y:(r4)+,y0
constexpr uint32_t op_mac_xy = 0xf098d2;      // mac y0,x0,a x:(r0)+,x0 y:(r4)+,y0
constexpr uint32_t op_macr = 0x2000d3;        // macr y0,x0,a
constexpr uint32_t op_move_a1_x30 = 0x543000; // move a1,x:<$30
constexpr uint32_t op_rep3 = 0x0603a0, op_rep0 = 0x0600a0;
constexpr uint32_t op_do3 = 0x060380, op_do2 = 0x060280, op_do0 = 0x060080; // + last address
constexpr uint32_t op_jsr_short = 0x0d0000;                                 // jsr <$aa: + address

struct FastSimTypes : ::testing::TestWithParam<const char *> {
    fsim_device d;
    void SetUp() override { d.make(GetParam()); }
    void TearDown() override { dev_delete_all(); }
};

TEST_P(FastSimTypes, ArithmeticWithParallelMoves) {
    d.program(0x40, {op_move_imm_r0, 0x10, op_move_imm_r4, 0x20, op_clr_a_xy, op_mac_xy, op_mac_xy,
                     op_macr, op_move_a1_x30, op_debug});
    d.data(space_x, 0x10, {0x4000, 0x2000, 0x1000});
    d.data(space_y, 0x20, {0x4000, 0x4000, 0x4000});
    d.start(0x40);
    d.run();
    // .5*.5 + .25*.5 + .125*.5
    EXPECT_EQ(d.get(reg_a, 1), 0x3800u);
    EXPECT_EQ(d.mem(space_x, 0x30), 0x3800u);
    EXPECT_EQ(d.get(reg_r0), 0x13u);
    EXPECT_EQ(d.get(reg_r4), 0x23u);
    EXPECT_EQ(d.st()->insn_count, 8u);
    EXPECT_EQ(d.st()->cycle_count, 8u);
    EXPECT_EQ(d.st()->pc, 0x4au) << "after the debug";
    EXPECT_FALSE(d.dbg()->running);
}

// One X move through r0 under each address mode: the word it reads or
// writes, r0 after its update (n0 = 2), and the change marks of r0.  The
// step reads r0 once for the update and the access; a register destination
// r0 is written after the update.
TEST_P(FastSimTypes, AddressModesReachTheirEffectiveAddress) {
    constexpr uint32_t none = ~0u, linear = 0xffff, mod4 = 3;
    struct mode_case {
        const char *what;
        uint32_t op, m0, r0_in, r0_out;
        uint32_t read;  // X address loaded into x0, or none
        uint32_t write; // X address that takes x0, or none
    };
    // clang-format off
    const mode_case cases[] = {
        {"move x:(r0)+,x0",        0x44d800, linear, 0x10, 0x11, 0x10, none},
        {"move x:(r0)-,x0",        0x44d000, linear, 0x10, 0x0f, 0x10, none},
        {"move x:(r0)+n0,x0",      0x44c800, linear, 0x10, 0x12, 0x10, none},
        {"move x:(r0)-n0,x0",      0x44c000, linear, 0x10, 0x0e, 0x10, none},
        {"move x:-(r0),x0",        0x44f800, linear, 0x10, 0x0f, 0x0f, none},
        {"move x:(r0),x0",         0x44e000, linear, 0x10, 0x10, 0x10, none},
        {"move x:(r0+n0),x0",      0x44e800, linear, 0x10, 0x10, 0x12, none},
        {"move x:(r0)+,x0 mod 4",  0x44d800, mod4,   0x13, 0x10, 0x13, none},
        {"move x:-(r0),x0 mod 4",  0x44f800, mod4,   0x10, 0x13, 0x13, none},
        {"move x0,x:(r0)+",        0x445800, linear, 0x10, 0x11, none, 0x10},
        {"move x0,x:-(r0)",        0x447800, linear, 0x10, 0x0f, none, 0x0f},
        {"move x0,x:(r0)-n0",      0x444000, linear, 0x10, 0x0e, none, 0x10},
    };
    // clang-format on
    for (const mode_case &c : cases) {
        SCOPED_TRACE(c.what);
        d.program(0x40, {c.op, op_debug});
        for (uint32_t a = 0x0c; a < 0x16; a++)
            d.data(space_x, a, {0x100 + a});
        d.set(reg_r0, c.r0_in);
        d.set(reg_n0, 2);
        d.set(reg_m0, c.m0);
        d.set(reg_x0, 0x7777);
        d.start(0x40);
        uint32_t *flags = d.dbg()->reg_flags[0].flags;
        flags[reg_r0] = 0;
        d.run();
        EXPECT_EQ(d.get(reg_r0), c.r0_out);
        if (c.read != none) {
            EXPECT_EQ(d.get(reg_x0), 0x100 + c.read);
        }
        if (c.write != none) {
            for (uint32_t a = 0x0c; a < 0x16; a++)
                EXPECT_EQ(d.mem(space_x, a), a == c.write ? 0x7777 : 0x100 + a) << a;
        }
        EXPECT_EQ(flags[reg_r0] & reg_mark_read, reg_mark_read);
        EXPECT_EQ(flags[reg_r0] & reg_mark_written, c.r0_out != c.r0_in ? reg_mark_written : 0);
    }
    d.program(0x40, {0x60d800, op_debug}); // move x:(r0)+,r0
    d.data(space_x, 0x10, {0x110});
    d.set(reg_r0, 0x10);
    d.set(reg_m0, linear);
    d.start(0x40);
    d.run();
    EXPECT_EQ(d.get(reg_r0), 0x110u) << "the loaded word, not the updated address";
}

// The parallel reads of x and y under each pair of update modes and under a
// linear, a modulo and a reverse-carry modifier: both address registers
// after the step (as the address unit updates them, each with its own n
// register) and the words read at their addresses from before the update.
// Both registers up by one is the step's own shortcut; the others take the
// general update.
TEST_P(FastSimTypes, ParallelReadsUpdateBothAddressRegisters) {
    enum { keep, up, up_n, down };
    struct xy_case {
        const char *what;
        uint32_t op;
        int ry; // y's address register
        int x_mode, y_mode;
    };
    // clang-format off
    const xy_case cases[] = {
        {"move x:(r0)+,x0 y:(r4)+,y0",   0xf09800, reg_r4, up,   up},
        {"move x:(r0)+,x0 y:(r6)+,y0",   0xf0d800, reg_r6, up,   up},
        {"move x:(r0)+n0,x0 y:(r4)+,y0", 0xf08800, reg_r4, up_n, up},
        {"move x:(r0)+,x0 y:(r4)+n4,y0", 0xd09800, reg_r4, up,   up_n},
        {"move x:(r0)-,x0 y:(r4)+,y0",   0xf09000, reg_r4, down, up},
        {"move x:(r0)+,x0 y:(r4)-,y0",   0xe09800, reg_r4, up,   down},
        {"move x:(r0),x0 y:(r4),y0",     0xc08000, reg_r4, keep, keep},
    };
    // clang-format on
    constexpr uint32_t x_in = 0x13, y_in = 0x0f; // the top words of blocks of 4
    for (uint32_t m : {0xffffu, 3u, 0u}) {
        for (const xy_case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " m " + std::to_string(m));
            d.program(0x40, {c.op, op_debug});
            for (uint32_t a = 0x0c; a < 0x16; a++) {
                d.data(space_x, a, {0x100 + a});
                d.data(space_y, a, {0x200 + a});
            }
            int ry_n = reg_n0 + (c.ry - reg_r0), ry_m = reg_m0 + (c.ry - reg_r0);
            d.set(reg_r0, x_in);
            d.set(c.ry, y_in);
            d.set(reg_n0, 2);
            d.set(ry_n, 3);
            d.set(reg_m0, m);
            d.set(ry_m, m);
            d.start(0x40);
            d.run();
            auto updated = [m](uint32_t r, int mode, uint32_t n) {
                if (mode == keep) return r;
                uint32_t out = 0;
                dis_agu_add(r, mode == up_n ? n : 1, m, mode == down, &out, 1);
                return out & 0xffff;
            };
            EXPECT_EQ(d.get(reg_r0), updated(x_in, c.x_mode, 2));
            EXPECT_EQ(d.get(c.ry), updated(y_in, c.y_mode, 3));
            EXPECT_EQ(d.get(reg_x0), 0x100 + x_in);
            EXPECT_EQ(d.get(reg_y0), 0x200 + y_in);
        }
    }
}

// A modifier the program itself changes takes effect at the next step, in
// both directions (the step keeps what it made of each modifier value).
TEST_P(FastSimTypes, ModifierChangeTakesEffectAtTheNextStep) {
    constexpr uint32_t op_inc = 0x44d800, op_dec = 0x44d000; // move x:(r0)+,x0 / x:(r0)-,x0
    constexpr uint32_t op_move_imm_m0 = 0x05f420;            // + extension word
    d.program(0x40, {op_inc, op_move_imm_m0, 3, op_inc, op_inc, op_inc, op_inc, op_move_imm_m0,
                     0xffff, op_dec, op_debug});
    d.set(reg_r0, 0x17);
    d.set(reg_m0, 0xffff);
    d.start(0x40);
    d.run();
    // 17 +lin 18, m0 = 3: 19 1a 1b, wrap to 18, m0 linear: -lin 17 (a
    // stale modulo 4 would leave 1b, a stale linear 1c then 1b).
    EXPECT_EQ(d.get(reg_r0), 0x17u);
    EXPECT_EQ(d.get(reg_m0), 0xffffu);
}

// The step keeps decoded words: the same first word with another extension
// word, or under another omr PCD, is its own instruction, and a kept one
// raises the illegal-program flag as its first decode did.
TEST_P(FastSimTypes, KeptDecodesFollowExtensionWordAndPcd) {
    constexpr uint32_t op_bra_long = 0x0d10c0; // bra >*+ext
    d.program(0x40,
              {op_bra_long, 3, op_debug, op_bra_long, 4, op_debug, op_debug, op_inc_a, op_debug});
    d.set(reg_a, 0, 0, 0);
    d.start(0x40);
    d.run();
    EXPECT_EQ(d.get(reg_a, 0), 1u) << "the second bra went 4 on";
    EXPECT_EQ(d.st()->pc, 0x49u);

    constexpr uint32_t op_bra_short = 0x050c01; // bra <*+1, PC-relative
    constexpr const char *pcd_text = "PC-relative instruction encountered while PCD bit is set";
    auto reports = [&] {
        int n = 0;
        for (const std::string &line : headless_transcript())
            n += line.find(pcd_text) != std::string::npos;
        return n;
    };
    d.program(0x40, {op_bra_short, op_debug});
    uint32_t omr = d.get(reg_omr) & ~0x20u;
    d.set(reg_omr, omr);
    int before = reports();
    d.start(0x40);
    d.run();
    EXPECT_EQ(reports(), before);
    for (int k = 1; k <= 2; k++) {
        d.set(reg_omr, omr | 0x20);
        d.start(0x40);
        d.run();
        EXPECT_EQ(reports(), before + k) << "run " << k << " under PCD";
    }
}

TEST_P(FastSimTypes, NestedLoopsWithCountZeroAndTwoWordEnd) {
    d.program(0x40, {
                        op_do3, 0x49,      // 40: do #3, outer ends at 49
                        op_do2, 0x47,      // 42: do #2, inner ends at 47
                        op_inc_a,          // 44
                        op_nop,            // 45
                        op_move_imm_r0, 5, // 46-47: two words end the inner loop
                        op_inc_b,          // 48
                        op_nop,            // 49: end of the outer loop
                        op_do0, 0x4c,      // 4a: count 0 skips its body
                        op_inc_a,          // 4c
                        op_debug,          // 4d
                    });
    d.set(reg_a, 0, 0, 0);
    d.set(reg_b, 0, 0, 0);
    d.set(reg_lc, 0x77);
    uint32_t la = d.get(reg_la), sp = d.get(reg_sp), sr = d.get(reg_sr);
    d.start(0x40);
    d.run();
    EXPECT_EQ(d.get(reg_a, 0), 6u << 0) << "inc a six times";
    EXPECT_EQ(d.get(reg_b, 0), 3u);
    EXPECT_EQ(d.get(reg_la), la);
    EXPECT_EQ(d.get(reg_lc), 0x77u);
    EXPECT_EQ(d.get(reg_sp), sp);
    EXPECT_EQ(d.get(reg_sr) & 0x9000, sr & 0x9000);
    EXPECT_EQ(d.st()->insn_count, 30u);
    EXPECT_EQ(d.st()->cycle_count, 50u); // five do's of 5 cycles, 25 of 1
    EXPECT_EQ(d.st()->pc, 0x4eu);
}

TEST_P(FastSimTypes, RepeatAndRepeatZero) {
    d.program(0x40, {op_rep3, op_inc_a, op_rep0, op_inc_b, op_inc_b, op_debug});
    d.set(reg_a, 0, 0, 0);
    d.set(reg_b, 0, 0, 0);
    d.set(reg_lc, 7);
    d.start(0x40);
    d.run();
    EXPECT_EQ(d.get(reg_a, 0), 3u);
    EXPECT_EQ(d.get(reg_b, 0), 1u);
    EXPECT_EQ(d.get(reg_lc), 7u);
    EXPECT_EQ(d.st()->insn_count, 7u);
    EXPECT_EQ(d.st()->cycle_count, 15u);
}

// A count of 0 skips a two-word instruction whole: its extension word (5,
// an illegal word) is never run as an instruction, r0 keeps its value.
TEST_P(FastSimTypes, RepeatZeroSkipsBothWordsOfTheNextInstruction) {
    d.program(0x40, {op_rep0, op_move_imm_r0, 5, op_inc_b, op_debug});
    d.set(reg_b, 0, 0, 0);
    d.set(reg_r0, 0x12);
    d.start(0x40);
    d.run();
    EXPECT_EQ(d.get(reg_r0), 0x12u);
    EXPECT_EQ(d.get(reg_b, 0), 1u);
    EXPECT_EQ(d.st()->insn_count, 3u);
    EXPECT_EQ(d.st()->pc, 0x45u) << "after the debug";
}

TEST_P(FastSimTypes, SubroutinesThroughTheStackExtension) {
    // A chain of 21 nested calls: each link calls the next and returns
    // through the rts that follows its call.
    constexpr int depth = 20;
    d.program(0x40, {op_jsr_short | 0x50, op_debug});
    for (uint32_t k = 0; k < depth; k++)
        d.program(0x50 + 2 * k, {op_jsr_short | (0x50 + 2 * (k + 1)), op_rts});
    d.program(0x50 + 2 * depth, {op_inc_a, op_rts});
    d.set(reg_a, 0, 0, 0);
    d.set(reg_omr, d.get(reg_omr) | 0x1000); // stack extension on
    d.set(reg_ep, 0x200);
    d.set(reg_sz, 0x30);
    d.start(0x40);
    d.run();
    EXPECT_EQ(d.get(reg_a, 0), 1u);
    EXPECT_EQ(d.get(reg_sp) & 0xf, 0u);
    EXPECT_EQ(d.get(reg_ep), 0x200u) << "every spilled entry came back";
    EXPECT_NE(d.mem(space_x, 0x201), 0u) << "entries went to X memory";
    EXPECT_EQ(d.st()->pc, 0x42u);
    EXPECT_EQ(d.st()->insn_count, 44u);
    EXPECT_EQ(d.st()->cycle_count, 21u * 3 + 21u * 3 + 2);
}

TEST_P(FastSimTypes, TrapEntersAFastInterruptAboveTheVectorBase) {
    d.program(0x40, {op_trap, op_debug});
    d.program(0x108, {op_inc_a, op_nop});
    d.set(reg_a, 0, 0, 0);
    d.set(reg_vba, 0x100);
    d.start(0x40);
    d.run();
    EXPECT_EQ(d.get(reg_a, 0), 1u);
    EXPECT_EQ(d.st()->pc, 0x42u);
    EXPECT_EQ(d.st()->insn_count, 4u);
    EXPECT_EQ(d.st()->cycle_count, 9u + 3);
}

TEST_P(FastSimTypes, LongInterruptThroughJsrAtTheVector) {
    d.program(0x40, {op_trap, op_debug});
    d.program(0x108, {op_jsr_short | 0x60, op_nop});
    d.program(0x60, {op_inc_b, op_rti});
    d.set(reg_b, 0, 0, 0);
    d.set(reg_vba, 0x100);
    d.set(reg_sr, 0);
    d.start(0x40);
    int sr_in_routine = -1;
    while (d.dbg()->running && d.st()->insn_count < 100) {
        dev_step_cycle(d.dev);
        if (d.st()->pc == 0x61) sr_in_routine = int(d.get(reg_sr));
    }
    EXPECT_EQ(d.get(reg_b, 0), 1u);
    EXPECT_EQ(sr_in_routine & 0x300, 0x300) << "level 3 of the trap";
    EXPECT_EQ(d.get(reg_sr) & 0x300, 0u) << "rti restored sr";
    EXPECT_EQ(d.st()->pc, 0x42u);
    EXPECT_EQ(d.get(reg_sp) & 0xf, 0u);
}

TEST_P(FastSimTypes, ConditionalTrapWithFalseConditionDoesNothing) {
    d.program(0x40, {op_trapeq, op_debug});
    d.set(reg_sr, 0); // Z clear
    d.start(0x40);
    d.run();
    EXPECT_EQ(d.st()->pc, 0x42u);
    EXPECT_EQ(d.st()->insn_count, 2u);
}

TEST_P(FastSimTypes, PendingRequestIsTakenAtVbaPlusItsVector) {
    if (strcmp(GetParam(), "dogwood") == 0)
        GTEST_SKIP() << "the bare core takes requests from its pins";
    d.program(0x40, {op_wait, op_debug});
    d.program(0x110, {op_inc_a, op_nop}); // IRQA at vector $10
    d.set(reg_a, 0, 0, 0);
    d.set(reg_vba, 0x100);
    d.set(reg_iprc, 0x5); // IRQA level 1, edge
    d.set(reg_sr, 0);
    d.start(0x40);
    for (int i = 0; i < 3; i++)
        dev_step_cycle(d.dev);
    EXPECT_EQ(d.st()->pc, 0x40u) << "wait runs again";
    EXPECT_EQ(d.st()->cycle_count, 30u);
    d.ctx()->irq_levels[0] = 1; // the level field of iprc
    d.ctx()->irq_pend_a |= 0x100;
    d.run();
    EXPECT_EQ(d.get(reg_a, 0), 1u);
    EXPECT_EQ(d.st()->pc, 0x42u) << "returned past the wait, then the debug";
    EXPECT_EQ(d.ctx()->irq_pend_a & 0x100, 0u);
}

// A request that comes while a fast interrupt's two words run waits until
// they have run: it is taken behind the word the interrupt returns to.
// (Taken behind the vector's second word, or behind a two-word first one,
// it returned into the vector table and the first return was lost.)
TEST_P(FastSimTypes, FastInterruptWordsAreNotInterrupted) {
    if (strcmp(GetParam(), "dogwood") == 0)
        GTEST_SKIP() << "the bare core takes requests from its pins";
    struct row {
        const char *what;
        std::initializer_list<uint32_t> vector; // the words at irqa's vector
    };
    const row rows[] = {
        {"two one-word instructions", {op_inc_b, op_nop}},
        {"a two-word instruction", {op_move_imm_r0, 0x000001}},
    };
    for (const row &r : rows) {
        d.program(0x40, {op_inc_a, op_inc_a, op_inc_a, op_inc_a, op_debug});
        d.program(0x110, r.vector);     // irqa
        d.program(0x112, {op_inc_b, op_nop}); // irqb
        d.program(0x114, {op_debug, op_debug});
        d.set(reg_a, 0, 0, 0);
        d.set(reg_b, 0, 0, 0);
        d.set(reg_vba, 0x100);
        d.set(reg_iprc, 0x2d); // irqa and irqb at level 1, edge
        d.set(reg_sr, 0);
        d.start(0x40);
        d.ctx()->irq_pend_a = 0x100;
        // irqb comes as irqa's first word runs.
        uint32_t behind = 0, last = 0;
        for (int k = 0; k < 100 && d.dbg()->running; k++) {
            if (d.st()->pc == 0x110) d.ctx()->irq_pend_a |= 0x200;
            dev_step_cycle(d.dev);
            if (d.st()->pc == 0x112 && !behind) behind = last;
            last = d.st()->pc;
        }
        EXPECT_FALSE(d.dbg()->running) << r.what;
        EXPECT_EQ(d.st()->pc, 0x45u) << r.what << ": the debug at the program's end";
        EXPECT_EQ(d.get(reg_a, 0), 4u) << r.what;
        EXPECT_EQ(behind, 0x41u) << r.what << ": irqb behind the word irqa returned to";
        EXPECT_EQ(d.ctx()->irq_pend_a & 0x300, 0u) << r.what;
    }
}

// The bare core's requests come over its boundary pins: a request line
// (mirqn0) at the level iprp gives it, and the vector on the vab pins in
// words of two, whatever vector an earlier interrupt or trap left.
TEST(FastSimBareCore, PinRequestIsTakenAtVbaPlusTheVectorOnVab) {
    fsim_device d;
    d.make("dogwood");
    d.program(0x40, {op_wait, op_debug});
    d.program(0x110, {op_inc_a, op_nop});
    d.set(reg_a, 0, 0, 0);
    d.set(reg_vba, 0x100);
    d.set(reg_iprp, 0x1); // mirqn0 at level 1
    d.set(reg_sr, 0);
    d.ctx()->arb_vector = 8; // as a trap leaves it
    d.start(0x40);
    for (int i = 0; i < 3; i++)
        dev_step_cycle(d.dev);
    EXPECT_EQ(d.st()->pc, 0x40u) << "wait runs again";
    pin_group_pair *pins = dev_pins_edit(d.st());
    pins[pin_group_vab].cur.levels = 0x08; // vector $10
    pins[pin_group_mirqn].cur.levels |= 1;
    int n = 0;
    while (d.st()->pc != 0x110 && n++ < 50)
        dev_step_cycle(d.dev);
    ASSERT_EQ(d.st()->pc, 0x110u);
    EXPECT_EQ(pins[pin_group_pivsse].cur.mode_a, 1u) << "pivsse0 acknowledges the line";
    dev_pins_edit(d.st())[pin_group_mirqn].cur.levels &= ~1u; // the controller drops the request
    d.run();
    EXPECT_EQ(d.get(reg_a, 0), 1u);
    EXPECT_EQ(d.st()->pc, 0x42u) << "returned past the wait, then the debug";
    dev_delete_all();
}

// A long interrupt of the bare core: the call at the vector sets sr's mask
// to the level taken, 3 for mnmirq (the non-maskable request, level 4 in
// the arbitration), never its low two bits.
TEST(FastSimBareCore, LongInterruptMasksAtTheLevelTaken) {
    struct row {
        const char *what;
        bool nmi;
        uint32_t iprp;
        uint32_t mask;
    } rows[] = {{"mirqn0 at level 2", false, 0x2, 2}, {"mnmirq", true, 0, 3}};
    for (const row &r : rows) {
        fsim_device d;
        d.make("dogwood");
        d.program(0x40, {op_nop, op_nop, op_nop, 0x0c0040}); // jmp <$40
        d.program(0x10, {0x0d0080, op_nop});                  // jsr <$80
        d.program(0x80, {op_nop, op_nop});
        d.set(reg_sr, 0);
        d.set(reg_iprp, r.iprp);
        d.start(0x40);
        pin_group_pair *pins = dev_pins_edit(d.st());
        pins[pin_group_vab].cur.levels = 0x08; // vector $10
        if (r.nmi)
            pins[pin_group_core_bnd].cur.levels |= 0x20;
        else
            pins[pin_group_mirqn].cur.levels |= 1;
        int n = 0;
        while (d.st()->pc != 0x80 && n++ < 50)
            dev_step_cycle(d.dev);
        ASSERT_EQ(d.st()->pc, 0x80u) << r.what;
        EXPECT_EQ((d.get(reg_sr) >> 8) & 3, r.mask) << r.what;
        EXPECT_EQ((d.get(reg_sr) >> 10) & 3, 0u) << r.what << ": the scaling bits stay";
        dev_delete_all();
    }
}

// A pin that a cycle changes (here the acknowledge of a request, after
// cycles in which no pin changed) is in its previous half once the cycle
// ends.
TEST(FastSimBareCore, AnAcknowledgeIsCopiedAtTheEndOfItsCycle) {
    fsim_device d;
    d.make("dogwood");
    d.program(0x40, {op_nop, op_nop, op_nop, 0x0c0040}); // jmp <$40
    d.set(reg_sr, 0);
    d.set(reg_iprp, 0); // mirqn0 masked: no request yet
    dev_pin_cur(d.st(), pin_group_mirqn).levels |= 1;
    d.start(0x40);
    for (int i = 0; i < 3; i++)
        dev_step_cycle(d.dev);
    const pin_group_pair &ack = dev_pins(d.st())[pin_group_pivsse];
    ASSERT_EQ(d.st()->pins_touched, 0);
    ASSERT_EQ(ack.cur.mode_a, 0u);
    d.set(reg_iprp, 0x1);
    int n = 0;
    while (!(ack.cur.mode_a & 1) && n++ < 10)
        dev_step_cycle(d.dev);
    ASSERT_EQ(ack.cur.mode_a, 1u) << "pivsse0 acknowledges the line";
    EXPECT_EQ(ack.prev.mode_a, 1u);
    EXPECT_EQ(ack.prev.mode_b, ack.cur.mode_b);
    dev_delete_all();
}

TEST_P(FastSimTypes, IllegalInstructionStopsWithItsMessage) {
    d.program(0x40, {op_inc_a, op_illegal, op_inc_a});
    d.start(0x40);
    d.run();
    EXPECT_EQ(d.st()->insn_count, 2u);
    EXPECT_TRUE(transcript_has("{Illegal Op-Code Encountered}"));
    EXPECT_FALSE(d.dbg()->running);
}

// illegal stops the run with its message, having entered the
// illegal-instruction vector (vba + 4) as trap enters its own: the pc
// shown is the vector's first word, and a continued run executes the
// vector's two words before the word after illegal.  Before, fast mode ran
// straight on past illegal.
TEST_P(FastSimTypes, IllegalEntersItsVectorWhenContinued) {
    d.program(0x40, {op_inc_a, op_illegal, op_inc_a, op_debug});
    d.program(0x104, {op_inc_b, op_inc_b});
    d.set(reg_a, 0, 0, 0);
    d.set(reg_b, 0, 0, 0);
    d.set(reg_vba, 0x100);
    d.start(0x40);
    d.run();
    EXPECT_TRUE(transcript_has("{Illegal Op-Code Encountered}"));
    EXPECT_EQ(d.st()->pc, 0x104u) << "stopped with the vector next";
    EXPECT_EQ(d.st()->cycle_count, 1u + 5);
    dev_clear_run_state();
    d.dbg()->running = 1;
    d.run();
    EXPECT_EQ(d.get(reg_b, 0), 2u);
    EXPECT_EQ(d.get(reg_a, 0), 2u);
    EXPECT_EQ(d.st()->pc, 0x44u) << "back behind illegal, then the debug";
}

// The stack error (the sixteenth push, a pop from the empty stack, the
// extension's underflow) is entered right behind the instruction that set
// it in, above any mask, as trap is: the vector's two words run right
// after it, then the program goes on.  A later push, while the error stays
// set, raises nothing more.  Before, the next instruction's arbitration
// took it, so the vector came one instruction later.
TEST_P(FastSimTypes, StackErrorEntersItsVectorRightBehindTheInstruction) {
    auto word = [](const char *line) {
        asm_assemble_line(line, 0);
        return asm_result.word0;
    };
    const uint32_t push = word("movec x1,ssh"), pop = word("movec ssh,x0"), to_vba = word("movec x0,vba");
    struct row {
        const char *what;
        std::vector<uint32_t> code;
        uint32_t behind; // the instruction after which the vector runs
        uint32_t omr;
    };
    const std::vector<row> rows = {
        {"sixteen pushes", std::vector<uint32_t>(16, push), 0x4f, 0},
        {"a pop from the empty stack", {op_inc_a, pop}, 0x41, 0},
        // (the push after the two increments is the sixteenth)
        {"fifteen pushes", std::vector<uint32_t>(15, push), 0x51, 0},
        {"the extension's underflow", {op_inc_a, pop}, 0x41, 0x1000},
        // (the move into vba comes after the vector's two words)
        {"sixteen pushes, then a move into vba", [&] {
             std::vector<uint32_t> v(16, push);
             v.push_back(to_vba);
             return v;
         }(), 0x4f, 0},
    };
    for (const row &r : rows) {
        // Each program goes on with two increments, a push, an increment
        // and the debug.
        std::vector<uint32_t> code = r.code;
        for (uint32_t w : {op_inc_a, op_inc_a, push, op_inc_a, op_debug})
            code.push_back(w);
        for (size_t k = 0; k < code.size(); k++)
            d.program(0x40 + uint32_t(k), {code[k]});
        d.program(0x102, {op_inc_b, op_inc_b});
        d.set(reg_a, 0, 0, 0);
        d.set(reg_b, 0, 0, 0);
        d.set(reg_x0, 0x200);
        d.set(reg_vba, 0x100);
        d.set(reg_omr, r.omr);
        d.set(reg_sz, 0x30);
        d.set(reg_ep, 0x80);
        d.set(reg_sp, 0);
        d.set(reg_sr, 0x300);
        d.ctx()->irq_pend_a = 0;
        d.start(0x40);
        // Step to the debug, noting the instruction the vector came behind.
        uint32_t behind = 0, last = 0x40;
        for (int k = 0; k < 200 && d.dbg()->running; k++) {
            dev_step_cycle(d.dev);
            if (d.st()->pc == 0x102 && !behind) behind = last;
            if (d.st()->pc != 0x102 && d.st()->pc != 0x103) last = d.st()->pc;
        }
        EXPECT_EQ(d.get(reg_b, 0), 2u) << r.what << ": the vector ran once";
        EXPECT_EQ(behind, r.behind) << r.what;
        EXPECT_EQ(d.get(reg_a, 0), 3u + (r.code[0] == op_inc_a)) << r.what;
        EXPECT_EQ(d.ctx()->irq_pend_a & 0x2, 0u) << r.what;
        EXPECT_FALSE(d.dbg()->running) << r.what;
    }
}

TEST_P(FastSimTypes, DebugStopsAtItsBoundary) {
    d.program(0x40, {op_inc_a, op_debug, op_inc_a});
    d.start(0x40);
    int calls = d.run();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(d.st()->pc, 0x42u);
    EXPECT_EQ(d.st()->run_flags, 0u);
}

// The step's own post-increment and post-decrement against the address
// unit: every 16-bit modifier (and 24-bit ones) with registers at the edges
// of its block, and every register under a few modifiers.
TEST(FastSimAddressStep, StepByOneMatchesTheAddressUnit) {
    auto check = [](uint32_t r, uint32_t m) {
        for (int sub = 0; sub < 2; sub++) {
            uint32_t fast = 0, unit = 0;
            if (!fsim_step_address(r, m, sub, &fast)) {
                uint32_t M = m & 0xffff;
                ASSERT_TRUE(M == 0 || (M >= 0x8000 && M < 0xc000 && (m & 0xffffff) != 0xffffff))
                    << std::hex << "m " << m;
                continue;
            }
            dis_agu_add(r, 1, m, sub, &unit, 1);
            ASSERT_EQ(fast, unit & 0xffff) << std::hex << "r " << r << " m " << m << " sub " << sub;
        }
    };
    for (uint32_t m = 0; m <= 0xffff; m++) {
        uint32_t o = m ? (2u << (31 - __builtin_clz(m))) - 1 : 0;
        for (uint32_t base : {0u, 0x1230u & ~o, 0x8000u & ~o, 0xffffu & ~o, 0x12345u})
            for (uint32_t r : {base, base + 1, base + m - 1, base + m, base + m + 1, base + o,
                               base + o - 1, base + (o >> 1), base | 0xffff})
                check(r, m);
    }
    for (uint32_t m : {1u, 2u, 3u, 15u, 16u, 0x3fffu, 0x4000u, 0x7fffu, 0xc000u, 0xffffu, 0xffffffu,
                       0x12000fu, 0xff7fffu})
        for (uint32_t r = 0; r <= 0xffff; r++)
            check(r, m);
}

INSTANTIATE_TEST_SUITE_P(Types, FastSimTypes,
                         ::testing::Values("dogwood", "dogwood-p", "dogwood-a"));

} // namespace
