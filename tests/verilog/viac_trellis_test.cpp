// The Viterbi accelerator's trellis addressing through bus-driven runs: the
// butterfly and rotation counters per trellis size, the placement keys of
// one butterfly, the generator taps and code patterns against the code's
// polynomials, and the in-place update of the path metric banks checked
// against the trellis's own state numbering.
#include <set>

#include "viac_run_fixture.h"

namespace {

using ViacTrellis = ViacRun;

int parity(uint32_t v) {
    return __builtin_parity(v);
}

struct run_mode {
    const char *name;
    uint32_t vmr;
    int states;
};

TEST_P(ViacTrellis, ButterflyAndRotationCounters) {
    struct counter_case {
        run_mode mode;
        std::vector<uint32_t> rots; // per step, and after the last
    };
    const counter_case cases[] = {
        {{"equaliser", 0, 16}, {0, 3, 2, 1, 0}},
        {{"equaliser, TSN set", vmr_tsn, 16}, {0, 3, 2, 1, 0}},
        {{"K=5", vmr_edm, 16}, {0, 3, 2, 1, 0}},
        {{"K=7", vmr_edm | vmr_tsn, 64}, {0, 5, 4, 3, 2, 1, 0}},
    };
    for (const counter_case &cc : cases) {
        SCOPED_TRACE(cc.mode.name);
        const int steps = int(cc.rots.size()) - 1;
        run_steps(cc.mode.vmr, steps);
        const int clocks = cc.mode.states; // two per butterfly
        std::vector<int> done = clocks_of(vs_step_done);
        ASSERT_EQ(int(done.size()), steps);
        for (int s = 0; s < steps; s++) {
            for (int k = 0; k < clocks; k++) {
                const snapshot &at = trace[done[s] - clocks + 1 + k];
                ASSERT_EQ(at[vs_bfly], uint32_t(k / 2)) << "step " << s << " clock " << k;
                ASSERT_EQ(at[vs_bfly_half], uint32_t(k % 2));
                ASSERT_EQ(at[vs_rot], cc.rots[s]) << "step " << s;
            }
            EXPECT_EQ(trace[done[s] + 1][vs_bfly], 0u) << "wraps after the step";
            EXPECT_EQ(trace[done[s] + 1][vs_rot], cc.rots[s + 1]);
        }
        EXPECT_EQ(trace.back()[vs_narrow], clocks == 16 ? 1u : 0u);
    }
}

// With rotation 0 on 16 states, butterfly 5 (parity 0) has its even
// predecessor under key 0101 and its odd one under 1101: even bank word 2,
// odd bank word 6, which the bank addresses carry in its first clock.
TEST_P(ViacTrellis, PlacementKeysOfButterflyFive) {
    run_steps(0, 1);
    int c = first(vs_bfly, 5);
    ASSERT_GE(c, 0);
    EXPECT_EQ(trace[c][vs_rot], 0u);
    EXPECT_EQ(trace[c][vs_bfly_half], 0u);
    EXPECT_EQ(trace[c][vs_idx_parity], 0u);
    EXPECT_EQ(trace[c][vs_key_even], 0b0101u);
    EXPECT_EQ(trace[c][vs_key_odd], 0b1101u);
    EXPECT_EQ(trace[c][vs_kaddr_even], 2u);
    EXPECT_EQ(trace[c][vs_kaddr_odd], 6u);
    EXPECT_EQ(trace[c][vs_bank_addr_even], 2u);
    EXPECT_EQ(trace[c][vs_bank_addr_odd], 6u);
}

// The taps of vptr and the code pattern of every butterfly, against the
// code bits of the branch from predecessor j computed from the whole
// polynomials (bit k the coefficient of D^k).
TEST_P(ViacTrellis, CodePatternsFollowThePolynomials) {
    struct code_case {
        const char *name;
        uint32_t vmr;
        int k;
        uint32_t groups[3]; // G0, G1, G2 as vptr holds them
        uint32_t taps0, taps1;
    };
    const code_case cases[] = {
        // G0 = 1 + D^3 + D^4, G1 = 1 + D + D^3 + D^4: vptr 0x0379
        {"K=5, rate 1/2", vmr_edm, 5, {0b11001, 0b11011, 0}, 0b100, 0b101},
        {"K=5, rate 1/3", vmr_edm | vmr_rate, 5, {0b11001, 0b11011, 0b10101}, 0b100, 0b101},
        // G0 = 1 + D^2 + D^3 + D^5 + D^6, G1 = 1 + D + D^2 + D^3 + D^6
        {"K=7, rate 1/2", vmr_edm | vmr_tsn, 7, {0b10110, 0b00111, 0}, 0b10110, 0b00111},
        {"K=7, rate 1/3", vmr_edm | vmr_tsn | vmr_rate, 7, {0b10110, 0b00111, 0b11010}, 0b10110,
         0b00111},
    };
    for (const code_case &cc : cases) {
        SCOPED_TRACE(cc.name);
        uint32_t vptr = cc.groups[0] | cc.groups[1] << 5 | cc.groups[2] << 10;
        if (cc.k == 5 && !(cc.vmr & vmr_rate)) {
            ASSERT_EQ(vptr, 0x0379u);
        }
        run_steps(cc.vmr, 1, vptr);
        EXPECT_EQ(trace.back()[vs_taps0], cc.taps0);
        EXPECT_EQ(trace.back()[vs_taps1], cc.taps1);
        uint32_t g[3];
        for (int i = 0; i < 3; i++)
            g[i] = cc.k == 5 ? cc.groups[i] : 1 | cc.groups[i] << 1 | 1u << 6;
        std::set<uint32_t> seen;
        const int done = clocks_of(vs_step_done)[0];
        for (int c = done - (1 << (cc.k - 1)) + 1; c <= done; c++) {
            uint32_t j = trace[c][vs_bfly];
            int c0 = parity(g[0] & 2 * j), c1 = parity(g[1] & 2 * j), c2 = parity(g[2] & 2 * j);
            uint32_t want = cc.vmr & vmr_rate ? uint32_t(2 * (c0 ^ c1) + (c0 ^ c2)) : uint32_t(c0 ^ c1);
            ASSERT_EQ(trace[c][vs_code_pat], want) << "butterfly " << j;
            seen.insert(want);
        }
        EXPECT_EQ(seen.size(), cc.vmr & vmr_rate ? 4u : 2u);
    }
}

// The banks as the sequencer's strobes and the bank addresses drive them,
// each word tagged with the state whose metric it holds.  A butterfly's
// address clock (no_event) names it; its metrics are written by the next
// write strobe but one, the successor of each parity into that parity's
// bank.  From the second step on, every read must find the predecessors
// of the butterfly in the closed form (n and n + states/2 for butterfly n),
// the even one in the even bank; every step writes each state once.
TEST_P(ViacTrellis, InPlaceUpdateReadsWhereTheLastStepWrote) {
    const run_mode modes[] = {
        {"16 states, equaliser", 0, 16},
        {"16 states, K=5 rate 1/3", vmr_edm | vmr_rate, 16},
        {"64 states", vmr_edm | vmr_tsn, 64},
    };
    for (const run_mode &rm : modes) {
        SCOPED_TRACE(rm.name);
        const int steps = rm.states == 16 ? 6 : 8; // past a whole rotation period
        run_steps(rm.vmr, steps);
        const uint32_t n = uint32_t(rm.states), half = n / 2;
        int tag[2][32];
        for (auto &bank : tag)
            for (int &w : bank)
                w = -1;
        struct pending_bfly {
            uint32_t j;
            int step;
        };
        std::deque<pending_bfly> queue;
        std::vector<std::set<int>> written(size_t(steps) + 1);
        int step = 0, reads_checked = 0;
        bool stepping = false;
        for (size_t c = 0; c < trace.size(); c++) {
            const snapshot &s = trace[c];
            if (s[vs_last_done] && s[vs_run_done_d]) continue; // between runs
            uint32_t ae = s[vs_bank_addr_even], ao = s[vs_bank_addr_odd];
            ASSERT_LT(ae, half);
            ASSERT_LT(ao, half);
            // The wait at the start writes what the pipeline held from
            // before the run; the first step writes every word again.
            stepping |= s[vs_in_wait] == 0;
            if (s[vs_pm_write] && stepping) {
                ASSERT_FALSE(queue.empty()) << "a write with no butterfly read, clock " << c;
                pending_bfly p = queue.front();
                queue.pop_front();
                uint32_t s0 = (2 * p.j) % n, s1 = (2 * p.j + 1) % n;
                bool s0_even = parity(s0) == 0;
                tag[0][ae] = int(s0_even ? s0 : s1);
                tag[1][ao] = int(s0_even ? s1 : s0);
                EXPECT_TRUE(written[size_t(p.step)].insert(int(ae)).second)
                    << "even word " << ae << " twice in step " << p.step;
                EXPECT_TRUE(written[size_t(p.step)].insert(100 + int(ao)).second)
                    << "odd word " << ao << " twice in step " << p.step;
            }
            if (s[vs_no_event]) {
                uint32_t j = s[vs_bfly];
                queue.push_back({j, step});
                if (s[vs_pm_read] && step > 0 && step < steps) {
                    bool j_even = parity(j) == 0;
                    int even_pred = int(j_even ? j : j + half), odd_pred = int(j_even ? j + half : j);
                    ASSERT_EQ(tag[0][ae], even_pred) << "step " << step << " butterfly " << j;
                    ASSERT_EQ(tag[1][ao], odd_pred) << "step " << step << " butterfly " << j;
                    reads_checked++;
                }
            }
            step += int(s[vs_step_done]);
        }
        EXPECT_EQ(step, steps);
        EXPECT_EQ(reads_checked, (steps - 1) * int(half));
        for (int t = 0; t < steps; t++)
            EXPECT_EQ(written[size_t(t)].size(), size_t(n)) << "states written in step " << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Setups, ViacTrellis, testing::Values(bench_setup::model, bench_setup::device),
                         setup_name);

} // namespace
