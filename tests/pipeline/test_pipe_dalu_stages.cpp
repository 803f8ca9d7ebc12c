// The data-ALU pipeline's dispatcher, register decoders, hold paths and
// interlock.

#include "dalu_bench.h"
#include "tests/pipeline/alloc_counter.h"
#include "pipeline/pipe_dalu_timing.h"

namespace {

TEST(DaluDecoders, OneFlagPerCodeAndNoneWithoutValid) {
    using F = dalu_reg_flags;
    struct row {
        uint32_t code;
        uint8_t F::*flag; // null: no register
    };
    const row rows[] = {
        {0, nullptr},  {1, nullptr},   {2, &F::a},   {3, &F::b},   {4, &F::x0},      {5, &F::x1},
        {6, &F::y0},   {7, &F::y1},    {8, &F::a0},  {9, &F::b0},  {10, &F::a2},     {11, &F::b2},
        {12, &F::a1},  {13, &F::b1},   {14, &F::acc_a}, {15, &F::acc_b},
    };
    auto ctx = std::make_unique<cycle_ctx>();
    // The bytes are summed as numbers, so the result equals the count of raised flags only if each
    // flag is stored as exactly 0 or 1.
    auto count = [](const F &f) {
        const uint8_t *p = reinterpret_cast<const uint8_t *>(&f);
        int n = 0;
        for (size_t i = 0; i < sizeof f; i++)
            n += p[i];
        return n;
    };
    for (const row &r : rows) {
        EXPECT_EQ(pipe_dalu_flag_of(r.code), r.flag) << r.code;
        for (bool valid : {false, true}) {
            cycle_dalu_signals &d = ctx->sig.dalu;
            // Both flag sets start with all bytes at 1, so a decoder that raised its own flag
            // without clearing the rest would give a sum above 1.
            memset(&d.xsrc_next, 1, sizeof d.xsrc_next);
            memset(&d.xdst_next, 1, sizeof d.xdst_next);
            // The source latch carries its valid as bit 4 beside the code, for example 0x15 for a
            // valid code 5, while the destination has a separate valid signal.
            ctx->lat.dalu.xsrc_code_n = (valid ? 0x10 : 0) | r.code;
            ctx->lat.dalu.xdst_code = r.code;
            d.xdst_valid_n = valid;
            pipe_decode_xsrc(ctx.get());
            pipe_decode_xdst(ctx.get());
            const int want = valid && r.flag ? 1 : 0;
            EXPECT_EQ(count(d.xsrc_next), want) << "code " << r.code << " valid " << valid;
            EXPECT_EQ(count(d.xdst_next), want) << "code " << r.code << " valid " << valid;
            // The sum does not say which flag is up, so it is read through the member pointer; the
            // guard also keeps the null pointer of codes 0 and 1 from being used.
            if (want) {
                EXPECT_EQ(d.xsrc_next.*r.flag, 1);
                EXPECT_EQ(d.xdst_next.*r.flag, 1);
            }
        }
    }
}

TEST_F(DaluBench, DispatcherPicksTheEvaluatorByHalfAndHold) {
    struct row {
        uint32_t half_mask;
        int full;
        bool dst_latched, src_latched; // what the full paths load
    };
    const row rows[] = {
        {3, 1, true, false}, {3, 0, false, false}, {1, 1, true, false},
        {12, 1, false, true}, {12, 0, false, false},
    };
    for (const row &r : rows) {
        reset_module();
        // The same code is presented in each row, so the latch that becomes nonzero tells which
        // path ran: the destination latch for a full first half, the source latch for a full
        // second half, neither when held.
        move_codes(5, -1);
        memset(&c->sig.dalu.xdst_wr, 1, sizeof c->sig.dalu.xdst_wr);
        c->half_mask = r.half_mask;
        pipe_stage_dispatch_a(c, r.full);
        SCOPED_TRACE(testing::Message() << "half_mask " << r.half_mask << " full " << r.full);
        EXPECT_EQ(c->lat.dalu.xdst_code_n != 0, r.dst_latched);
        EXPECT_EQ(c->lat.dalu.xsrc_code_n != 0, r.src_latched);
        if (r.half_mask & 3) {
            const uint8_t *p = reinterpret_cast<const uint8_t *>(&c->sig.dalu.xdst_wr);
            for (size_t i = 0; i < sizeof c->sig.dalu.xdst_wr; i++)
                EXPECT_EQ(p[i], 0) << "write enables cleared";
        }
    }
}

// Runs add x0,a until it is in stage 2 (its operands read) with an
// operation behind it in stage 1, so that every stage latch holds
// something.
struct DaluHold : DaluBench {
    void fill() {
        put_acc_a(0, 0x100000, 0);
        put(reg_x0, 0x010000);
        run_ops({0x200040, 0x200040}, 8);
    }
    // The stage latches of both halves.
    struct stages {
        alu_decoded op1, op2, op3, op4, opx;
        uint32_t opnd2[6], opnd3[6], opnd4[6];
        uint8_t v2, v3, v2n, v3n, k3_5, k3_7, dst_a_2, dst_a_4, dst_a_1, dst_a_3;
        // memcmp also covers any padding between the members, which is why snap clears the whole
        // struct before filling it; without that, equal latches could compare unequal.
        bool operator==(const stages &o) const { return memcmp(this, &o, sizeof *this) == 0; }
    };
    // A stage latch missing here would escape both held-half tests, so a new one needs a member in
    // the struct and a copy in this function.
    stages snap() {
        stages s;
        memset(&s, 0, sizeof s);
        const cycle_dalu_signals &d = c->sig.dalu;
        s.op1 = c->lat.dalu.aluop_1, s.op2 = c->aluop_2, s.op3 = c->lat.dalu.aluop_3;
        s.op4 = c->lat.dalu.aluop_4, s.opx = c->aluop_x;
        memcpy(s.opnd2, c->opnd_2, sizeof s.opnd2);
        memcpy(s.opnd3, c->lat.dalu.opnd_3, sizeof s.opnd3);
        memcpy(s.opnd4, c->lat.dalu.opnd_4, sizeof s.opnd4);
        s.v2 = d.alu_v2, s.v3 = d.alu_v3, s.v2n = d.alu_v2n, s.v3n = d.alu_v3n;
        s.k3_5 = d.alu_k3_5, s.k3_7 = d.alu_k3_7;
        s.dst_a_1 = d.op_dst_a_1, s.dst_a_2 = d.op_dst_a_2, s.dst_a_3 = d.op_dst_a_3;
        s.dst_a_4 = d.op_dst_a_4;
        return s;
    }
};

TEST_F(DaluHold, FirstHalfHeldMovesNothingUnlessTheDataAluAsked) {
    fill();
    ASSERT_EQ(c->sig.dalu.alu_v3n, 1);
    c->sig.dalu.alu_v2n = 1; // a stage-1 operation waiting for stage 2
    const stages before = snap();
    c->sig.dalu.dalu_hz_a = 1; // would raise the stall on a running half
    c->sig.dalu.dalu_clear_4 = 1;
    c->sig.dalu_stall = 0;
    // A recognisable pattern replaces the stage 2 operands: a held half that still read them would
    // overwrite it, so the expected snapshot gets the same bytes.
    memset(c->opnd_2, 0xee, sizeof c->opnd_2);
    stages want = before;
    memset(want.opnd2, 0xee, sizeof want.opnd2);
    first(false);
    EXPECT_TRUE(snap() == want) << "no stage latch moved, opnd_2 not read";
    EXPECT_EQ(c->sig.dalu.dalu_clear_3, 0);
    EXPECT_EQ(c->sig.dalu.dalu_busy_4, 0);
    EXPECT_EQ(c->sig.dalu_stall, 0) << "the stall keeps its value";

    // The data ALU's own hold request moves them.
    c->sig.hold_req_dalu = 1;
    first(false);
    EXPECT_EQ(c->sig.dalu.alu_v3, 1);
    EXPECT_EQ(c->sig.dalu_stall, 1);
    EXPECT_EQ(c->sig.dalu.dalu_clear_3, 1);
    EXPECT_EQ(c->lat.dalu.aluop_4.op, before.op3.op);
}

TEST_F(DaluHold, SecondHalfHeldWritesNothingUnlessTheDataAluHolds) {
    fill();
    first();
    // add x0,a is now in stage 3; a move into x1 is due.
    c->lat.dalu.xdst_code_d = 5;
    c->sig.dalu.xdst = dalu_reg_flags{};
    c->sig.dalu.xdst.x1 = 1;
    c->sig.dalu.xdst_valid = 1;
    c->lat.x_move_val = 0x424242;
    put(reg_x1, 0);
    // Without a valid operation in stage 3 an unchanged a1 would prove nothing about the hold.
    ASSERT_EQ(c->sig.dalu.alu_v3, 1);
    // dalu_stall decides what a held second half does: at 0 the hold comes from elsewhere and the
    // ALU must not execute, at 1 it executes in spite of the hold.
    c->sig.dalu_stall = 0;
    c->sig.dalu.dalu_clear_3 = 0;
    const stages before = snap();
    second(false);
    EXPECT_EQ(c->sig.alu_exec, 0);
    EXPECT_EQ(get(reg_a1), 0x100000u) << "no ALU write-back";
    EXPECT_EQ(get(reg_x1), 0u) << "no move write-back";
    stages after = snap();
    EXPECT_TRUE(after == before) << "no stage latch moved";

    // Held by the data ALU itself: it executes, the move still waits.
    c->sig.dalu_stall = 1;
    second(false);
    EXPECT_EQ(c->sig.alu_exec, 1);
    EXPECT_EQ(get(reg_a1), 0x110000u);
    EXPECT_EQ(get(reg_x1), 0u);
}

// The interlock cases: an operation writing an accumulator is in stage 1
// when the next instruction's move names it.  The stalled instruction is
// presented again until a second half runs it.
struct DaluInterlock : DaluBench {
    // Counts the first halves that end with dalu_stall raised, one for each held cycle, over a
    // fixed run of 30 halves; one hook presents the move codes, the other reads the stall and
    // carries it forward.
    int held_cycles(const dalu_hazard_row &r) {
        put_acc_a(0, 0x100000, 0);
        put(reg_x0, 0x010000);
        int held = 0;
        bool pending = false;
        run_ops(
            {r.opcode}, 30,
            [&](int h) {
                if (h == 4 && r.dst_code >= 0) move_codes(r.dst_code, -1);
                if (h == 5 && r.src_code >= 0) pending = true;
                if (h % 2 == 1 && pending) move_codes(r.src_code, -1);
            },
            [&](int h) {
                if (h % 2 == 0) {
                    held += c->sig.dalu_stall;
                    // The stall is copied into mcdis1 so that the second half of the same cycle
                    // sees the hold; the copy has to follow the first half, which sets the stall.
                    c->sig.mcdis1 = c->sig.dalu_stall;
                } else if (!c->sig.mcdis1) {
                    // An odd half with mcdis1 clear has taken the source code. If half 4 raised no
                    // stall, the code is presented in half 5 alone; otherwise it comes again in
                    // half 7.
                    pending = false;
                }
            });
        return held;
    }
};

TEST_F(DaluInterlock, MeasuredHeldCyclesMatchTheTimingTable) {
    for (const dalu_hazard_row &r : dalu_hazard_cycles) {
        reset_module();
        EXPECT_EQ(held_cycles(r), r.held) << r.name;
        // After the hold the move reads what the operation computed.
        if (r.src_code == 14 || r.src_code == 2 || r.src_code == 12) {
            // Codes 14, 2 and 12 are acc_a, a and a1 in the decoder table, so all three show the
            // sum 0x100000 + 0x010000; for other codes the held count is the whole check.
            EXPECT_EQ(c->lat.dalu.xsrc_data, 0x110000u) << r.name;
        }
    }
}

TEST_F(DaluInterlock, MoveNamingTheAccumulatorOfStageOneRaisesTheStall) {
    put_acc_a(0, 0x100000, 0);
    put(reg_x0, 0x010000);
    run_ops({0x200040}, 6, [&](int h) {
        if (h == 5) move_codes(14, -1);
    });
    EXPECT_EQ(c->sig.dalu.op_dst_a_1, 1) << "add x0,a in stage 1";
    EXPECT_EQ(c->sig.dalu.dalu_hold, 1);
    first();
    EXPECT_EQ(c->sig.dalu_stall, 1);
}

} // namespace

