// The Viterbi accelerator's sequencer as the DSP drives it through the bus:
// the clock-by-clock timeline of an equaliser run (start, input waits,
// steps, the end of the run and its status bits), the number of inputs a
// run of N steps takes in each trellis mode, the decoder's input sets,
// a start with a zero count, the stop refused while busy, and window error
// detection switched before a start; on the model alone and on a device.
#include "viac_run_fixture.h"

namespace {

using ViacSequencer = ViacRun;

// Equaliser mode, vtcr 3, VMR 0: samples written by hand, the second while
// step 1 runs, the third only after the sequencer has waited for it.
TEST_P(ViacSequencer, EqualiserRunTimeline) {
    configure(0, 3);
    command(4);
    cycles(3); // the write's address and data cycles, the command's cycle
    const int e0 = 3;
    cycles(4);
    const auto &t = trace;
    EXPECT_EQ(t[e0 - 1][vs_in_wait], 0u);
    EXPECT_EQ(t[e0 - 1][vs_eq_in_full], 1u) << "finished after reset";
    EXPECT_EQ(t[e0][vs_in_wait], 1u);
    EXPECT_EQ(t[e0][vs_start_cycle], 1u);
    EXPECT_EQ(t[e0][vs_eq_in_full], 0u);
    EXPECT_EQ(t[e0][vs_last_done] | t[e0][vs_run_done] | t[e0][vs_run_done_d], 0u);
    EXPECT_EQ(t[e0][vs_pm_zero], 1u) << "PMI clear: the first step reads zeros";
    EXPECT_EQ(t[e0][vs_st_dinf], 0u);
    EXPECT_EQ(t[e0 + 1][vs_st_dinf], 1u) << "DINF from E1";
    EXPECT_EQ(t[e0 + 1][vs_start_cycle], 1u);
    EXPECT_EQ(t[e0 + 2][vs_start_cycle], 0u);
    EXPECT_EQ(t[e0 + 2][vs_busy], 0u);
    for (int c = e0; c <= e0 + 3; c++)
        EXPECT_EQ(t[c][vs_st_stat], 1u) << "STAT 1 while waiting, clock " << c - e0;

    const int w1 = int(t.size()); // first sample's address cycle
    queue(0, 0x0011);
    cycles(8);
    EXPECT_EQ(t[w1 + 1][vs_eq_in_full], 0u);
    EXPECT_EQ(t[w1 + 2][vs_eq_in_full], 1u) << "the flag rises the clock after the write";
    EXPECT_EQ(t[w1 + 2][vs_in_wait], 1u);
    EXPECT_EQ(t[w1 + 3][vs_in_wait], 0u) << "the step starts the clock after the flag";
    EXPECT_EQ(t[w1 + 3][vs_eq_in_full], 0u) << "taken, not the last step";
    EXPECT_EQ(t[w1 + 3][vs_st_stat], 2u);
    EXPECT_EQ(t[w1 + 3][vs_st_dinf], 0u);
    EXPECT_EQ(t[w1 + 4][vs_st_dinf], 1u) << "the next input asked for two clocks later";
    queue(0, 0x0022); // during step 1
    cycles(w1 + 41 - int(t.size()));
    const int w3 = int(t.size());
    queue(0, 0x0033); // after the sequencer has waited
    cycles(30);

    EXPECT_EQ(clocks_of(vs_step_done), (std::vector<int>{w1 + 18, w1 + 34, w3 + 18}));
    for (int c = w1 + 4; c < int(t.size()); c++) {
        bool stepping = c <= w1 + 35 || (c >= w3 + 4 && c <= w3 + 19);
        EXPECT_EQ(t[c][vs_bfly_half] != t[c - 1][vs_bfly_half], stepping) << "clock " << c - w1;
    }
    // the wait between steps 2 and 3: STAT 1 once it has lasted two clocks
    EXPECT_EQ(t[w1 + 35][vs_in_wait], 1u);
    EXPECT_EQ(t[w1 + 36][vs_st_stat], 2u);
    EXPECT_EQ(t[w1 + 37][vs_st_stat], 1u);
    EXPECT_EQ(t[w1 + 37][vs_st_dinf], 1u);
    // the last step takes its input without asking for another
    EXPECT_EQ(falls(vs_eq_in_full), 3);
    for (int c = w3 + 2; c < int(t.size()); c++)
        ASSERT_EQ(t[c][vs_st_dinf], 0u) << "clock " << c - w3;
    EXPECT_EQ(t.back()[vs_eq_in_full], 1u);
    // the end: last_done, run_end one clock later, then run_done_d
    EXPECT_EQ(first(vs_last_done, 1, w3), w3 + 19);
    EXPECT_EQ(clocks_of(vs_run_end), std::vector<int>{w3 + 20});
    EXPECT_EQ(first(vs_run_done_d, 1, w3), w3 + 21);
    // PCF from run_end on, as soon as the last word has been read
    int taken = w3 + 20;
    while (taken < int(t.size()) && !t[taken][vs_vodr_read])
        taken++;
    EXPECT_EQ(first(vs_st_pcf, 1, w3), taken);
    EXPECT_EQ(t.back()[vs_st_pcf], 1u);
    EXPECT_EQ(t.back()[vs_st_stat], 1u);
    EXPECT_EQ(read(6), 0u) << "vtcr counted down";
}

// A DSP that answers every DINF with one step's input: a run of N steps
// takes exactly N inputs, clears the input flag N times and runs its
// steps back to back; afterwards DINF stays 0.
TEST_P(ViacSequencer, RunOfNStepsTakesNInputs) {
    struct mode_case {
        const char *name;
        uint32_t vmr;
        uint32_t offset; // the input register
        int words;       // per step
        int clocks;      // per step
        int flag;        // the mode's input flag
    };
    const mode_case modes[] = {
        {"equaliser", 0, 0, 1, 16, vs_eq_in_full},
        {"equaliser, TSN set", vmr_tsn, 0, 1, 16, vs_eq_in_full},
        {"K=5, rate 1/2", vmr_edm, 1, 2, 16, vs_dec_in_full},
        {"K=5, rate 1/3", vmr_edm | vmr_rate, 1, 4, 16, vs_dec_in_full},
        {"K=7, rate 1/2", vmr_edm | vmr_tsn, 1, 2, 64, vs_dec_in_full},
    };
    for (const mode_case &mc : modes) {
        for (int n : {1, 2, 5}) {
            if (mc.clocks == 64 && n == 5) continue;
            SCOPED_TRACE(testing::Message() << mc.name << ", " << n << " steps");
            start("dogwood-g");
            configure(mc.vmr, uint32_t(n));
            feed_with(mc.offset, mc.words);
            command(4);
            run_to_end(n * (mc.clocks + 12) + 40);
            cycles(40);
            EXPECT_EQ(inputs_fed, n);
            EXPECT_EQ(falls(mc.flag), n);
            std::vector<int> done = clocks_of(vs_step_done);
            ASSERT_EQ(int(done.size()), n);
            for (size_t i = 1; i < done.size(); i++)
                EXPECT_EQ(done[i] - done[i - 1], mc.clocks) << "no gap before step " << i + 1;
            int start = first(vs_in_wait, 0, first(vs_in_wait, 1));
            EXPECT_EQ(done[0] - start + 1, mc.clocks) << "the first step's clocks";
            EXPECT_EQ(trace.back()[vs_st_dinf], 0u);
            EXPECT_EQ(trace.back()[mc.flag], 1u);
            EXPECT_EQ(trace.back()[vs_st_pcf], 1u);
            EXPECT_EQ(trace.back()[vs_narrow], mc.clocks == 16 ? 1u : 0u);
        }
    }
}

// Decoder mode: the step starts with the push that completes its set, two
// values at rate 1/2, four at rate 1/3; fewer leave the sequencer waiting.
TEST_P(ViacSequencer, DecoderStepWaitsForAFullSet) {
    for (uint32_t rate : {0u, vmr_rate}) {
        const int set = rate ? 4 : 2;
        SCOPED_TRACE(set);
        start("dogwood-g");
        configure(vmr_edm | rate, 2);
        command(4);
        cycles(6);
        for (int i = 0; i < set - 1; i++)
            queue(1, 0x10 + uint32_t(i));
        cycles(20);
        EXPECT_EQ(sig(vs_in_wait), 1u);
        EXPECT_EQ(sig(vs_dec_in_full), 0u);
        EXPECT_EQ(sig(vs_bm_wptr), uint32_t(set - 1));
        const int last = int(trace.size());
        queue(1, 0x20);
        cycles(6);
        EXPECT_EQ(trace[last + 1][vs_dec_in_full], 0u);
        EXPECT_EQ(trace[last + 2][vs_dec_in_full], 1u);
        EXPECT_EQ(trace[last + 3][vs_in_wait], 0u);
        EXPECT_EQ(trace[last + 3][vs_dec_in_full], 0u) << "taken: the next set is asked for";
        EXPECT_EQ(trace[last + 2][vs_bm_wbank], 0u) << "the next set goes to bank B";
        EXPECT_EQ(trace[last + 2][vs_bm_wptr], 0u);
    }
}

// A zero count: DINF rises as for a start, but no step runs, even with an
// input, and the run stays finished.
TEST_P(ViacSequencer, StartWithZeroCountRunsNoStep) {
    configure(0, 0);
    command(4);
    cycles(8);
    queue(0, 0x1234);
    cycles(40);
    EXPECT_EQ(trace[4][vs_st_dinf], 1u);
    EXPECT_EQ(trace[3][vs_in_wait], 1u);
    EXPECT_EQ(trace[3][vs_pm_zero], 1u);
    EXPECT_TRUE(clocks_of(vs_step_done).empty());
    EXPECT_TRUE(clocks_of(vs_run_end).empty());
    for (const snapshot &s : trace) {
        ASSERT_EQ(s[vs_bfly_half], 0u);
        ASSERT_EQ(s[vs_last_done], 1u);
        ASSERT_EQ(s[vs_st_pcf], 0u);
        ASSERT_EQ(s[vs_st_stat], 1u);
    }
}

// Command 2 in the middle of a run is refused; after the run it stops the
// accelerator.  STAT as vcsr shows it.
TEST_P(ViacSequencer, StopRefusedWhileBusy) {
    configure(0, 3);
    feed_with(0, 1);
    command(4);
    while (first(vs_bfly_half, 1) < 0)
        cycle();
    cycle();
    queue_read(4);
    command(2);
    run_to_end(200);
    EXPECT_EQ(int(clocks_of(vs_step_done).size()), 3);
    for (const snapshot &s : trace)
        ASSERT_EQ(s[vs_halt_ff], 0u);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0] & 0xc0, 0x0080u) << "STAT 2 while stepping";
    command(2);
    cycles(6);
    EXPECT_EQ(sig(vs_halt_ff), 1u);
    EXPECT_EQ(read(4) & 0xc0, 0u) << "STAT 0: stopped";
}

