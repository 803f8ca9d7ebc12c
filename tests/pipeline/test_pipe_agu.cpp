// The address units: register selection from the address fields, the
// next-stage selections, the arithmetic against short oracles written
// apart (and against the instruction-level model's own arithmetic), the
// data-address classification, the port's attribute answer and the reset
// values.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "core/agu.h"
#include "core/core_reg.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "pipeline/pipe_agu.h"
#include "pipeline/pipe_port.h"
#include "platform/headless.h"

namespace {

struct unit_want {
    uint8_t rn, msel, nsel, update, sub;
};

unit_want unit_of(const cycle_agu_signals &s, int u) {
    if (u == 1) return {s.agu1_rn, s.agu1_msel, s.agu1_nsel, s.agu1_update, s.agu1_sub};
    return {s.agu2_rn, s.agu2_msel, s.agu2_nsel, s.agu2_update, s.agu2_sub};
}

bool operator==(const unit_want &a, const unit_want &b) {
    return memcmp(&a, &b, sizeof a) == 0;
}

void PrintTo(const unit_want &u, std::ostream *os) {
    *os << "{rn " << int(u.rn) << " m " << int(u.msel) << " n " << int(u.nsel) << " upd "
        << int(u.update) << " sub " << int(u.sub) << "}";
}

TEST(AguSelect, TheModeFieldNamesOffsetUpdateAndDirection) {
    struct row {
        uint32_t word;
        unit_want u1, u2;
    };
    constexpr uint8_t r0 = reg_r0, m0 = reg_m0, n0 = reg_n0;
    const row rows[] = {
        {0x400000 | 0x1b << 8, {r0 + 3, m0 + 3, 72, 1, 0}, {}},           // (r3)+
        {0x400000 | 0x13 << 8, {r0 + 3, m0 + 3, 72, 1, 1}, {}},           // (r3)-
        {0x400000 | 0x05 << 8, {}, {r0 + 5, m0 + 5, n0 + 5, 1, 1}},       // (r5)-n5
        {0x400000 | 0x0e << 8, {}, {r0 + 6, m0 + 6, n0 + 6, 1, 0}},       // (r6)+n6
        {0x400000 | 0x21 << 8, {r0 + 1, m0 + 1, 71, 0, 0}, {}},           // (r1)
        {0x400000 | 0x2a << 8, {r0 + 2, m0 + 2, n0 + 2, 0, 0}, {}},       // (r2+n2)
        {0x400000 | 0x30 << 8, {r0, m0, n0, 0, 0}, {}},                   // absolute: no update
        {0x400000 | 0x3e << 8, {}, {r0 + 6, m0 + 6, 72, 1, 1}},           // -(r6)
        // Dual X:Y: (r1) with (r6)+ from the other bank; (r5)+n5 with (r2)+n2.
        {0x800000 | 3 << 20 | 2 << 13 | 0x01 << 8, {r0 + 1, m0 + 1, 71, 0, 0}, {r0 + 6, m0 + 6, 72, 1, 0}},
        {0x800000 | 1 << 20 | 2 << 13 | 0x0d << 8, {r0 + 2, m0 + 2, n0 + 2, 1, 0}, {r0 + 5, m0 + 5, n0 + 5, 1, 0}},
    };
    auto ctx = std::make_unique<cycle_ctx>();
    for (const row &r : rows) {
        memset(&ctx->sig.agu, 0x5a, sizeof ctx->sig.agu);
        ctx->sig.agu.agu_fixed = ctx->sig.agu.agu_nint = 0;
        ctx->sig.agu.agu_force1 = ctx->sig.agu.agu_force2 = 0;
        pipe_agu_select(ctx.get(), r.word);
        EXPECT_EQ(unit_of(ctx->sig.agu, 1), r.u1) << std::hex << r.word;
        EXPECT_EQ(unit_of(ctx->sig.agu, 2), r.u2) << std::hex << r.word;
    }
}

TEST(AguSelect, FixedAndInternalForms) {
    auto ctx = std::make_unique<cycle_ctx>();
    cycle_agu_signals &s = ctx->sig.agu;
    struct row {
        uint8_t fixed, nint, force1, force2;
        uint32_t field;
        unit_want u1, u2;
    };
    constexpr uint8_t r0 = reg_r0, m0 = reg_m0;
    const row rows[] = {
        {1, 0, 0, 0, 0x04, {}, {67, 0, 69, 0, 0}},         // bank of the field: unit 2
        {1, 0, 1, 0, 0x04, {68, 0, 70, 0, 0}, {}},         // forced to unit 1
        {1, 0, 0, 1, 0x01, {}, {67, 0, 69, 0, 0}},         // forced to unit 2
        {1, 1, 0, 0, 0x01, {68, 0, 70, 0, 0}, {}},         // fixed before internal
        {0, 1, 0, 0, 0x1d, {}, {r0 + 5, m0 + 5, 69, 0, 0}}, // internal offset, no update
        {0, 1, 0, 0, 0x02, {r0 + 2, m0 + 2, 70, 0, 0}, {}},
    };
    for (const row &r : rows) {
        memset(&s, 0, sizeof s);
        s.agu_fixed = r.fixed;
        s.agu_nint = r.nint;
        s.agu_force1 = r.force1;
        s.agu_force2 = r.force2;
        pipe_agu_select(ctx.get(), 0x400000 | r.field << 8);
        EXPECT_EQ(unit_of(s, 1), r.u1) << &r - rows;
        EXPECT_EQ(unit_of(s, 2), r.u2) << &r - rows;
    }
}

TEST(AguSelect, NextStageSelections) {
    auto ctx = std::make_unique<cycle_ctx>();
    cycle_agu_signals &s = ctx->sig.agu;
    pipe_agu_latch_args a{};
    a.agu1_nsel = reg_n0 + 1;
    a.agu2_nsel = reg_n0 + 5;
    a.agu1_msel = reg_m0 + 1;
    a.agu2_msel = reg_m0 + 5;

    auto run = [&](auto setup) {
        s.agu1_nsel2 = s.agu1_msel2 = s.agu2_nsel2 = s.agu2_msel2 = 99;
        pipe_agu_latch_args x = a;
        setup(x);
        pipe_agu_latch_select(ctx.get(), x);
    };
    // Inactive units are cleared; with neither active nothing else happens.
    run([](pipe_agu_latch_args &x) { x.agu_ea = 1; });
    EXPECT_EQ(s.agu1_nsel2 + s.agu1_msel2 + s.agu2_nsel2 + s.agu2_msel2, 0);
    // agu_ea: the unit's own selections, less what the force and zero flags hold.
    s.agu_force1 = 1;
    s.agu2_n_zero = 1;
    run([](pipe_agu_latch_args &x) { x.agu_ea = x.unit1_active = x.unit2_active = 1; });
    EXPECT_EQ(s.agu1_nsel2, 99);
    EXPECT_EQ(s.agu1_msel2, reg_m0 + 1);
    EXPECT_EQ(s.agu2_nsel2, reg_n0 + 5);
    EXPECT_EQ(s.agu2_msel2, 99);
    s.agu_force1 = s.agu2_n_zero = 0;
    // The constant registers: offset and modifier 72 for each active unit.
    run([](pipe_agu_latch_args &x) { x.agu_const = x.unit2_active = 1; });
    EXPECT_EQ(s.agu2_nsel2, 72);
    EXPECT_EQ(s.agu2_msel2, 72);
    EXPECT_EQ(s.agu1_nsel2, 0);
    // Otherwise: the internal offsets, the force before them.
    run([](pipe_agu_latch_args &x) { x.unit1_active = x.unit2_active = x.force = x.agu_nint = 1; });
    EXPECT_EQ(s.agu1_nsel2, 72);
    EXPECT_EQ(s.agu1_msel2, reg_m0 + 1);
    EXPECT_EQ(s.agu2_nsel2, 99) << "not named: kept";
    run([](pipe_agu_latch_args &x) {
        x.unit1_active = x.unit2_active = x.force = 1;
        x.agu1_n_int = 1;
        x.agu2_nsel = 69;
    });
    EXPECT_EQ(s.agu1_nsel2, 70) << "the later rule wins";
    EXPECT_EQ(s.agu2_nsel2, 69);
    EXPECT_EQ(s.agu1_msel2, 99);
}

// -- the arithmetic --

uint32_t reverse24(uint32_t v) {
    uint32_t r = 0;
    for (int i = 0; i < 24; i++)
        if (v & (1u << i)) r |= 1u << (23 - i);
    return r;
}

// What an update should give, by the kind of modifier; false where the
// oracle has nothing to say (a modulo address outside its buffer, or an
// offset larger than the modulus).  An offset equal to a modulus that is a
// power of two is a whole block: the address moves to the neighbouring
// block, as linear arithmetic would move it.
bool oracle(uint32_t a, uint32_t n, uint32_t m, int sub, int sixteen, uint32_t &out) {
    const uint32_t mask = sixteen ? 0xffff : 0xffffff;
    const uint32_t mm = m == 0xffffff ? m : m & 0xffff;
    if (mm == 0) {
        uint32_t n1 = sub ? (~n & 0xffffff) : n;
        out = reverse24(reverse24(a) + reverse24(n1) + uint32_t(sub));
        return true;
    }
    const uint32_t step = sub ? 0x1000000 - n : n;
    if (mm >= 0xc000) {
        out = (a + step) & mask;
        return true;
    }
    if (mm >= 0x8000) {
        uint32_t w = mm & 0x7fff;
        out = ((a & ~w) | ((a + step) & w)) & mask;
        return true;
    }
    const uint32_t modulus = mm + 1;
    uint32_t block = 1;
    while (block < modulus)
        block <<= 1;
    const uint32_t base = a & ~(block - 1);
    if (a - base >= modulus || n > modulus) return false;
    const uint32_t pos = a - base;
    if (n == modulus && block == modulus) {
        out = (a + step) & mask;
        return true;
    }
    out = (base + (sub ? (pos + modulus - n) % modulus : (pos + n) % modulus)) & mask;
    return true;
}

TEST(AguAdd, EdgeCases) {
    struct row {
        uint32_t a, n, m;
        int sub, linear, sixteen;
        uint32_t want;
    };
    const row rows[] = {
        {0x10, 3, 0xffffff, 0, 1, 0, 0x13},
        {0, 1, 0xffffff, 1, 1, 0, 0xffffff},
        {0, 1, 0xffffff, 1, 1, 1, 0xffff},
        {0xffff, 1, 0xffff, 0, 0, 0, 0x10000}, // 0xffff is linear
        {0xffff, 1, 0xffff, 0, 0, 1, 0},
        {0x107, 1, 0x8003, 0, 0, 1, 0x104},    // multiple wrap, bits 0-1
        {0x19, 1, 9, 0, 0, 1, 0x10},           // modulo 10 from 0x10
        {0x10, 1, 9, 1, 0, 1, 0x19},
        {0x12, 5, 9, 0, 0, 1, 0x17},
        {0x18, 5, 9, 0, 0, 1, 0x13},
        {0x13, 5, 9, 1, 0, 1, 0x18},
        {5, 2, 7, 0, 0, 1, 7},
        {7, 1, 7, 0, 0, 1, 0},
        {0, 1, 7, 1, 0, 1, 7},
        {0, 8, 0x10000, 0, 0, 1, 8},           // only the low 16 bits of the modifier
    };
    for (const row &r : rows) {
        uint32_t got = pipe_agu_add(r.a, r.n, r.m, r.sub, r.linear, r.sixteen, 0, 0);
        EXPECT_EQ(got, r.want) << "row " << &r - rows;
    }
    // Reverse carry counts bit-reversed: 0, 8, 4, 12, 2, ... over 16 addresses.
    const uint32_t counting[] = {8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15, 0};
    uint32_t r = 0;
    for (uint32_t want : counting) {
        r = pipe_agu_add(r, 8, 0, 0, 0, 1, 0, 0);
        EXPECT_EQ(r, want);
    }
    // ... and its result is not cut to 16 bits in short mode.
    EXPECT_EQ(pipe_agu_add(0x123456, 0, 0, 0, 0, 1, 0, 0), 0x123456u);
    EXPECT_EQ(pipe_agu_add(0x120000, 0x8000, 0, 0, 0, 1, 0, 0), 0x128000u);

    // The two picks of a modulo update.
    EXPECT_EQ(pipe_agu_add(0x19, 1, 9, 0, 0, 1, 1, 0), 0x1au) << "the linear sum";
    EXPECT_EQ(pipe_agu_add(0x12, 1, 9, 0, 0, 1, 0, 1), 0x12u + 1 - 10) << "the wrapped sum";
}

TEST(AguAdd, AgainstTheOraclesOver16BitAddresses) {
    const uint32_t mods[] = {0,      1,      2,      7,      9,      0x1ff, 0x3ff,    0x7fe,
                             0x7ffe, 0x7fff, 0x8000, 0x8003, 0x80ff, 0xbfff, 0xc000,  0xffff,
                             0xffffff};
    uint64_t oracle_cases = 0;
    for (uint32_t m : mods) {
        const uint32_t offsets[] = {0, 1, 2, 3, 5, 0x100, (m & 0x7fff) + 1, m & 0x7fff, 0x8000, 0xfffe};
        for (uint32_t a = 0; a < 0x10000; a++) {
            for (uint32_t n : offsets) {
                for (int sub = 0; sub < 2; sub++) {
                    const int linear = m == 0xffffff;
                    uint32_t got = pipe_agu_add(a, n, m, sub, linear, 1, 0, 0);
                    uint32_t dis = 0;
                    dis_agu_add(a, n, m, sub, &dis, 1);
                    ASSERT_EQ(got & 0xffff, dis & 0xffff) << std::hex << a << " " << n << " " << m << " " << sub;
                    uint32_t want = 0;
                    if (n < 0x8000 && oracle(a, n, m, sub, 1, want)) {
                        oracle_cases++;
                        ASSERT_EQ(got, want) << std::hex << a << " " << n << " " << m << " " << sub;
                    }
                }
            }
        }
    }
    EXPECT_GT(oracle_cases, 10000000u);
}

TEST(AguAdd, AgainstTheOraclesOn24BitsAtRandom) {
    std::mt19937 rng(20240611);
    uint64_t oracle_cases = 0;
    for (int i = 0; i < 400000; i++) {
        uint32_t a = rng() & 0xffffff;
        uint32_t kind = rng() % 4;
        uint32_t m = kind == 0 ? 0 : kind == 1 ? 1 + rng() % 0x7fff : kind == 2 ? 0x8000 + rng() % 0x4000 : 0xc000 + rng() % 0x4000;
        uint32_t n = (rng() & 1) ? rng() % ((m & 0x7fff) + 2) : rng() & 0x7fffff;
        int sub = rng() & 1;
        uint32_t got = pipe_agu_add(a, n, m, sub, 0, 0, 0, 0);
        uint32_t dis = 0;
        dis_agu_add(a, n, m, sub, &dis, 0);
        ASSERT_EQ(got, dis) << std::hex << a << " " << n << " " << m << " " << sub;
        uint32_t want = 0;
        if (oracle(a, n, m, sub, 0, want)) {
            oracle_cases++;
            ASSERT_EQ(got, want) << std::hex << a << " " << n << " " << m << " " << sub;
        }
    }
    EXPECT_GT(oracle_cases, 200000u);
}

TEST(AguAdd, BitReverse) {
    EXPECT_EQ(pipe_bit_reverse(1), 0x800000u);
    EXPECT_EQ(pipe_bit_reverse(0x800000), 1u);
    EXPECT_EQ(pipe_bit_reverse(0xf00000), 0xfu);
    EXPECT_EQ(pipe_bit_reverse(0x1000000), 0u) << "bits above 23 do not count";
}

// -- classification, attribute answer and reset values, on a device --

// dogwood-c: xi 0-0x10ff and the peripherals at 0xff80-0xffff; xe and ye
// paged stores above internal memory.
struct AguDevice : ::testing::Test {
    void SetUp() override {
        headless_install(false);
        dev_delete_all();
        ASSERT_EQ(dev_create(0, "dogwood-c"), 1);
        ASSERT_GE(dev_select(0), 0);
        c = cycle_ctx_of(cur_dev_state->reg_blocks[0]);
    }
    void TearDown() override { dev_delete_all(); }
    cycle_ctx *c = nullptr;
};

TEST_F(AguDevice, DataAddressClassification) {
    ASSERT_EQ(core_mem_classify(space_x, 0xa000), space_xe);
    ASSERT_EQ(core_mem_classify(space_x, 0x100), space_xi);
    cycle_agu_signals &s = c->sig.agu;
    struct row {
        uint32_t a1, a2;
        int xa1, ya1, xa2, ya2, shrt;
        uint8_t x1_out, x1_low, x2_out, x2_low, x_out, x_low, y1_ext, y2_ext;
    };
    const row rows[] = {
        {0x100, 0xa000, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0},       // unit 1 taken when both
        {0x100, 0xa000, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0},       // unit 2
        {0xffc0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0},           // peripheral space
        {0x1ffc0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0},          // short: 16 bits
        {0x100, 0xa000, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0},       // Y by unit 1 only
        {0x100, 0xa000, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 0, 0, 1},       // Y by unit 2
    };
    for (const row &r : rows) {
        memset(&s, 0x77, sizeof s);
        pipe_classify_data_addr(c, r.a1, r.a2, r.xa1, r.ya1, r.xa2, r.ya2, r.shrt);
        SCOPED_TRACE(&r - rows);
        EXPECT_EQ(s.x1_outside, r.x1_out);
        EXPECT_EQ(s.x1_low, r.x1_low);
        EXPECT_EQ(s.x2_outside, r.x2_out);
        EXPECT_EQ(s.x2_low, r.x2_low);
        if (r.xa1 || r.xa2) {
            EXPECT_EQ(s.x_outside, r.x_out);
            EXPECT_EQ(s.x_low, r.x_low);
            EXPECT_EQ(s.x_low2, r.x_low);
        }
        EXPECT_EQ(s.y1_ext, r.y1_ext);
        EXPECT_EQ(s.y2_ext, r.y2_ext);
        EXPECT_EQ(s.x1_valid + s.x2_valid + s.x_valid, 3);
    }
    // 24-bit addresses: the peripheral space starts at 0xffff80.
    pipe_classify_data_addr(c, 0xffc0, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(s.x1_low, 1);
    pipe_classify_data_addr(c, 0xffffc0, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(s.x1_low, 0);
    EXPECT_EQ(s.x1_outside, 1);
}

TEST_F(AguDevice, TheFastKindFollowsBcr) {
    cycle_port_signals &s = c->sig.port;
    c->regs[reg_bcr] = 0x1f;
    pipe_port_attr(c);
    EXPECT_EQ(s.kind_static, 1);
    EXPECT_EQ(s.kind_fast, 0);
    EXPECT_EQ(s.attr_hits + s.attr_pkind_a, 2);
    c->regs[reg_bcr] = 0x20; // wait-state field 0
    pipe_port_attr(c);
    EXPECT_EQ(s.kind_static, 0);
    EXPECT_EQ(s.kind_fast, 1);
    EXPECT_EQ(c->illegal_program_flags, 0u) << "raised only when an access starts";
    c->regs[reg_bcr] = 3;
    pipe_port_attr(c);
    EXPECT_EQ(s.kind_fast, 0) << "a bcr written back ends the fast kind";
    EXPECT_EQ(s.kind_static, 1);
}

TEST_F(AguDevice, ResetValues) {
    const cycle_side *side = cycle_side_of(cur_dev_state->reg_blocks[1]);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(side->regs[reg_m0 + i] & 0xffff, 0xffffu) << "m" << i << " (as its mask keeps it)";
    EXPECT_EQ(side->regs[agu_reg_zero], 0u);
    EXPECT_EQ(side->regs[agu_reg_one], 1u);
    EXPECT_EQ(side->regs[agu_reg_two], 2u);
    EXPECT_EQ(c->sig.agu.x_low, 1);
    EXPECT_EQ(c->sig.agu.x_valid, 1);
}

} // namespace
