// The Viterbi accelerator's DMA input channel on a real device: the words
// fetched from Y memory, burst by burst, and the address window check.
#include <random>

#include "viac_decode_fixture.h"

namespace {

class ViacDmaIn : public ViacDecode {
  protected:
    static constexpr uint32_t out_base = 0x0200;

    // The bursts of the trace: runs of requests in consecutive clocks (a
    // word is read in each clock in which dma_in_req_d_n is 0).
    std::vector<int> bursts() const {
        std::vector<int> out;
        int last = -2;
        for (size_t k = 0; k < trace.size(); k++) {
            if (trace[k][vs_dma_in_req_d_n] & 1) continue;
            if (int(k) == last + 1)
                out.back()++;
            else
                out.push_back(1);
            last = int(k);
        }
        return out;
    }
    // The decision words the output channel stored.
    std::vector<uint32_t> stored(size_t n) const {
        std::vector<uint32_t> out(n);
        for (size_t i = 0; i < n; i++)
            dev_mem_read(0, space_y, out_base + uint32_t(i), &out[i]);
        return out;
    }
};

// Rate 1/2, vtcr 3, vdiba $100: after codes 4 and 7 the channel reads $100
// and $101 in two consecutive clocks, then $102/$103 and $104/$105 while
// the steps run; vdica ends at $106 and the words are the reference's.
TEST_P(ViacDmaIn, BurstsOfTwoAtRateHalf) {
    const viac_code c = {"K=5", 5, 2, {0b11001, 0b11011, 0}};
    const std::vector<std::array<int, 3>> ys = {{900, -300, 0}, {-45, 1201, 0}, {333, 77, 0}};
    in_base = 0x0100;
    decode_run(c, ys, vmr_dma, 0x0200);
    std::vector<int> clocks;
    std::vector<uint32_t> addrs;
    for (size_t k = 0; k < trace.size(); k++)
        if (!(trace[k][vs_dma_in_req_d_n] & 1)) {
            clocks.push_back(int(k));
            addrs.push_back(trace[k][vs_dma_in_addr]);
        }
    ASSERT_EQ(addrs, (std::vector<uint32_t>{0x100, 0x101, 0x102, 0x103, 0x104, 0x105}));
    for (int b = 0; b < 3; b++)
        EXPECT_EQ(clocks[size_t(2 * b + 1)], clocks[size_t(2 * b)] + 1) << "burst " << b;
    EXPECT_EQ(read(12), 0x0106u);
    std::vector<uint32_t> want = reference(c, ys);
    for (uint32_t i = 0; i < 3; i++) {
        uint32_t w = 0;
        dev_mem_read(0, space_y, 0x0200 + i, &w);
        EXPECT_EQ(w, want[i]) << "word " << i;
    }
    EXPECT_EQ(sig(vs_st_ierr), 0u);
}

// vdiba $15FE: the first burst reads $15FE and $15FF without error, the
// second sets IERR when it requests $1600.
TEST_P(ViacDmaIn, InputErrorWindow) {
    const viac_code c = {"K=5", 5, 2, {0b11001, 0b11011, 0}};
    in_base = 0x15fe;
    decode_run(c, {{10, 20, 0}, {30, -40, 0}}, vmr_dma, 0x0200);
    int first_err = first(vs_st_ierr, 1);
    ASSERT_GE(first_err, 0);
    int third = -1, n = 0;
    for (size_t k = 0; k < trace.size() && third < 0; k++)
        if (!(trace[k][vs_dma_in_req_d_n] & 1) && ++n == 3) third = int(k);
    ASSERT_GE(third, 0);
    EXPECT_EQ(trace[size_t(third)][vs_dma_in_addr], 0x1600u);
    EXPECT_GT(first_err, third - 2) << "no error before the request of $1600";
}

// Words per fetch by mode, on decoder runs whose decisions are the
// reference's: rate 1/3 fetches bursts of four; with 8-bit unpacking a
// word carries two FIFO values (a word per step at rate 1/2, two at rate
// 1/3), with 4-bit unpacking four (a word per two steps at rate 1/2, one
// per step at rate 1/3).  The values are packed from bit 0 up, in the
// order the FIFO takes them.
TEST_P(ViacDmaIn, WordsPerFetchByMode) {
    const viac_code r2 = {"K=5 rate 1/2", 5, 2, {0b11001, 0b11011, 0}};
    const viac_code r3 = {"K=5 rate 1/3", 5, 3, {0b10101, 0b11011, 0b11111}};
    struct mode_case {
        const char *name;
        viac_code code;
        uint32_t vmr;
        int bits;                // 16, 8 or 4 bits a FIFO value
        std::vector<int> bursts; // over six steps
    };
    const mode_case cases[] = {
        {"rate 1/3", r3, 0, 16, {4, 4, 4, 4, 4, 4}},
        {"UPE, rate 1/2", r2, vmr_upe, 8, {1, 1, 1, 1, 1, 1}},
        {"UPE, rate 1/3", r3, vmr_upe, 8, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"UPE and UP4, rate 1/2", r2, vmr_upe | vmr_up4, 4, {1, 1, 1}},
        {"UPE and UP4, rate 1/3", r3, vmr_upe | vmr_up4, 4, {1, 1, 1, 1, 1, 1}},
    };
    std::mt19937 rng(17);
    for (const mode_case &mc : cases) {
        SCOPED_TRACE(mc.name);
        // Soft values whose FIFO values fit the field: |y0| + |y1| + |y2|
        // below 2^(bits - 1).
        const int lim = mc.bits == 16 ? 3000 : mc.bits == 8 ? 40 : 2;
        std::uniform_int_distribution<int> soft(-lim, lim);
        std::vector<std::array<int, 3>> ys(6);
        std::vector<uint32_t> values;
        for (auto &y : ys) {
            y = {soft(rng), soft(rng), mc.code.rate == 3 ? soft(rng) : 0};
            for (uint32_t v : ref_fifo_values(mc.code.rate, y))
                values.push_back(v);
        }
        in_words.clear();
        if (mc.bits < 16) {
            const size_t per = size_t(16 / mc.bits);
            for (size_t i = 0; i < values.size(); i++) {
                if (i % per == 0) in_words.push_back(0);
                in_words.back() |= (values[i] & ((1u << mc.bits) - 1)) << (mc.bits * int(i % per));
            }
        }
        in_base = 0x0300;
        decode_run(mc.code, ys, vmr_dma | mc.vmr, out_base);
        EXPECT_EQ(bursts(), mc.bursts);
        const uint32_t fetched = uint32_t(mc.bits < 16 ? in_words.size() : values.size());
        EXPECT_EQ(read(12), in_base + fetched) << "vdica";
        EXPECT_EQ(stored(ys.size()), reference(mc.code, ys));
    }
}

// Equaliser mode with DMA: one sample a step into vidr.  The word at
// address 0 is not read: vidr keeps what the DSP wrote there before, and
// the first step uses it.
TEST_P(ViacDmaIn, EqualiserSamplesAndAddressZero) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> v(-2000, 2000);
    std::array<int, 4> a, b;
    for (int &x : a)
        x = v(rng);
    for (int &x : b)
        x = v(rng);
    for (uint32_t base : {0x0500u, 0x0000u}) {
        SCOPED_TRACE(testing::Message() << "vdiba " << base);
        const int steps = 5;
        std::vector<int> samples(steps);
        for (int &s : samples)
            s = v(rng);
        const int before = 1234; // vidr as the DSP left it
        start("dogwood-g");
        configure(vmr_dma, steps);
        for (size_t i = 0; i < samples.size(); i++) {
            uint32_t w = uint32_t(samples[i]) & 0xffff;
            dev_mem_write(0, space_y, base + uint32_t(i), &w);
        }
        if (base == 0) samples[0] = before;
        drain = false;
        for (int x : a)
            write(1, uint32_t(x) & 0xffff);
        for (int x : b)
            write(1, uint32_t(x) & 0xffff);
        write(0, before);
        write(11, base);
        write(13, out_base);
        idle(2);
        command(4);
        command(7);
        run_to_end(steps * 60 + 100);
        cycles(8);
        EXPECT_EQ(bursts(), std::vector<int>(steps, 1));
        EXPECT_EQ(clocks_of(vs_dma_vidr_load).size(), size_t(steps));
        ref_equaliser ref;
        std::vector<uint32_t> want;
        for (int s : samples)
            want.push_back(ref.step(a, b, s)[0]);
        EXPECT_EQ(stored(steps), want);
    }
}

