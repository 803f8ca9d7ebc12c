// Address-unit arithmetic against independent models: plain modular
// arithmetic for linear and modulo addressing, masked sums for multiple wrap,
// and bit-reversed counting for reverse carry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/agu.h"

namespace {

uint32_t agu(uint32_t r, uint32_t n, uint32_t m, int subtract, int sixteen) {
    uint32_t result = 0xdeadbeef;
    dis_agu_add(r, n, m, subtract, &result, sixteen);
    return result;
}

// A small deterministic generator so that failures repeat.
struct lcg {
    uint32_t x;
    uint32_t next(uint32_t bound) {
        x = x * 1664525u + 1013904223u;
        return uint32_t((uint64_t(x) * bound) >> 32);
    }
};

// Reverses the low k bits of v, bit by bit through a string of digits.
uint32_t reverse_bits(uint32_t v, int k) {
    std::string digits;
    for (int i = k - 1; i >= 0; i--)
        digits += (v >> i) & 1 ? '1' : '0';
    uint32_t out = 0;
    for (int i = k - 1; i >= 0; i--)
        out = out * 2 + uint32_t(digits[size_t(i)] - '0');
    return out;
}

TEST(Agu, EdgeCases) {
    EXPECT_EQ(agu(0x10, 3, 0xffffff, 0, 0), 0x13u);
    EXPECT_EQ(agu(0, 1, 0xffffff, 1, 0), 0xffffffu);
    EXPECT_EQ(agu(0, 1, 0xffffff, 1, 1), 0xffffu);
    EXPECT_EQ(agu(0xffff, 1, 0xffff, 0, 0), 0x10000u);
    EXPECT_EQ(agu(0xffff, 1, 0xffff, 0, 1), 0u);
    EXPECT_EQ(agu(5, 2, 7, 0, 1), 7u);
    EXPECT_EQ(agu(7, 1, 7, 0, 1), 0u);
    EXPECT_EQ(agu(0, 1, 7, 1, 1), 7u);
    EXPECT_EQ(agu(0x19, 1, 9, 0, 0), 0x10u);
    EXPECT_EQ(agu(0x10, 1, 9, 1, 0), 0x19u);
    EXPECT_EQ(agu(0x12, 5, 9, 0, 0), 0x17u);
    EXPECT_EQ(agu(0x18, 5, 9, 0, 0), 0x13u);
    EXPECT_EQ(agu(0x13, 5, 9, 1, 0), 0x18u);
    EXPECT_EQ(agu(0x107, 1, 0x8003, 0, 1), 0x104u);
}

TEST(Agu, ReverseCarryCountsBitReversed) {
    uint32_t r = 0;
    const uint32_t expected[] = {8, 4, 0xc, 2, 0xa, 6, 0xe, 1, 9, 5, 0xd, 3, 0xb, 7, 0xf, 0};
    for (uint32_t e : expected) {
        r = agu(r, 8, 0, 0, 1);
        EXPECT_EQ(r, e);
    }
    // Only the low 16 bits of a modifier other than $ffffff count.
    EXPECT_EQ(agu(0, 8, 0x010000, 0, 0), 8u);
    EXPECT_EQ(agu(8, 8, 0x010000, 0, 0), 4u);
}

TEST(Agu, BitReverse24) {
    EXPECT_EQ(dis_bit_reverse24(1), 0x800000u);
    EXPECT_EQ(dis_bit_reverse24(0x800000), 1u);
    EXPECT_EQ(dis_bit_reverse24(0xff000001), 0x800000u); // bits above 23 ignored
    lcg g{7};
    for (int i = 0; i < 1000; i++) {
        uint32_t v = g.next(0x1000000);
        EXPECT_EQ(dis_bit_reverse24(dis_bit_reverse24(v)), v);
        EXPECT_EQ(dis_bit_reverse24(v), reverse_bits(v, 24));
    }
}

TEST(Agu, ReverseCarryMatchesBitReversedIndex) {
    lcg g{11};
    for (int k = 1; k <= 14; k++) {
        uint32_t size = 1u << k;
        uint32_t base = g.next(0x10000 >> k) << k;
        for (int sixteen = 0; sixteen <= 1; sixteen++) {
            uint32_t r = base;
            for (uint32_t i = 1; i <= 2 * size && i < 5000; i++) {
                uint32_t next = agu(r, size / 2, 0, 0, sixteen);
                ASSERT_EQ(next, base + reverse_bits(i % size, k)) << "k " << k << " i " << i;
                ASSERT_EQ(agu(next, size / 2, 0, 1, sixteen), r) << "k " << k << " back from " << i;
                r = next;
            }
        }
    }
}

TEST(Agu, LinearIsPlainModularArithmetic) {
    lcg g{3};
    for (uint32_t m : {0xffffffu, 0xffffu, 0xc000u, 0xe123u, 0x01ffffu}) {
        for (int i = 0; i < 2000; i++) {
            uint32_t r = g.next(0x1000000), n = g.next(0x1000000);
            EXPECT_EQ(agu(r, n, m, 0, 0), (r + n) & 0xffffff) << std::hex << m << " " << r;
            EXPECT_EQ(agu(r, n, m, 1, 0), (r - n) & 0xffffff) << std::hex << m << " " << r;
            uint32_t r16 = r & 0xffff, n16 = n & 0xffff;
            EXPECT_EQ(agu(r16, n16, m, 0, 1), (r16 + n16) & 0xffff) << std::hex << m << " " << r;
            EXPECT_EQ(agu(r16, n16, m, 1, 1), (r16 - n16) & 0xffff) << std::hex << m << " " << r;
        }
    }
}

// Modulo M + 1: the register stays in its block [base, base + M], where base
// is a multiple of the smallest power of two above M, for every offset up to
// the modulus, whether it is subtracted or added as a negative number.
TEST(Agu, ModuloStaysInTheBlock) {
    lcg g{5};
    std::vector<uint32_t> modifiers;
    for (uint32_t M = 1; M <= 64; M++)
        modifiers.push_back(M);
    for (uint32_t M : {99u, 255u, 256u, 1000u, 0x3fffu, 0x4000u, 0x5555u, 0x7ffeu, 0x7fffu})
        modifiers.push_back(M);
    for (uint32_t M : modifiers) {
        uint32_t block = 1;
        while (block <= M)
            block <<= 1;
        uint32_t modulus = M + 1;
        for (int sixteen = 0; sixteen <= 1; sixteen++) {
            uint32_t space = sixteen ? 0x10000 : 0x1000000;
            for (int i = 0; i < 300; i++) {
                uint32_t base = g.next(space / block) * block;
                uint32_t off = g.next(modulus), n = g.next(modulus);
                uint32_t r = base + off;
                uint32_t up = base + (off + n) % modulus;
                uint32_t down = base + (off + modulus - n) % modulus;
                ASSERT_EQ(agu(r, n, M, 0, sixteen), up)
                    << std::hex << "M " << M << " r " << r << " + " << n;
                ASSERT_EQ(agu(r, n, M, 1, sixteen), down)
                    << std::hex << "M " << M << " r " << r << " - " << n;
                if (n == 0) continue;
                uint32_t negative = space - n; // -n in the register width
                ASSERT_EQ(agu(r, negative, M, 0, sixteen), down)
                    << std::hex << "M " << M << " r " << r << " + -" << n;
            }
        }
    }
}

// Multiple wrap: the bits under the mask count modulo a power of two, the
// bits above stay.
TEST(Agu, MultipleWrapKeepsTheUpperBits) {
    lcg g{9};
    for (int j = 1; j <= 14; j++) { // $8001-$bfff; $ffff is linear
        uint32_t mask = (1u << j) - 1, m = 0x8000 | mask;
        for (int i = 0; i < 300; i++) {
            uint32_t r = g.next(0x1000000), n = g.next(0x1000000);
            uint32_t up = (r & ~mask) | ((r + n) & mask);
            uint32_t down = (r & ~mask) | ((r - n) & mask);
            EXPECT_EQ(agu(r, n, m, 0, 0), up & 0xffffff) << std::hex << m << " " << r;
            EXPECT_EQ(agu(r, n, m, 1, 0), down & 0xffffff) << std::hex << m << " " << r;
            EXPECT_EQ(agu(r, n, m, 0, 1), up & 0xffff) << std::hex << m << " " << r;
            EXPECT_EQ(agu(r, n, m, 1, 1), down & 0xffff) << std::hex << m << " " << r;
        }
    }
}

} // namespace

