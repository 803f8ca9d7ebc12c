// What the DSP reads back from the Viterbi accelerator of a real device
// after whole runs: every state's path metric through vpmara/vpmarb and
// every state's reliability value through vwadrr/vwedr, against the
// reference of viac_decode_ref.h (its reliabilities and its metrics kept
// in 22 bits with the normalisation); runs from metrics the DSP loaded;
// and the timing of a reliability read.
#include <random>

#include "viac_decode_fixture.h"

namespace {

class ViacReadBack : public ViacDecode {
  protected:
    struct run_case {
        const char *name;
        viac_code code;
        int steps;
        int soft_lo, soft_hi; // soft values drawn in [lo, hi] ...
        int bias;             // ... plus bias times (1, 0.9, 0.8)
        bool loaded;          // the DSP loads random metrics first
        bool dma;             // DMA both ways, no DSP action in the run
    };

    std::vector<std::array<int, 3>> soft_values(const run_case &rc, std::mt19937 &rng) const {
        std::uniform_int_distribution<int> soft(rc.soft_lo, rc.soft_hi);
        std::vector<std::array<int, 3>> ys(size_t(rc.steps));
        for (auto &y : ys)
            y = {soft(rng) + rc.bias, soft(rng) + rc.bias * 9 / 10,
                 rc.code.rate == 3 ? soft(rng) + rc.bias * 8 / 10 : 0};
        return ys;
    }

    // The run of a case; returns the reference after the same steps.
    ref_decoder run_case_through(const run_case &rc, unsigned seed) {
        std::mt19937 rng(seed);
        const viac_code &c = rc.code;
        ref_decoder ref(c);
        ref.normalise = true;
        metrics.clear();
        if (rc.loaded) {
            std::uniform_int_distribution<int> m(-(1 << 19), 1 << 19);
            for (int s = 0; s < ref.states(); s++) {
                int v = m(rng);
                metrics.push_back(uint32_t(v) & 0x3fffff);
                ref.pm[size_t(s)] = v;
            }
        }
        std::vector<std::array<int, 3>> ys = soft_values(rc, rng);
        wed = true;
        in_base = rc.dma ? 0x0800 : 0;
        decode_run(c, ys, rc.dma ? vmr_dma : 0, 0x0400);
        std::vector<uint32_t> want;
        for (const auto &y : ys)
            for (uint32_t w : ref.step(y))
                want.push_back(w);
        std::vector<uint32_t> got = words;
        if (rc.dma) {
            got.assign(want.size(), 0);
            for (size_t i = 0; i < want.size(); i++)
                dev_mem_read(0, space_y, 0x0400 + uint32_t(i), &got[i]);
        }
        EXPECT_EQ(got, want) << "decision words";
        return ref;
    }

    // Read pairs of vpmara/vpmarb: the 22-bit metrics in state order.
    std::vector<uint32_t> read_metrics(int pairs) {
        std::vector<uint32_t> out;
        for (int i = 0; i < pairs; i++) {
            uint32_t hi = read(9), lo = read(10);
            out.push_back(hi << 6 | lo >> 10);
        }
        return out;
    }