// Command 8 during a run: the channel completes the coming step's input
// and stops; the run waits for the DSP's writes (DINF), which finish it
// with the reference's words.  Command 7 without VMR DMA is ignored: the
// run waits for the DSP from the start.
TEST_P(ViacDmaIn, StopAndIgnoredStart) {
    const viac_code c = {"K=5", 5, 2, {0b11001, 0b11011, 0}};
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> soft(-3000, 3000);
    std::vector<std::array<int, 3>> ys(6);
    std::vector<uint32_t> values;
    for (auto &y : ys) {
        y = {soft(rng), soft(rng), 0};
        for (uint32_t v : ref_fifo_values(2, y))
            values.push_back(v);
    }
    for (bool dma : {true, false}) {
        SCOPED_TRACE(dma ? "command 8" : "command 7 without DMA");
        start("dogwood-g");
        configure(vmr_edm | (dma ? vmr_dma : 0), uint32_t(ys.size()), ref_vptr(c));
        drain = !dma;
        for (size_t i = 0; i < values.size(); i++)
            dev_mem_write(0, space_y, 0x0300 + uint32_t(i), &values[i]);
        write(11, 0x0300);
        write(13, out_base);
        command(4);
        command(7);
        int fetched = 0;
        if (dma) {
            // Command 8 once the second step's input is being fetched.
            for (int i = 0; i < 200 && bursts().size() < 2; i++)
                cycle();
            command(8);
            cycles(60);
            fetched = int(read(12)) - 0x300;
            EXPECT_EQ(fetched, 4) << "the input of two steps";
            EXPECT_EQ(sig(vs_dma_on), 0u);
            EXPECT_EQ(sig(vs_st_dinf), 1u) << "the run waits for the DSP";
        } else {
            cycles(60);
            EXPECT_TRUE(clocks_of(vs_dma_on).empty());
            EXPECT_TRUE(bursts().empty());
            EXPECT_EQ(sig(vs_st_dinf), 1u);
        }
        feed_with(1, 2);
        feed_values.assign(values.begin() + fetched, values.end());
        run_to_end(int(ys.size()) * 80 + 100);
        cycles(8);
        std::vector<uint32_t> got = dma ? stored(ys.size()) : words;
        EXPECT_EQ(got, reference(c, ys));
        EXPECT_EQ(bursts().size(), size_t(fetched / 2)) << "no fetch after the stop";
    }
}

INSTANTIATE_TEST_SUITE_P(Setups, ViacDmaIn, testing::Values(bench_setup::device), setup_name);

} // namespace
