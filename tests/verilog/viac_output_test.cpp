// The Viterbi accelerator's decision output and DMA output channel, and
// its memories under forced strobes: the vodr handshake and the stall of
// a program that does not read, the output channel's words in a device's
// Y memory with its address checks, and single memory accesses.
#include "viac_decode_fixture.h"

namespace {

using ViacOutput = ViacRun;

constexpr uint32_t vmr_errie = 1 << 8;

// Equaliser mode, three steps, a DSP that does not read vodr: the second
// word cannot be handed over and the sequencer stalls with STAT 1; one
// clock after a read of vodr it goes on, and the waiting word moves into
// vodr, so DOR stays 1.  Only the read of the last word clears DOR.
TEST_P(ViacOutput, ProgramThatDoesNotReadStalls) {
    start("dogwood-g");
    configure(0, 3);
    drain = false;
    feed_for(0);
    command(4);
    cycles(150);
    ASSERT_EQ(sig(vs_out_wait), 1u);
    EXPECT_EQ(sig(vs_st_stat), 1u);
    EXPECT_EQ(sig(vs_st_dor), 1u);
    EXPECT_EQ(sig(vs_run_done), 0u);

    std::vector<uint32_t> got;
    for (int word = 0; word < 3; word++) {
        SCOPED_TRACE(testing::Message() << "word " << word);
        const size_t from = trace.size();
        queue_read(3);
        cycles(3);
        ASSERT_EQ(reads.size(), size_t(word + 1));
        got.push_back(reads.back());
        if (word < 2) {
            EXPECT_EQ(sig(vs_st_dor), 1u) << "the waiting word moved in";
            int c = first(vs_rd_vodr, 1, int(from));
            ASSERT_GE(c, 0);
            if (word == 0) {
                EXPECT_EQ(trace[size_t(c) + 1][vs_out_wait], 0u);
                EXPECT_NE(trace[size_t(c) + 1][vs_bfly_half], trace[size_t(c)][vs_bfly_half])
                    << "one clock after the read";
            }
            cycles(60);
        } else {
            EXPECT_EQ(sig(vs_st_dor), 0u);
            EXPECT_EQ(sig(vs_st_pcf), 1u);
        }
    }
    std::array<int, 4> a, b;
    for (int i = 0; i < 4; i++) {
        a[size_t(i)] = int16_t(sig(vs_bm_fifo_a + i));
        b[size_t(i)] = int16_t(sig(vs_bm_fifo_b + i));
    }
    ref_equaliser ref;
    for (int s = 0; s < 3; s++)
        EXPECT_EQ(got[size_t(s)], ref.step(a, b, 0x100 + 4 * s)[0]) << "step " << s;
}

class ViacDmaOut : public ViacDecode {
  protected:
    // A K = 5 rate-1/2 DMA-output run of `steps` steps from vdoba `base`,
    // the DSP writing the FIFO values; returns the reference's words.
    std::vector<uint32_t> dma_run(uint32_t base, int steps, uint32_t extra_vmr = 0) {
        const viac_code c = {"K=5", 5, 2, {0b11001, 0b11011, 0}};
        std::vector<std::array<int, 3>> ys;
        for (int s = 0; s < steps; s++)
            ys.push_back({300 * s - 1111, 517 - 90 * s, 0});
        decode_run(c, ys, vmr_dma | extra_vmr, base);
        return reference(c, ys);
    }
    uint32_t y_word(uint32_t a) {
        uint32_t w = 0;
        dev_mem_read(0, space_y, a, &w);
        return w;
    }
    void set_y_word(uint32_t a, uint32_t v) { dev_mem_write(0, space_y, a, &v); }
};

// Ten 16-state steps with the inputs written by the DSP: the words land at
// vdoba..vdoba+9 and vdoca ends at vdoba + 10.
TEST_P(ViacDmaOut, TenStepsLandInYMemory) {
    std::vector<uint32_t> want = dma_run(0x0300, 10);
    for (uint32_t i = 0; i < 10; i++)
        EXPECT_EQ(y_word(0x0300 + i), want[i]) << "word " << i;
    EXPECT_EQ(y_word(0x030a), 0u);
    EXPECT_EQ(read(14), 0x030au);
    EXPECT_EQ(sig(vs_st_oerr), 0u);
    EXPECT_EQ(sig(vs_st_pcf), 1u);
}

// Address 0 is skipped by the memory task, but vdoca still advances.
TEST_P(ViacDmaOut, AddressZeroIsSkipped) {
    std::vector<uint32_t> want = dma_run(0, 2);
    // a fresh device: Y[0] keeps what it held
    EXPECT_EQ(y_word(0), 0u);
    EXPECT_EQ(y_word(1), want[1]);
    EXPECT_EQ(read(14), 2u);
}

// A word written while vdoca lies in $1600-$16FF sets OERR, which with
// ERRIE raises the error interrupt ($1E) until vcsr is read; the word is
// written all the same.
TEST_P(ViacDmaOut, OutputErrorWindow) {
    std::vector<uint32_t> want = dma_run(0x15ff, 2, vmr_errie);
    EXPECT_EQ(y_word(0x15ff), want[0]);
    EXPECT_EQ(read(14), 0x1601u);
    EXPECT_EQ(sig(vs_st_oerr), 1u);
    EXPECT_EQ(request(), 0u) << "request";
    bench_plan v;
    v.vec_cycle = 1;
    v.ack = 1u << request_bit();
    bench_cycle(bench_, v);
    EXPECT_EQ((bench_.vector & 0x7f) * 2, 0x1eu);
    uint32_t vcsr = read(4);
    EXPECT_EQ(vcsr & 0x0200, 0x0200u) << "OERR";
    idle(2);
    EXPECT_EQ(sig(vs_st_oerr), 0u);
    EXPECT_EQ(request(), 1u);
}

// A transfer pending while the accelerator is stopped writes nothing;
// the same transfer in a running cycle writes vodr at its address.
TEST_P(ViacDmaOut, StoppedAcceleratorWritesNothing) {
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "running");
        start("dogwood-g");
        power_up(!stopped);
        idle(1);
        ASSERT_EQ(sig(vs_stopped), stopped ? 1u : 0u);
        D()[3] = 0xbeef;
        force(vs_dma_out_addr, 0x0500);
        force(vs_dma_out_go_t1, 1);
        idle(1);
        EXPECT_EQ(y_word(0x0500), stopped ? 0u : 0xbeefu);
    }
}

