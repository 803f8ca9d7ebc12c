// The Viterbi accelerator's branch-metric FIFO as DSP writes of vbmr fill
// it: the entry and bank order per mode, the 8-bit and 4-bit unpacking and
// the modes without it, and the read selects and adder inputs that follow
// the butterflies of equaliser and decoder runs.
#include "viac_run_fixture.h"

namespace {

using ViacFifo = ViacRun;

// Banks A and B, entries 0-3, after the pushes.
std::vector<uint32_t> fifo_entries(const uint32_t *B) {
    return std::vector<uint32_t>(B + vs_bm_fifo_a, B + vs_bm_fifo_a + 8);
}

TEST_P(ViacFifo, PushesLandByModeAndUnpacking) {
    struct push_case {
        const char *name;
        uint32_t vmr;
        std::vector<uint32_t> words;
        std::vector<uint32_t> entries; // A0-A3, B0-B3 (fresh entries hold 0)
    };
    const uint32_t m113 = 0xff8f; // -113
    const push_case cases[] = {
        {"decoder rate 1/2: two a bank", vmr_edm, {1, 2, 3, 4, 5}, {5, 2, 0, 0, 3, 4, 0, 0}},
        {"decoder rate 1/3: four a bank", vmr_edm | vmr_rate, {1, 2, 3, 4, 5, 6, 7, 8},
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"equaliser: four a bank", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 2, 3, 4, 5, 6, 7, 8}},
        {"equaliser with RATE set", vmr_rate, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 0, 0, 0}},
        {"8-bit: low byte, then high byte", vmr_edm | vmr_dma | vmr_upe, {0x8f7a, 0x8f7a, 0x017f, 0x017f},
         {122, m113, 0, 0, 127, 1, 0, 0}},
        {"8-bit, rate 1/3", vmr_edm | vmr_dma | vmr_upe | vmr_rate, {0x8f7a, 0x8f7a, 0x8f7a, 0x8f7a},
         {122, m113, 122, m113, 0, 0, 0, 0}},
        {"4-bit, rate 1/3", vmr_edm | vmr_dma | vmr_upe | vmr_up4 | vmr_rate,
         {0x4321, 0x4321, 0x4321, 0x4321, 0x9321, 0x9321, 0x9321, 0x9321},
         {1, 2, 3, 4, 1, 2, 3, 0xfff9}},
        {"4-bit, rate 1/2: the low nibbles", vmr_edm | vmr_dma | vmr_upe | vmr_up4, {0x4321, 0x4321},
         {1, 2, 0, 0, 0, 0, 0, 0}},
        {"UPE without DMA", vmr_edm | vmr_upe, {0x8f7a, 0x8f7a}, {0x8f7a, 0x8f7a, 0, 0, 0, 0, 0, 0}},
        {"UPE in equaliser mode", vmr_dma | vmr_upe, {0x8f7a, 0x8f7a}, {0x8f7a, 0x8f7a, 0, 0, 0, 0, 0, 0}},
        {"UP4 without UPE", vmr_edm | vmr_dma | vmr_up4 | vmr_rate, {0x4321}, {0x4321, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const push_case &pc : cases) {
        SCOPED_TRACE(pc.name);
        start("dogwood-g");
        configure(pc.vmr, 0);
        for (uint32_t w : pc.words)
            queue(1, w);
        cycles(int(pc.words.size()) + 4);
        EXPECT_EQ(fifo_entries(B()), pc.entries);
        const bool two = (pc.vmr & vmr_edm) && !(pc.vmr & vmr_rate);
        const int group = two ? 2 : 4, n = int(pc.words.size());
        EXPECT_EQ(sig(vs_bm_wptr), uint32_t(n % group));
        EXPECT_EQ(sig(vs_bm_wbank), uint32_t(1 - (n / group) % 2)) << "1: bank A next";
    }
}

// Every clock's read selects come from the previous clock's butterfly:
// in equaliser mode bank A walks 0 1 2 3 3 2 1 0 and bank B 3 2 1 0 0 1 2 3,
// each adder on its own bank; in decoder mode both adders take entry
// code_pat of the step's bank, and the banks swap after each step.
TEST_P(ViacFifo, ReadSelectsFollowTheButterflies) {
    const uint32_t entry_a[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    const uint32_t entry_b[8] = {3, 2, 1, 0, 0, 1, 2, 3};
    for (uint32_t vmr : {0u, vmr_edm | vmr_rate}) {
        SCOPED_TRACE(vmr ? "decoder" : "equaliser");
        const bool eq = vmr == 0;
        start("dogwood-g");
        configure(vmr, 3, 0x0379 | 0x15 << 10);
        if (eq)
            for (uint32_t v = 0; v < 8; v++)
                queue(1, 0x100 + v); // the eight constants
        feed_for(vmr);
        command(4);
        run_to_end(200);
        int swaps = 0;
        for (size_t c = 1; c < trace.size(); c++) {
            const snapshot &was = trace[c - 1], &now = trace[c];
            SCOPED_TRACE(testing::Message() << "clock " << c);
            const uint32_t *a = &now[vs_bm_fifo_a], *b = &now[vs_bm_fifo_b];
            if (eq) {
                uint32_t j = was[vs_bfly] & 7, par = was[vs_idx_parity];
                uint32_t src0 = j & 4 ? par : par ^ 1;
                ASSERT_EQ(now[vs_bm_rsel_a], 1u << entry_a[j]);
                ASSERT_EQ(now[vs_bm_rsel_b], 1u << entry_b[j]);
                ASSERT_EQ(now[vs_bm_src_0], src0);
                ASSERT_EQ(now[vs_bm_src_1], src0 ^ 1);
                ASSERT_EQ(now[vs_bm_0], src0 ? a[entry_a[j]] : b[entry_b[j]]);
                ASSERT_EQ(now[vs_bm_1], src0 ? b[entry_b[j]] : a[entry_a[j]]);
            } else {
                uint32_t bank = was[vs_bm_rbank], pat = was[vs_code_pat];
                ASSERT_EQ(now[vs_bm_rsel_a], bank ? 1u << pat : 1u);
                ASSERT_EQ(now[vs_bm_rsel_b], bank ? 1u : 1u << pat);
                ASSERT_EQ(now[vs_bm_src_0], bank);
                ASSERT_EQ(now[vs_bm_src_1], bank);
                ASSERT_EQ(now[vs_bm_0], bank ? a[pat] : b[pat]);
                ASSERT_EQ(now[vs_bm_1], now[vs_bm_0]);
            }
            ASSERT_EQ(now[vs_bm_rbank], was[vs_bm_rbank] ^ was[vs_step_done]);
            swaps += int(was[vs_step_done]);
        }
        EXPECT_EQ(swaps, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Setups, ViacFifo, testing::Values(bench_setup::model, bench_setup::device),
                         setup_name);

} // namespace
