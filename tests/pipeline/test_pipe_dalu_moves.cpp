// The parallel moves of the data-ALU pipeline: the limiter and scaling of
// accumulator reads against a model of the arithmetic, the 16-bit data
// layout, the accumulator rules of move write-back, the ALU write-back
// around what a move writes, and forwarding of the executing result.
#include <random>

#include "dalu_bench.h"

namespace {

constexpr int code_a = 2, code_b = 3, code_x0 = 4, code_x1 = 5, code_y0 = 6;
constexpr int code_a0 = 8, code_a2 = 10, code_a1 = 12, code_acc_a = 14, code_acc_b = 15;

enum scaling { scale_none, scale_down, scale_up };

// What a move of the whole accumulator ext:hi:lo drives, worked out on the
// 56-bit value: the high word of the value scaled, or the bound of its
// sign when that does not fit in 24 bits; the low word of a long move
// scaled likewise, or all ones (positive) or zero (negative) when limited.
struct model_words {
    uint32_t hi, lo;
    bool limited;
};
model_words model_read(uint32_t ext, uint32_t hi, uint32_t lo, scaling s) {
    int64_t v = int64_t(uint64_t(ext & 0xff) << 56 | uint64_t(hi & 0xffffff) << 32 |
                        uint64_t(lo & 0xffffff) << 8) >>
                8;
    const int shift = s == scale_up ? -1 : s == scale_down ? 1 : 0;
    const int64_t high = v >> (24 + shift);
    if (high < -0x800000 || high > 0x7fffff)
        return {v < 0 ? 0x800000u : 0x7fffffu, v < 0 ? 0u : 0xffffffu, true};
    const uint64_t low = shift < 0 ? uint64_t(v) << 1 : uint64_t(v) >> shift;
    return {uint32_t(high) & 0xffffff, uint32_t(low) & 0xffffff, false};
}

struct DaluMoves : DaluBench {
    void set_scaling(scaling s) {
        c->sig.dalu.sr_b10 = s == scale_down;
        c->sig.dalu.sr_b11 = s == scale_up;
    }
    // A move reading registers: its codes enter in a second half, the
    // registers are read in the second half after, and the first half
    // after that drives the data words.
    void read_move(int x_code, int y_code) {
        move_codes(x_code, y_code);
        second();
        no_moves();
        first();
        second();
        c->sig.dalu.xsrc_to_xdb = x_code >= 0;
        c->sig.dalu.ysrc_to_ydb = y_code >= 0;
        first();
        c->sig.dalu.xsrc_to_xdb = c->sig.dalu.ysrc_to_ydb = 0;
    }
    // A move writing registers: its codes enter in a first half; the data
    // words are taken in the next cycle, whose second half writes.
    void write_move(int x_code, int y_code, uint32_t xw, uint32_t yw) {
        move_codes(x_code, y_code);
        first();
        no_moves();
        second();
        c->lat.x_data_in = xw, c->lat.y_data_in = yw;
        c->sig.dalu.xin_valid = x_code >= 0;
        c->sig.dalu.yin_valid = y_code >= 0;
        first();
        second();
        c->sig.dalu.xin_valid = c->sig.dalu.yin_valid = 0;
    }
    uint32_t xdata() { return c->lat.dalu.xsrc_data; }
    uint32_t ydata() { return c->lat.dalu.ysrc_data; }
};

TEST_F(DaluMoves, LimiterAndScalingAgainstTheModel) {
    std::mt19937 rng(7);
    // Accumulators around the limits of every scaling mode, then random.
    struct acc {
        uint32_t ext, hi, lo;
    };
    std::vector<acc> accs = {
        {0x00, 0x7fffff, 0xffffff}, {0x00, 0x800000, 0x000000}, {0xff, 0x7fffff, 0xffffff},
        {0xff, 0x800000, 0x000000}, {0x00, 0x400000, 0x800000}, {0x00, 0x3fffff, 0xffffff},
        {0xff, 0xc00000, 0x000000}, {0xff, 0xbfffff, 0xffffff}, {0x01, 0x000000, 0x000000},
        {0xfe, 0xffffff, 0xffffff}, {0x80, 0x000000, 0x000000}, {0x7f, 0xffffff, 0xffffff},
        {0x00, 0x000000, 0x000000}, {0xff, 0xffffff, 0xffffff}, {0x00, 0x123456, 0x800001},
    };
    for (int i = 0; i < 60; i++) {
        uint32_t e = rng() % 3 == 0 ? rng() & 0xff : (rng() & 1) * 0xff;
        accs.push_back({e, uint32_t(rng() & 0xffffff), uint32_t(rng() & 0xffffff)});
    }
    for (scaling s : {scale_none, scale_down, scale_up}) {
        for (const acc &v : accs) {
            reset_module();
            set_scaling(s);
            put_acc_a(v.ext, v.hi, v.lo);
            put_acc_b(v.ext, v.hi, v.lo);
            const model_words m = model_read(get(reg_a2), get(reg_a1), get(reg_a0), s);
            SCOPED_TRACE(testing::Message() << std::hex << "scaling " << s << " acc " << get(reg_a2)
                                            << ":" << get(reg_a1) << ":" << get(reg_a0));
            // A single move of the whole accumulator, on either side.
            read_move(code_acc_a, code_acc_b);
            EXPECT_EQ(xdata(), m.hi);
            EXPECT_EQ(ydata(), m.hi);
            EXPECT_EQ(c->lat.x_data_in, m.hi);
            EXPECT_EQ(c->lat.y_data_in, m.hi);
            EXPECT_EQ(c->sig.dalu.mv_limited_2, m.limited);
            // The long form: high word on X, low word on Y.
            read_move(code_a, code_a);
            EXPECT_EQ(xdata(), m.hi);
            EXPECT_EQ(ydata(), m.lo);
            // A part by name is never limited or scaled.
            read_move(code_a1, code_a0);
            EXPECT_EQ(xdata(), get(reg_a1));
            EXPECT_EQ(ydata(), get(reg_a0));
            read_move(code_a2, -1);
            EXPECT_EQ(xdata(), (get(reg_a2) & 0x80) ? get(reg_a2) | 0xffff00 : get(reg_a2));
        }
    }
}

TEST_F(DaluMoves, LimitSetsTheConditionCodeTermTwoHalvesLater) {
    put_acc_a(0x01, 0, 0);
    read_move(code_acc_a, -1);
    EXPECT_EQ(xdata(), 0x7fffffu);
    EXPECT_EQ(c->sig.dalu.mv_limited_2, 1);
    second();
    first();
    EXPECT_EQ(c->sig.dalu.mv_limited_4, 1);
    EXPECT_EQ(c->sig.dalu.ccr_l_set, 1);
}

TEST_F(DaluMoves, SixteenBitReadLayout) {
    c->sig.dalu.sr_b17 = 1;
    put(reg_x0, 0x9abc00);
    put_acc_a(0xff, 0x876500, 0x123400);
    struct row {
        const char *what;
        int code;
        uint32_t bus, word;
    };
    const row rows[] = {
        {"x0: bits 8-23, no fill", code_x0, 0x9abc, 0x009abc},
        {"a1 by name: no fill", code_a1, 0x8765, 0x008765},
        {"a2: the whole sign-extended value", code_a2, 0xffffff, 0xffffff},
        {"negative acc_a: bits 16-23 filled", code_acc_a, 0x8765, 0xff8765},
        {"negative a: bits 16-23 filled", code_a, 0x8765, 0xff8765},
    };
    for (const row &r : rows) {
        read_move(r.code, -1);
        EXPECT_EQ(xdata(), r.bus) << r.what;
        EXPECT_EQ(c->lat.x_data_in, r.word) << r.what;
    }
    put_acc_a(0x00, 0x456700, 0);
    read_move(code_acc_a, -1);
    EXPECT_EQ(c->lat.x_data_in, 0x004567u) << "positive acc_a";
    // roll_state 2 (writing edits) forces 24-bit data.
    c->roll_state = 2;
    read_move(code_x0, -1);
    EXPECT_EQ(xdata(), 0x9abc00u);
}

TEST_F(DaluMoves, WriteBackAccumulatorRules) {
    struct row {
        const char *what;
        int x, y;
        uint32_t xw, yw;
        bool data16;
        uint32_t a2, a1, a0; // expected, from a2:a1:a0 = 55:111111:222222
        uint32_t x0;
    };
    const row rows[] = {
        {"acc_a: low part cleared, positive fill", code_acc_a, -1, 0x123456, 0, false, 0x00, 0x123456, 0, 0},
        {"acc_a: negative fill", code_acc_a, -1, 0x923456, 0, false, 0xff, 0x923456, 0, 0},
        {"acc_a from the Y side", -1, code_acc_a, 0, 0x923456, false, 0xff, 0x923456, 0, 0},
        {"long a: X high, Y low", code_a, code_a, 0x923456, 0x654321, false, 0xff, 0x923456, 0x654321, 0},
        {"a2: low 8 bits only", code_a2, -1, 0xabcdef, 0, false, 0xef, 0x111111, 0x222222, 0},
        {"a1: nothing else", code_a1, -1, 0xabcdef, 0, false, 0x55, 0xabcdef, 0x222222, 0},
        {"x0 16-bit: bits 8-23", code_x0, -1, 0x00abcd, 0, true, 0x55, 0x111111, 0x222222, 0xabcd00},
        {"acc_a 16-bit: sign of bit 15", code_acc_a, -1, 0x00abcd, 0, true, 0xff, 0xabcd00, 0, 0},
        {"a2 16-bit: the whole value", code_a2, -1, 0x0000cd, 0, true, 0xcd, 0x111111, 0x222222, 0},
    };
    for (const row &r : rows) {
        reset_module();
        c->sig.dalu.sr_b17 = r.data16;
        put_acc_a(0x55, 0x111111, 0x222222);
        put(reg_x0, 0);
        write_move(r.x, r.y, r.xw, r.yw);
        EXPECT_EQ(get(reg_a2), r.a2) << r.what;
        EXPECT_EQ(get(reg_a1), r.a1) << r.what;
        EXPECT_EQ(get(reg_a0), r.a0) << r.what;
        EXPECT_EQ(get(reg_x0), r.x0) << r.what;
        EXPECT_EQ(c->sig.a2_sign, get(reg_a2) & 0x80) << r.what;
    }
}

// An operation (add x0,a) that executes in the tenth half-cycle after its
// opcode word, with moves placed around it.
struct DaluWithOp : DaluMoves {
    static constexpr int exec_half = 9;
    // Runs the halves 0 .. exec_half; `at` is called before each half.
    template <class F>
    void run_op(uint32_t opcode, F at) {
        run_ops({opcode}, exec_half + 1, at);
    }
};

TEST_F(DaluWithOp, AluWriteBackSparesWhatAMoveWrites) {
    struct row {
        const char *what;
        int x;
        uint32_t a2, a1, a0;
    };
    // a = 00:100000:000000 plus x0 = 010000 gives 00:110000:000000.
    const row rows[] = {
        {"no move: the result", -1, 0x00, 0x110000, 0x000000},
        {"a1 moved: a1 keeps it, a2 and a0 the result", code_a1, 0x00, 0xabcdef, 0x000000},
        {"a0 moved", code_a0, 0x00, 0x110000, 0xabcdef},
        {"acc_a moved: the move alone", code_acc_a, 0xff, 0xabcdef, 0x000000},
        {"x1 moved: the result", code_x1, 0x00, 0x110000, 0x000000},
    };
    for (const row &r : rows) {
        reset_module();
        put_acc_a(0x00, 0x100000, 0x777777);
        put(reg_a0, 0x777700);
        put(reg_x0, 0x010000);
        run_op(0x200040, [&](int h) {
            if (h == exec_half - 3) move_codes(r.x, -1);
            if (h >= exec_half - 1) {
                c->lat.x_data_in = 0xabcdef;
                c->sig.dalu.xin_valid = r.x >= 0;
            }
        });
        SCOPED_TRACE(r.what);
        const uint32_t want_a0 = r.x == code_a0 || r.x == code_acc_a ? r.a0 : 0x777700;
        EXPECT_EQ(get(reg_a2), r.a2);
        EXPECT_EQ(get(reg_a1), r.a1);
        EXPECT_EQ(get(reg_a0), want_a0);
    }
}

TEST_F(DaluWithOp, MoveTakesTheExecutingResultWithItsOwnLimitTest) {
    struct row {
        const char *what;
        uint32_t a1_before, x0;
        bool skip;
        uint32_t want;
    };
    const row rows[] = {
        {"the result, not a1", 0x100000, 0x010000, false, 0x110000},
        {"the result overflows: bound, though a1 fits", 0x7f0000, 0x100000, false, 0x7fffff},
        {"a skipped result: the register", 0x100000, 0x010000, true, 0x100000},
    };
    for (const row &r : rows) {
        reset_module();
        put_acc_a(0x00, r.a1_before, 0);
        put(reg_x0, r.x0);
        // add x0,a with kind 3, so that a skip applies.
        run_ops(
            {0x200040}, exec_half + 1,
            [&](int h) {
                if (h == exec_half - 2) move_codes(code_acc_a, -1);
                c->sig.dalu.alu_skip_in = r.skip;
            },
            cw3("alu_k3"));
        EXPECT_EQ(xdata(), r.want) << r.what;
    }
}

TEST_F(DaluWithOp, OperationBehindTakesTheForwardedAccumulator) {
    // add x0,a twice, one cycle apart: the second reads its operands in the
    // half before the first writes a back, so only forwarding gives it the
    // first one's result.
    put_acc_a(0x00, 0x100000, 0);
    put(reg_x0, 0x010000);
    run_ops({0x200040, 0x200040}, exec_half + 3);
    EXPECT_EQ(get(reg_a1), 0x120000u);
}

} // namespace
