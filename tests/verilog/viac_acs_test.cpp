// The Viterbi accelerator's add-compare-select, path metric memories and
// decision words on bus-driven runs, against the reference step of
// viac_decode_ref.h: random codes of both constraint lengths and rates,
// random soft values, metrics large enough to be normalised, the worked
// first word, and the equaliser's step.
#include <random>

#include "viac_decode_fixture.h"

namespace {

class ViacAcs : public ViacDecode {
  protected:
    // The words a DSP-read run decides.
    std::vector<uint32_t> decode(const viac_code &c, const std::vector<std::array<int, 3>> &ys) {
        decode_run(c, ys);
        return words;
    }

    bool saw_norm = false; // pm_norm seen by the probe note_norm
    static void note_norm(void *ctx, core_edge) {
        auto *self = static_cast<ViacAcs *>(ctx);
        self->saw_norm |= self->sig(vs_pm_norm) != 0;
    }

    static void expect_words(const std::vector<uint32_t> &got, const std::vector<uint32_t> &want,
                             int per_step) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); i++)
            ASSERT_EQ(got[i], want[i]) << "step " << i / size_t(per_step) << " word " << i % size_t(per_step);
    }
};

// K = 5, rate 1/2, vptr 0x0379 (G0 = 1 + D^3 + D^4, G1 = 1 + D + D^3 + D^4),
// zero metrics, FIFO values -5 and 23 (soft values 9 and -14).
TEST_P(ViacAcs, WorkedFirstWord) {
    const viac_code c = {"K=5 rate 1/2", 5, 2, {0b11001, 0b11011, 0}};
    ASSERT_EQ(ref_vptr(c), 0x0379u);
    const std::vector<std::array<int, 3>> ys = {{9, -14, 0}};
    ASSERT_EQ(reference(c, ys)[0], 0x6699u);
    std::vector<uint32_t> got = decode(c, ys);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], 0x6699u);
}

// Random generators (first and last coefficients 1) and random soft values:
// every decision word of every step is the reference's.
TEST_P(ViacAcs, RandomCodesDecideAsTheReference) {
    std::mt19937 rng(0x5eed0 + unsigned(GetParam() == bench_setup::device));
    struct shape {
        int k, rate, steps;
    };
    const shape shapes[] = {{5, 2, 24}, {5, 3, 20}, {7, 2, 10}, {7, 3, 8}};
    for (const shape &sh : shapes) {
        viac_code c = {"random", sh.k, sh.rate, {}};
        uint32_t inner = (1u << (sh.k - 2)) - 1;
        for (int i = 0; i < sh.rate; i++)
            c.g[i] = 1 | (rng() & inner) << 1 | 1u << (sh.k - 1);
        SCOPED_TRACE(testing::Message() << "K=" << sh.k << " rate 1/" << sh.rate << " vptr 0x"
                                        << std::hex << ref_vptr(c));
        std::uniform_int_distribution<int> soft(-3000, 3000);
        std::vector<std::array<int, 3>> ys(size_t(sh.steps));
        for (auto &y : ys)
            y = {soft(rng), soft(rng), sh.rate == 3 ? soft(rng) : 0};
        expect_words(decode(c, ys), reference(c, ys), 1 << (sh.k - 5));
    }
}

// Branch metrics near 16,000 for 100 steps at K = 5 take the metrics past
// 2^20: the accelerator normalises, and its decisions stay the reference's
// (which never normalises).
TEST_P(ViacAcs, NormalisationKeepsTheDecisions) {
    const viac_code c = {"K=5 rate 1/2", 5, 2, {0b11001, 0b11011, 0}};
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> jitter(-600, 600);
    std::vector<std::array<int, 3>> ys(100);
    for (auto &y : ys)
        y = {8000 + jitter(rng), 7600 + jitter(rng), 0};
    watch = note_norm;
    std::vector<uint32_t> got = decode(c, ys);
    expect_words(got, reference(c, ys), 1);
    EXPECT_TRUE(saw_norm);
    // The metrics now lie below 2^21 again: bit 21 set means negative.
    int negative = 0;
    for (int w = 0; w < 8; w++)
        negative += (B()[vs_pm_ram_even + w] >> 21 & 1) + (B()[vs_pm_ram_odd + w] >> 21 & 1);
    EXPECT_EQ(negative, 16);
}

// The equaliser's step: eight FIFO constants written once, one sample per
// step, every word the reference's.
TEST_P(ViacAcs, EqualiserDecidesAsTheReference) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> v(-2000, 2000);
    std::array<int, 4> a, b;
    for (int &x : a)
        x = v(rng);
    for (int &x : b)
        x = v(rng);
    const int steps = 12;
    std::vector<int> samples(steps);
    for (int &s : samples)
        s = v(rng);

    start("dogwood-g");
    configure(0, steps);
    for (int x : a)
        write(1, uint32_t(x) & 0xffff);
    for (int x : b)
        write(1, uint32_t(x) & 0xffff);
    idle(2);
    feed_with(0, 1);
    for (int s : samples)
        feed_values.push_back(uint32_t(s) & 0xffff);
    command(4);
    run_to_end(steps * 60 + 100);
    cycles(8);

    ref_equaliser ref;
    std::vector<uint32_t> want;
    for (int s : samples)
        want.push_back(ref.step(a, b, s)[0]);
    expect_words(words, want, 1);
}

// The metric the DSP supplies: vpmara's 16 bits, as taken when vpmarb is
// written, above vpmarb bits 15-10; $FFFF with $FC00 is -1.
TEST_P(ViacAcs, DspMetricFromTheRegisterPair) {
    struct pair_case {
        uint32_t a, b, metric;
    };
    const pair_case cases[] = {
        {0x1234, 0xa800, 0x1234u * 64 + 0x2a},
        {0xffff, 0xfc00, 0x3fffff},
        {0x0001, 0x03ff, 64}, // bits 9-0 of vpmarb are not part of it
    };
    power_up(true);
    for (const pair_case &pc : cases) {
        write(9, pc.a);
        write(10, pc.b);
        idle(1);
        EXPECT_EQ(sig(vs_pm_dsp), pc.metric) << std::hex << pc.a << " " << pc.b;
    }
}

// Equaliser mode, PMI set, vtcr 1: after the start the DSP loads the
// metrics 1000-1015 in state order, which land in the banks by parity;
// 18 read pairs then return them in state order and wrap to state 0.
TEST_P(ViacAcs, LoadAndReadBackPathMetrics) {
    configure(vmr_pmi, 1);
    command(4);
    cycles(4);
    for (uint32_t v = 1000; v < 1016; v++) {
        write(9, v >> 6);
        write(10, (v & 0x3f) << 10);
    }
    idle(4);
    const uint32_t even[8] = {1000, 1003, 1005, 1006, 1009, 1010, 1012, 1015};
    const uint32_t odd[8] = {1001, 1002, 1004, 1007, 1008, 1011, 1013, 1014};
    for (int w = 0; w < 8; w++) {
        EXPECT_EQ(sig(vs_pm_ram_even + w), even[w]) << "even word " << w;
        EXPECT_EQ(sig(vs_pm_ram_odd + w), odd[w]) << "odd word " << w;
    }
    for (uint32_t i = 0; i < 18; i++) {
        uint32_t hi = read(9), lo = read(10);
        EXPECT_EQ(hi << 6 | lo >> 10, 1000 + i % 16) << "pair " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Setups, ViacAcs, testing::Values(bench_setup::model, bench_setup::device),
                         setup_name);

} // namespace