namespace {

// The modulo arithmetic as two carry chains: the sum, then the sum plus
// the modulus' complement (positive offset) or the modulus plus one
// (negative offset), each carry taken out of the bits up to M's highest.
uint32_t modulo_by_carries(uint32_t r, uint32_t n, uint32_t m, int subtract, int sixteen) {
    uint32_t M = m & 0xffff, c = subtract ? 1 : 0;
    uint32_t n1 = (subtract ? ~n : n) & 0xffffff;
    r &= 0xffffff;
    int k = 31 - __builtin_clz(M);
    uint32_t o = (1u << (k + 1)) - 1;
    uint32_t l = (r + n1 + c) & 0xffffff;
    bool negative = n1 & (sixteen ? 0x8000u : 0x800000u);
    bool carry1 = (r & o) + (n1 & o) + c > o;
    uint32_t m2 = negative ? M : (M ^ 0xffffff), t = negative ? 1 : 0;
    uint32_t u = (l + m2 + t) & 0xffffff;
    bool carry2 = (l & o) + (m2 & o) + t > o;
    uint32_t v = negative ? (carry1 ? l : u) : (carry1 || carry2) ? u : l;
    return sixteen ? v & 0xffff : v;
}

} // namespace

// Registers outside their block and offsets beyond the modulus have no
// in-block model: the arithmetic matches the carry chains there, for every
// modifier of the modulo range.
TEST(Agu, ModuloMatchesTheCarryChains) {
    lcg g{13};
    for (uint32_t M = 1; M <= 0x7fff; M++) {
        for (int i = 0; i < 40; i++) {
            uint32_t r = i < 8 ? (M & ~0u << (i * 2)) + uint32_t(i) : g.next(0x1000000);
            uint32_t n = i < 4 ? uint32_t(i) : i < 8 ? 0xffffff - uint32_t(i) : g.next(0x1000000);
            if (i & 1) n &= 0xffff;
            for (int subtract = 0; subtract <= 1; subtract++)
                for (int sixteen = 0; sixteen <= 1; sixteen++)
                    ASSERT_EQ(agu(r, n, M | (i & 2 ? 0x550000u : 0), subtract, sixteen),
                              modulo_by_carries(r, n, M, subtract, sixteen))
                        << std::hex << "M " << M << " r " << r << " n " << n << " sub " << subtract
                        << " sixteen " << sixteen;
        }
        for (uint32_t r = 0; r < 0x40; r++) // every low pattern, both steps of one
            for (int subtract = 0; subtract <= 1; subtract++)
                ASSERT_EQ(agu(r | (M & 0x7fc0), 1, M, subtract, 1),
                          modulo_by_carries(r | (M & 0x7fc0), 1, M, subtract, 1))
                    << std::hex << "M " << M << " r " << r;
    }
}