    // A state's reliability: vwadrr written, vwedr read once WEDV is set.
    uint32_t read_reliability(uint32_t state) {
        write(8, state);
        idle(3);
        EXPECT_EQ(sig(vs_st_wedv), 1u) << "state " << state;
        return read(7);
    }
};

// After runs with window error detection on, every state's metric read
// back in state order (wrapping to state 0) and every state's reliability
// read by number are the reference's.  The cases cover both constraint
// lengths and rates, small soft values with ties and small margins,
// large ones that normalise and margins of 65536 and more (which keep the
// predecessor's value), loaded metrics and full DMA runs.
TEST_P(ViacReadBack, MetricsAndReliabilitiesAfterRuns) {
    const viac_code k5 = {"K=5 23/33", 5, 2, {0b11001, 0b11011, 0}};
    const viac_code k5r3 = {"K=5 25/33/37", 5, 3, {0b10101, 0b11011, 0b11111}};
    const viac_code k7 = {"K=7 133/171", 7, 2, {0b1101101, 0b1001111, 0}};
    const viac_code k7r3 = {"K=7 133/165/171", 7, 3, {0b1101101, 0b1010111, 0b1001111}};
    const run_case cases[] = {
        {"K=5, ties", k5, 4, -2, 2, 0, false, false},
        {"K=5, small values", k5, 30, -6, 6, 0, false, false},
        {"K=5 rate 1/3, loaded metrics", k5r3, 24, -3000, 3000, 0, true, false},
        {"K=5, large values past 2^20", k5, 110, -600, 600, 8000, false, false},
        {"K=5, loaded metrics, DMA", k5, 40, -9000, 9000, 0, true, true},
        {"K=7, small values", k7, 16, -20, 20, 0, false, false},
        {"K=7, loaded metrics far apart, three steps", k7, 3, -100, 100, 0, true, false},
        {"K=7 rate 1/3, loaded metrics, DMA", k7r3, 12, -5000, 5000, 0, true, true},
    };
    unsigned seed = 500;
    bool saw_zero = false, saw_full = false; // ties; margins never below 65535
    for (const run_case &rc : cases) {
        SCOPED_TRACE(rc.name);
        ref_decoder ref = run_case_through(rc, seed++);
        const int n = ref.states();
        std::vector<uint32_t> want;
        for (int i = 0; i < n + 2; i++)
            want.push_back(ref.pm22(i % n));
        EXPECT_EQ(read_metrics(n + 2), want) << "path metrics, 22 bits";
        for (int s = 0; s < n; s++) {
            EXPECT_EQ(read_reliability(uint32_t(s)), ref.rel[size_t(s)]) << "reliability of state " << s;
            saw_zero |= ref.rel[size_t(s)] == 0;
            saw_full |= ref.rel[size_t(s)] == 0xffff;
        }
    }
    EXPECT_TRUE(saw_zero) << "the cases cover ties";
    EXPECT_TRUE(saw_full) << "the cases cover margins of 65535 and more";
}

// WEDV is set two clocks after the clock that saw the vwadrr strobe, a read
// of vcsr keeps it, the next write clears it; vwedr takes the word from
// the bank of the state's parity.
TEST_P(ViacReadBack, ReliabilityReadTiming) {
    const viac_code c = {"K=5 23/33", 5, 2, {0b11001, 0b11011, 0}};
    ref_decoder ref(c);
    std::mt19937 rng(8);
    std::uniform_int_distribution<int> soft(-400, 400);
    std::vector<std::array<int, 3>> ys(12);
    for (auto &y : ys) {
        y = {soft(rng), soft(rng), 0};
        ref.step(y);
    }
    wed = true;
    decode_run(c, ys);
    keep_trace = true;
    // States of both parities: a state of odd parity lives in the odd bank.
    for (uint32_t s : {9u, 7u, 14u, 1u, 0u}) {
        SCOPED_TRACE(testing::Message() << "state " << s);
        trace.clear();
        queue(8, s);
        cycles(5);
        const int strobe = first(vs_wr_vwadrr, 1);
        ASSERT_GE(strobe, 0);
        // The strobe is seen at the clock that ends its cycle; vwedr is
        // loaded in the t1 half of the clock after, WEDV at the next.
        EXPECT_EQ(trace[size_t(strobe + 1)][vs_wedv], 0u) << "cleared by the strobe";
        EXPECT_EQ(trace[size_t(strobe + 2)][vs_wedv], 0u);
        EXPECT_EQ(trace[size_t(strobe + 2)][vs_wedr_load], 1u);
        EXPECT_EQ(trace[size_t(strobe + 3)][vs_wedv], 1u) << "two clocks after the strobe's clock";
        EXPECT_EQ(trace.back()[vs_wadr_even], uint32_t(ref_parity(s) ^ 1));
        EXPECT_EQ(D()[7], ref.rel[s]);
        for (int i = 0; i < 2; i++)
            EXPECT_EQ(read(4) & 0x20, 0x20u) << "WEDV in vcsr, kept by its reads";
        EXPECT_EQ(read(7), ref.rel[s]);
    }
    queue(8, 3);
    cycles(3);
    EXPECT_EQ(sig(vs_wedv), 0u) << "cleared by the next write";
}

// Runs from metrics the DSP loaded decide as the reference from the same
// metrics, over random metrics and codes (metric and reliability read
// back included in the run cases above).
TEST_P(ViacReadBack, LoadedMetricsDecideAsTheReference) {
    std::mt19937 rng(41);
    for (int k : {5, 7}) {
        viac_code c = {"random", k, 2, {}};
        uint32_t inner = (1u << (k - 2)) - 1;
        for (int i = 0; i < 2; i++)
            c.g[i] = 1 | (rng() & inner) << 1 | 1u << (k - 1);
        SCOPED_TRACE(testing::Message() << "K=" << k << " vptr 0x" << std::hex << ref_vptr(c));
        ref_decoder ref(c);
        metrics.clear();
        std::uniform_int_distribution<int> m(-40000, 40000);
        for (int s = 0; s < ref.states(); s++) {
            int v = m(rng);
            metrics.push_back(uint32_t(v) & 0x3fffff);
            ref.pm[size_t(s)] = v;
        }
        std::uniform_int_distribution<int> soft(-2500, 2500);
        std::vector<std::array<int, 3>> ys(k == 5 ? 20 : 8);
        std::vector<uint32_t> want;
        for (auto &y : ys) {
            y = {soft(rng), soft(rng), 0};
            for (uint32_t w : ref.step(y))
                want.push_back(w);
        }
        decode_run(c, ys);
        EXPECT_EQ(words, want);
    }
}

INSTANTIATE_TEST_SUITE_P(Setups, ViacReadBack, testing::Values(bench_setup::device), setup_name);

} // namespace