// Single memory accesses under forced strobes and addresses, in a running
// and in a stopped accelerator: a word written is read back in the same
// cycle; with rel_addr_en 0 both reliability banks use word 16; while
// zeroing the outputs read 0 and the output registers keep their values.
TEST_P(ViacOutput, MemoryAccesses) {
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "running");
        start("dogwood-g");
        power_up(!stopped);
        idle(1);
        // write-then-read of path metric word 5 (even) and 9 (odd)
        force(vs_bank_addr_even, 5);
        force(vs_bank_addr_odd, 9);
        force(vs_pm_wdata_even, 0x123456);
        force(vs_pm_wdata_odd, 0x2abcde);
        force(vs_pm_we_even_t1, 1);
        force(vs_pm_we_odd_t1, 1);
        force(vs_pm_read_t1, 1);
        force(vs_pm_zero_t1, 0);
        // reliability at word 16
        force(vs_rel_addr_en, 0);
        force(vs_rel_wdata_even, 0xaaaa);
        force(vs_rel_wdata_odd, 0x5555);
        force(vs_rel_we_t1, 1);
        force(vs_rel_read_t1, 1);
        idle(1);
        const uint32_t w = stopped ? 0u : 1u;
        EXPECT_EQ(sig(vs_pm_ram_even + 5), w * 0x123456);
        EXPECT_EQ(sig(vs_pm_ram_odd + 9), w * 0x2abcde);
        EXPECT_EQ(sig(vs_pm_out_latch_even), w * 0x123456) << "read back in the same cycle";
        EXPECT_EQ(sig(vs_pm_out_latch_odd), w * 0x2abcde);
        EXPECT_EQ(sig(vs_rel_ram_even + 16), w * 0xaaaa);
        EXPECT_EQ(sig(vs_rel_ram_odd + 16), w * 0x5555);
        EXPECT_EQ(sig(vs_rel_ram_even + 0), 0u);
        EXPECT_EQ(sig(vs_rel_out_even), w * 0xaaaa);
        if (stopped) continue;
        // zeroing: pm_a reads 0, the output registers keep their values
        force(vs_bank_addr_even, 5);
        force(vs_bank_addr_odd, 9);
        force(vs_pm_we_even_t1, 0);
        force(vs_pm_we_odd_t1, 0);
        force(vs_pm_read_t1, 1);
        force(vs_pm_zero_t1, 1);
        force(vs_pm_out_latch_even, 0x111);
        idle(1);
        EXPECT_EQ(sig(vs_pm_a), 0u);
        EXPECT_EQ(sig(vs_pm_b), 0u);
        EXPECT_EQ(sig(vs_pm_out_latch_even), 0x111u);
    }
}

INSTANTIATE_TEST_SUITE_P(Setups, ViacOutput, testing::Values(bench_setup::model, bench_setup::device),
                         setup_name);
INSTANTIATE_TEST_SUITE_P(Setups, ViacDmaOut, testing::Values(bench_setup::device), setup_name);

} // namespace