namespace {

TEST_F(DaluBench, SourceMatchingTheMoveBeforeIsFlaggedOnlyForDataRegisters) {
    struct row {
        int dst, src;
        bool eq;
    };
    // Equal codes match for the data registers 4 and 7 but not for 8, 12 and 14, which name
    // accumulator a or a part of it; 5 against 4 is a plain mismatch.
    const row rows[] = {
        {4, 4, true}, {7, 7, true}, {5, 4, false}, {8, 8, false}, {14, 14, false}, {12, 12, false},
    };
    for (const row &r : rows) {
        reset_module();
        move_codes(r.dst, -1); // the earlier move writes
        first();
        move_codes(r.src, r.src); // the later one reads, on both sides
        second();
        no_moves();
        // The Y side now names the same register as a destination, which must not count: both
        // source flags refer to the earlier X move, and xsrc_eq_ydst stays 0.
        move_codes(-1, r.dst);
        first();
        const cycle_dalu_signals &d = c->sig.dalu;
        SCOPED_TRACE(testing::Message() << "dst " << r.dst << " src " << r.src);
        EXPECT_EQ(d.xsrc_eq_xdst, r.eq);
        EXPECT_EQ(d.ysrc_eq_xdst, r.eq);
        EXPECT_EQ(d.xsrc_eq_ydst, 0);
    }
}

TEST_F(DaluBench, ImmediateShiftCountGivesThePowerOfTwo) {
    struct row {
        uint32_t count, want;
    };
    // The value is 0x800000 shifted right by the low five bits of the count: 23 leaves 1, 24 and
    // 31 shift it out to 0, and 33 acts as 1, giving 0x400000.
    const row rows[] = {{0, 0x800000}, {1, 0x400000}, {23, 1}, {24, 0}, {31, 0}, {32 + 1, 0x400000}};
    for (const row &r : rows) {
        reset_module();
        c->lat.sw.alu_imm = r.count;
        run_ops({0x0101c0}, 7); // mpy y1,#1,a
        EXPECT_EQ(c->opnd_2[4], r.want) << "count " << r.count;
    }
}

} // namespace

namespace {

TEST_F(DaluHold, HalfCycleEvaluationsAllocateNothing) {
    fill();
    move_codes(14, 2);
    c->sig.dalu.xsrc_to_xdb = c->sig.dalu.xin_valid = 1;
    const long probe = test_allocations();
    // The volatile pointer keeps the compiler from dropping the new and delete pair, which it may
    // otherwise do; the probe would then fail although the counter works.
    int *volatile probe_word = new int(1);
    delete probe_word;
    ASSERT_EQ(test_allocations(), probe + 1) << "the counter sees allocations";
    const long before = test_allocations();
    for (int i = 0; i < 4; i++) {
        first();
        second();
        first(false);
        second(false);
    }
    EXPECT_EQ(test_allocations(), before);
}

} // namespace
