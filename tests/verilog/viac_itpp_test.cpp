// Blocks decoded by the Viterbi accelerator of a real dogwood-g device (the
// bench playing its core, the decision words going to its Y memory by the
// DMA output channel) against IT++'s Viterbi decoder (Debian libitpp-dev,
// linked into this test program only).  The test traces back itself
// (ref_trace_back).
#include <itpp/comm/convcode.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "viac_decode_fixture.h"

namespace {

struct itpp_code {
    const char *name;
    int k;
    std::vector<int> octal;
};

class ViacItpp : public ViacDecode {
  protected:
    static constexpr uint32_t out_base = 0x0400;

    viac_code code_of(const itpp_code &ic) const {
        viac_code c = {ic.name, ic.k, int(ic.octal.size()), {}};
        for (size_t i = 0; i < ic.octal.size(); i++)
            c.g[i] = ref_whole_polynomial(ic.octal[i], ic.k);
        return c;
    }

    // The soft values of a block through the device, the DSP writing the
    // FIFO values and the output channel storing the words from out_base
    // on; returns the words of the steps, read from Y memory.
    std::vector<uint32_t> run_block(const viac_code &c, const std::vector<std::array<int, 3>> &ys) {
        decode_run(c, ys, vmr_dma, out_base);
        const int states = 1 << (c.k - 1);
        const size_t n = ys.size() * size_t(states / 16);
        EXPECT_EQ(read(14), out_base + n) << "vdoca after the run";
        std::vector<uint32_t> out(n);
        for (size_t i = 0; i < n; i++)
            dev_mem_read(0, space_y, out_base + uint32_t(i), &out[i]);
        return out;
    }

    // A random block: IT++ encodes it with its zero tail, BPSK maps 0 to
    // +1, noise is added, and the values are quantised to odd integers
    // (so that no two candidate metrics tie); IT++ decodes the same values.
    void check_block(const itpp_code &ic, int data_bits, double sigma, unsigned seed, uint32_t input_base = 0) {
        in_base = input_base;
        from_state0 = true;
        SCOPED_TRACE(ic.name);
        const viac_code c = code_of(ic);
        itpp::Convolutional_Code cc;
        itpp::ivec gen(int(ic.octal.size()));
        for (size_t i = 0; i < ic.octal.size(); i++)
            gen(int(i)) = ic.octal[i];
        cc.set_generator_polynomials(gen, ic.k);

        std::mt19937 rng(seed);
        itpp::bvec msg(data_bits);
        for (int i = 0; i < data_bits; i++)
            msg(i) = itpp::bin(int(rng() & 1));
        itpp::bvec coded;
        cc.encode_tail(msg, coded);
        std::normal_distribution<double> noise(0.0, sigma);
        itpp::vec rx(coded.size());
        std::vector<std::array<int, 3>> ys(size_t(coded.size() / c.rate));
        for (int i = 0; i < coded.size(); i++) {
            double v = (coded(i) == 0 ? 1.0 : -1.0) + noise(rng);
            int q = std::clamp(int(std::lround(v * 1500.0)), -5000, 5000) | 1;
            rx(i) = q;
            ys[size_t(i / c.rate)][size_t(i % c.rate)] = q;
        }
        itpp::bvec want;
        cc.decode_tail(rx, want);
        ASSERT_EQ(want.size(), data_bits);

        std::vector<int> got = ref_trace_back(c.k, run_block(c, ys), ys.size());
        ASSERT_EQ(int(got.size()), data_bits);
        int errors_vs_msg = 0;
        for (int i = 0; i < data_bits; i++) {
            ASSERT_EQ(got[size_t(i)], int(want(i))) << "bit " << i;
            errors_vs_msg += got[size_t(i)] != int(msg(i));
        }
        if (sigma == 0.0) {
            EXPECT_EQ(errors_vs_msg, 0);
        }
    }
};

// Noiseless round trips pin the generators' bit order: 23/33 is vptr 0x0379.
TEST_P(ViacItpp, NoiselessRoundTrips) {
    const itpp_code k5 = {"K=5 23/33", 5, {023, 033}};
    ASSERT_EQ(ref_vptr(code_of(k5)), 0x0379u);
    const itpp_code codes[] = {
        k5,
        {"K=7 133/171", 7, {0133, 0171}},
        {"K=7 133/165/171", 7, {0133, 0165, 0171}},
    };
    for (const itpp_code &ic : codes)
        check_block(ic, 40, 0.0, 1);
}

TEST_P(ViacItpp, NoisyBlocksMatchDecodeTail) {
    check_block({"K=5 23/33", 5, {023, 033}}, 300, 0.8, 11);
    check_block({"K=5 rate 1/3 25/33/37", 5, {025, 033, 037}}, 200, 0.9, 12);
    check_block({"K=7 133/171", 7, {0133, 0171}}, 250, 0.8, 13);
}

// No action of the DSP between the start (codes 4 and 7) and the end of
// the run: branch metrics from Y memory, decisions to Y memory.
TEST_P(ViacItpp, FullDmaBlocks) {
    check_block({"K=5 23/33", 5, {023, 033}}, 189, 0.8, 21, 0x0800);
    check_block({"K=7 133/165/171", 7, {0133, 0165, 0171}}, 120, 0.9, 22, 0x0800);
}

INSTANTIATE_TEST_SUITE_P(Setups, ViacItpp, testing::Values(bench_setup::device), setup_name);

} // namespace