// Commands 5 and 6 arm and disarm window error detection for the next
// start; the last one counts; equaliser mode keeps WEDE off.
TEST_P(ViacSequencer, WindowErrorDetectionAtTheStart) {
    struct wed_case {
        std::vector<uint32_t> codes;
        uint32_t vmr;
        uint32_t wede;
    };
    const wed_case cases[] = {
        {{6, 5}, vmr_edm, 1},
        {{5, 6}, vmr_edm, 0},
        {{5}, vmr_edm | vmr_tsn, 1},
        {{5}, 0, 0},
    };
    for (const wed_case &wc : cases) {
        SCOPED_TRACE(testing::Message() << "vmr " << wc.vmr << ", last code " << wc.codes.back());
        start("dogwood-g");
        configure(wc.vmr, 2);
        for (uint32_t code : wc.codes)
            command(code);
        command(4);
        feed_for(wc.vmr);
        run_to_end(300);
        const int e0 = first(vs_start_cycle, 1);
        ASSERT_GT(e0, 0);
        EXPECT_EQ(trace[e0 - 1][vs_wede], 0u);
        EXPECT_EQ(trace[e0 - 1][vs_wed_on_req], wc.codes.back() == 5 ? 1u : 0u);
        EXPECT_EQ(trace[e0 + 1][vs_wed_on_req] | trace[e0 + 1][vs_wed_off_req], 0u)
            << "taken by the start";
        EXPECT_EQ(trace.back()[vs_wede], wc.wede);
        EXPECT_EQ(trace.back()[vs_st_wede], wc.wede) << "WEDE in vcsr";
        if (!wc.wede) continue;
        EXPECT_EQ(trace[e0][vs_wede], 1u) << "from the start clock";
        // the reliability fill: rel_init through the first step, rel_init_d
        // and rel_fill one and two clocks behind; rel_read held off by it
        const int done = clocks_of(vs_step_done)[0];
        for (int c = e0; c <= done + 3; c++) {
            uint32_t init = c <= done ? 1 : 0;
            EXPECT_EQ(trace[c][vs_rel_init], init) << "clock " << c - e0;
            EXPECT_EQ(trace[c + 1][vs_rel_init_d], init);
            EXPECT_EQ(trace[c + 2][vs_rel_fill], init);
            if (init) {
                EXPECT_EQ(trace[c][vs_rel_read], 0u);
            }
            EXPECT_EQ(trace[c + 1][vs_rel_capture], trace[c][vs_wede]);
            EXPECT_EQ(trace[c + 2][vs_rel_update], trace[c][vs_wede]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Setups, ViacSequencer, testing::Values(bench_setup::model, bench_setup::device),
                         setup_name);

} // namespace
