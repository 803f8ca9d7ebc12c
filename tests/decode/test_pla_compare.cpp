// The generated decoders against the flat reference evaluation of their
// tables: exhaustively for the first stage; leaf by leaf for the second,
// over every combination of the bits a leaf's rows test (a seeded sample
// where there are more than 2^20), the other bits random each time.
#include <bit>
#include <random>

#include <gtest/gtest.h>

#include "pla_fixture.h"
#include "pla_reference.h"

namespace {

// Shifting a 32-bit value by 32 is undefined in C++, hence the separate case. A width of 3 gives
// 7.
uint32_t width_mask(int w) { return w >= 32 ? ~0u : (1u << w) - 1; }

// Bits of `value` dealt out to the set bits of `mask`, lowest first.
uint32_t deposit(uint32_t value, uint32_t mask) {
    uint32_t out = 0;
    // Each round takes the lowest remaining mask bit, m & -m, and then clears it with m & (m - 1).
    // With value 101 and mask 11010 in binary, the ones go to bits 1 and 4, giving 10010. Bits of
    // `value` beyond the number of mask bits are ignored.
    for (uint32_t m = mask; m; m &= m - 1, value >>= 1)
        if (value & 1)
            out |= m & -m;
    return out;
}

// Treats instruction and state as one counter, which works only while their widths together stay
// below 32. Sixteen instruction and three state bits make 2^19 = 524288 inputs. It gives up after
// five mismatches so that a broken decoder does not flood the log.
void exhaustive(const std::string &name) {
    const pla_table &t = pla_fixture_table(name);
    pla_reference ref = pla_ref_build(t);
    uint32_t count = 1u << (t.insn_width + t.state_width);
    int failures = 0;
    for (uint32_t x = 0; x < count && failures < 5; x++) {
        // The state sits in the low bits: with a state width of 3, x = 1d splits into instruction
        // 3 and state 5.
        uint32_t insn = x >> t.state_width, state = x & width_mask(t.state_width);
        pla_effect got = pla_fixture_run(name, insn, state), want = pla_ref_eval(ref, insn, state);
        if (got != want) {
            ADD_FAILURE() << name << " " << std::hex << insn << "/" << state << ": "
                          << pla_fixture_text(got, t.words) << ", reference " << pla_fixture_text(want, t.words);
            failures++;
        }
    }
}

TEST(PlaCompare, FirstStageEqualsReferenceForEveryInput) {
    exhaustive("a1");
    exhaustive("a2");
    exhaustive("a3");
}

TEST(PlaCompare, SecondStageEqualsReferenceLeafByLeaf) {
    std::mt19937 rng(4801);
    for (const char *name : {"b1", "b2", "b3"}) {
        const pla_table &t = pla_fixture_table(name);
        pla_reference all = pla_ref_build(t);
        for (const pla_leaf &leaf : t.leaves) {
            // Every input below is forced onto this leaf's path, so terms that contradict the path
            // can be left out without changing the answer.
            pla_reference ref = pla_ref_within(all, leaf.path);
            pla_cond path = pla_path_cond(leaf.path);
            uint32_t imask = 0, smask = 0;
            // Collects the bits from `placed`, whereas the reference is built from `rows` and the
            // scopes, so a misplaced row shows as a mismatch.
            for (const pla_row &r : leaf.placed) {
                imask |= r.cond.insn_mask;
                smask |= r.cond.state_mask;
            }
            int bits = std::popcount(imask) + std::popcount(smask);
            bool every = bits <= 20;
            uint64_t combos = every ? uint64_t(1) << bits : 1u << 16;
            // Leaves with few tested bits still get 256 runs: with 3 bits each of the 8
            // combinations comes up 32 times, each time with other random bits around it. An empty
            // leaf has one combination and is tried on 256 random inputs.
            uint64_t runs = std::max<uint64_t>(combos, 256);
            int failures = 0;
            for (uint64_t k = 0; k < runs && failures < 3; k++) {
                uint64_t c = every ? k % combos : (uint64_t(rng()) << 32 | rng());
                uint32_t insn = rng() & width_mask(t.insn_width), state = rng() & width_mask(t.state_width);
                // The order counts: random bits first, then the path, then the rows' bits. The
                // last step would overwrite path bits, so it relies on placed rows not testing
                // them again.
                insn = (insn & ~path.insn_mask) | path.insn_match;
                state = (state & ~path.state_mask) | path.state_match;
                insn = (insn & ~imask) | deposit(uint32_t(c), imask);
                // The low bits of `c` went to the instruction, so the state takes those above
                // them.
                state = (state & ~smask) | deposit(uint32_t(c >> std::popcount(imask)), smask);
                pla_effect got = pla_fixture_run(name, insn, state), want = pla_ref_eval(ref, insn, state);
                if (got != want) {
                    ADD_FAILURE() << name << " leaf " << leaf.name << " " << std::hex << insn << "/" << state
                                  << ": " << pla_fixture_text(got, t.words) << ", reference "
                                  << pla_fixture_text(want, t.words);
                    failures++;
                }
            }
        }
    }
}

TEST(PlaCompare, BitsAboveThePackedWidthsChangeNothing) {
    std::mt19937 rng(4802);
    for (const char *name : pla_names) {
        const pla_table &t = pla_fixture_table(name);
        uint32_t im = width_mask(t.insn_width), sm = width_mask(t.state_width);
        for (int k = 0; k < 20000; k++) {
            uint32_t insn = rng(), state = rng();
            // The masked call is the yardstick: a decoder that looked at a higher bit would differ
            // for some of these random words.
            ASSERT_EQ(pla_fixture_run(name, insn, state), pla_fixture_run(name, insn & im, state & sm))
                << name << " " << std::hex << insn << "/" << state;
        }
    }
}

// What the first stage guarantees for whole classes of instruction words,
// over every input.  In the a1/a2 input, I15-I12 are word bits 23-20 and
// I1-I0 word bits 9-8; in the a3 input I13-I10 are word bits 23-20.
TEST(PlaCompare, FirstStageClassProperties) {
    // With S0 clear a1 may set at most w1 bit 8, and for an a3 word without a parallel move S1
    // alone decides whether w1 bit 25 appears.
    const pla_effect a1_s0_clear_max{{0, 0x100, 0}}, a3_s1{{0, 0x02000000, 0}};
    for (uint32_t insn = 0; insn < 0x10000; insn++)
        for (uint32_t state = 0; state < 8; state++) {
            pla_effect a1 = pla_fixture_run("a1", insn, state), a2 = pla_fixture_run("a2", insn, state);
            // I15-I12 all zero must give an empty effect from a1 and a2 in every state, not just
            // in some.
            if ((insn & 0xf000) == 0) {
                ASSERT_EQ(a1, pla_effect{}) << std::hex << insn;
                ASSERT_EQ(a2, pla_effect{}) << std::hex << insn;
            }
            if ((state & 1) == 0) {
                ASSERT_EQ(a2, pla_effect{}) << "a2 with S0 clear " << std::hex << insn;
                ASSERT_TRUE(pla_effect_covers(a1_s0_clear_max, a1)) << "a1 with S0 clear " << std::hex << insn;
            }
            // Clearing I0 and I1 must not matter. As the loop visits all words, this proves that
            // the four words sharing the upper bits decode alike.
            ASSERT_EQ(a1, pla_fixture_run("a1", insn & ~3u, state)) << "word bits 8-9 " << std::hex << insn;
            ASSERT_EQ(a2, pla_fixture_run("a2", insn & ~3u, state)) << "word bits 8-9 " << std::hex << insn;
        }
    for (uint32_t insn = 0; insn < 0x4000; insn++)
        for (uint32_t state = 0; state < 8; state++) {
            pla_effect a3 = pla_fixture_run("a3", insn, state);
            // The a3 input is packed differently, so the same four word bits are masked with 3c00
            // here instead of f000.
            if ((insn & 0x3c00) == 0)
                ASSERT_EQ(a3, (state & 2) ? a3_s1 : pla_effect{}) << std::hex << insn;
            else
                ASSERT_TRUE(a3.w[2] & 4) << "a parallel move sets A3 w2 bit 2 " << std::hex << insn;
        }
}

} // namespace
