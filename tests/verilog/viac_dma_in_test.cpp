// The Viterbi accelerator's DMA input channel on a real device: the words
// fetched from Y memory, burst by burst, and the address window check.
#include "viac_decode_fixture.h"

namespace {

using ViacDmaIn = ViacDecode;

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

INSTANTIATE_TEST_SUITE_P(Setups, ViacDmaIn, testing::Values(bench_setup::device), setup_name);

} // namespace
