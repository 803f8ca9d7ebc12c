// The Viterbi accelerator model's lazy evaluation of its combinational
// units: a unit's outputs depend on no word outside the words its table
// row says it reads (else a change there would not mark it), and whole
// decoder runs under random register traffic leave exactly what full
// evaluation leaves, edge by edge.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/headless.h"
#include "verilog/viac_units.h"
#include "viac_decode_ref.h"
#include "viac_dma_job.h"

namespace {

// A gate of a latch stage: a word that opens it at a value (the enables
// and the phase), left out of its reader row.
struct gate {
    int word;
    uint32_t open;
};

struct unit_row {
    const char *name;
    viac_unit unit;
    void (*eval)(const viac_m &);
    int gate_count = 0;
    gate gates[2] = {};
};

constexpr gate t1_en = {vs_t1_en, 1}, t1_phase = {vs_clk_phase, 1};
constexpr gate t0_en = {vs_t0_en, 1}, t0_phase = {vs_clk_phase, 0};

// A flip-flop group sampled at a running t0 edge and committed.
template <void (*sample)(const viac_m &, const viac_t0_next &, viac_ff_queue &)>
void sampled(const viac_m &m) {
    viac_t0_next n{};
    n.en_edge = true;
    viac_ff_queue q;
    sample(m, n, q);
    ff_commit(m, q);
}

const unit_row units[] = {
    {"trellis", vu_trellis, trellis_comb},
    {"fifo", vu_fifo, fifo_comb},
    {"sequencer", vu_seq, seq_comb},
    {"sequencer events", vu_seq_events, seq_events_comb},
    {"sequencer strobes", vu_seq_strobes, seq_strobes_comb},
    {"acs", vu_acs, acs_comb},
    {"reliability", vu_rel, rel_comb},
    {"output", vu_out, out_comb},
    {"dsp access", vu_dsp, dsp_comb},
    {"dma input", vu_dmain, dmain_comb},
    {"clock enables", vu_enables, ctl_enables_comb},
    {"command decode", vu_cmd, ctl_decode_comb},
    {"write strobes", vu_wstrobe, bus_write_strobes_comb},
    {"read strobes", vu_rstrobe, bus_read_strobes_comb},
    {"trellis t1 latches", vu_trellis_t1, trellis_t1_latch_stage, 1, {t1_en}},
    {"fifo t1 latches", vu_fifo_t1, fifo_t1_latch_stage, 1, {t1_en}},
    {"memory t1 latches", vu_mem_t1, mem_t1_latch_stage, 1, {t1_en}},
    {"acs t1 latches", vu_acs_t1, acs_t1_stage, 2, {t1_en, t1_phase}},
    {"reliability t1 latches", vu_rel_t1, rel_t1_stage, 2, {t1_en, t1_phase}},
    {"output t1 latches", vu_out_t1, out_t1_latch_stage, 2, {t1_en, t1_phase}},
    {"dsp access t1 latches", vu_dsp_t1, dsp_t1_latch_stage, 2, {t1_en, t1_phase}},
    {"dma input t1 latches", vu_dmain_t1, dmain_t1_latch_stage, 1, {t1_en}},
    {"status", vu_status, bus_status_stage, 1, {t1_en}},
    {"output t0 latches", vu_out_t0, out_t0_latch_stage, 2, {t0_en, t0_phase}},
    {"dma input t0 latches", vu_dmain_t0, dmain_t0_latch_stage, 2, {t0_en, t0_phase}},
    {"t0 pulses", vu_pulses, bus_t0_pulses_stage, 2, {t0_en, t0_phase}},
    {"stop latch", vu_stopped, ctl_stopped_stage},
    {"fifo t0 write", vu_fifo_t0, fifo_t0_write, 2, {t0_en, t0_phase}},
    {"sequencer flip-flops", vu_seq_ff, sampled<seq_t0_sample_slow>},
    {"output flip-flops", vu_out_ff, sampled<out_t0_sample>},
    {"dsp access flip-flops", vu_dsp_ff, sampled<dsp_t0_sample>},
    {"dma input flip-flops", vu_dmain_ff, sampled<dmain_t0_sample>},
};

// The latch stages, skipped like the units but with the marks of their
// own writes dropped.
bool is_stage(viac_unit u) {
    return (u >= vu_trellis_t1 && u <= vu_pulses) || u == vu_stopped || u == vu_fifo_t0;
}

bool is_gate(const unit_row &u, int word) {
    for (int g = 0; g < u.gate_count; g++)
        if (u.gates[g].word == word) return true;
    return false;
}

// A unit evaluated on blocks B and D: what it leaves in them.
struct blocks {
    std::vector<uint32_t> A = std::vector<uint32_t>(viac_a_words, 0);
    std::vector<uint32_t> B = std::vector<uint32_t>(viac_b_words, 0);
    std::vector<uint32_t> C = std::vector<uint32_t>(viac_c_words, 0);
    std::vector<uint32_t> D = std::vector<uint32_t>(viac_d_words, 0);
    // Random words in B and D: whole words, or 0/1 words with `bits`.
    void fill(std::mt19937 &rng, bool bits) {
        for (uint32_t &w : B)
            w = bits ? rng() & 1 : rng();
        for (uint32_t &w : D)
            w = bits ? rng() & 1 : rng();
    }
    void eval(const unit_row &u) {
        A[va_quiet_cur] = va_quiet_edges;
        A[va_quiet_edges + 25] = 0; // an empty record to note the writes in
        u.eval({A.data(), B.data(), C.data(), D.data()});
    }
};

// Each word a unit does not declare is changed in random states (whole
// random words, and 0/1 words, which reach the narrow conditions): the
// unit must leave every other word as before.
TEST(ViacLazy, UnitsDependOnlyOnTheWordsTheyDeclare) {
    std::mt19937 rng(70);
    for (const unit_row &u : units) {
        SCOPED_TRACE(u.name);
        for (int trial = 0; trial < 24; trial++) {
            blocks base;
            const bool bits = trial % 2;
            base.fill(rng, bits);
            // a latch stage with its gates open
            for (int g = 0; g < u.gate_count; g++)
                base.B[size_t(u.gates[g].word)] = u.gates[g].open;
            for (int w = 0; w < viac_b_words + viac_d_words; w++) {
                const bool in_b = w < viac_b_words;
                const int i = in_b ? w : w - viac_b_words;
                if ((in_b ? viac_readers.b[i] : viac_readers.d[i]) & u.unit) continue;
                if (in_b && is_gate(u, i)) continue;
                blocks a = base, b = base;
                (in_b ? b.B : b.D)[size_t(i)] ^= bits ? 1 : rng() | 1;
                a.eval(u);
                b.eval(u);
                (in_b ? b.B : b.D)[size_t(i)] = (in_b ? a.B : a.D)[size_t(i)];
                for (int k = 0; k < viac_b_words; k++)
                    ASSERT_EQ(a.B[size_t(k)], b.B[size_t(k)])
                        << (in_b ? "B" : "D") << i << " is read but not declared: B" << k;
                for (int k = 0; k < viac_d_words; k++)
                    ASSERT_EQ(a.D[size_t(k)], b.D[size_t(k)])
                        << (in_b ? "B" : "D") << i << " is read but not declared: D" << k;
            }
        }
    }
}

// A latch stage may be skipped only if every word it writes is in its row
// (a write there by another evaluator must make it run again) and a second
// run right after the first writes nothing.
TEST(ViacLazy, LatchStagesDeclareTheirWritesAndSettleInOneRun) {
    std::mt19937 rng(71);
    for (const unit_row &u : units) {
        if (!is_stage(u.unit)) continue;
        SCOPED_TRACE(u.name);
        for (int trial = 0; trial < 400; trial++) {
            blocks once;
            once.fill(rng, trial % 2);
            const blocks before = once;
            once.eval(u);
            for (int k = 0; k < viac_b_words; k++)
                ASSERT_TRUE(once.B[size_t(k)] == before.B[size_t(k)] || (viac_readers.b[k] & u.unit))
                    << "writes B" << k << " undeclared";
            for (int k = 0; k < viac_d_words; k++)
                ASSERT_TRUE(once.D[size_t(k)] == before.D[size_t(k)] || (viac_readers.d[k] & u.unit))
                    << "writes D" << k << " undeclared";
            blocks twice = once;
            twice.eval(u);
            ASSERT_EQ(twice.B, once.B) << "trial " << trial;
            ASSERT_EQ(twice.D, once.D) << "trial " << trial;
        }
    }
}

// A unit that reads its own outputs has the marks of its own writes
// dropped after a run (comb_unit_settling): a second run right after the
// first must write nothing.
TEST(ViacLazy, UnitsReadingTheirOwnOutputsSettleInOneRun) {
    const unit_row settling[] = {{"fifo", vu_fifo, fifo_comb}};
    std::mt19937 rng(73);
    for (const unit_row &u : settling) {
        SCOPED_TRACE(u.name);
        for (int trial = 0; trial < 400; trial++) {
            blocks once;
            once.fill(rng, trial % 2);
            // the select words one-hot, several bits or none
            if (trial % 4 < 2) {
                once.B[vs_bm_rsel_a] = trial % 8 < 4 ? 0 : 1u << (rng() % 4);
                once.B[vs_bm_rsel_b] = trial % 8 < 4 ? 0 : 1u << (rng() % 4);
            }
            once.eval(u);
            blocks twice = once;
            twice.eval(u);
            ASSERT_EQ(twice.B, once.B) << "trial " << trial;
            ASSERT_EQ(twice.D, once.D) << "trial " << trial;
        }
    }
}

// A gate only decides whether a stage's assignments happen: with any gate
// closed, every word the stage changes takes the value it takes with all
// gates open, so a stage that ran open has nothing left to do while its
// row's words stay as they are.
TEST(ViacLazy, AClosedGateAssignsNothingAnOpenOneWouldNot) {
    std::mt19937 rng(72);
    for (const unit_row &u : units) {
        if (!u.gate_count) continue;
        SCOPED_TRACE(u.name);
        for (int trial = 0; trial < 400; trial++) {
            blocks base;
            base.fill(rng, trial % 2);
            blocks open = base;
            for (int g = 0; g < u.gate_count; g++)
                open.B[size_t(u.gates[g].word)] = u.gates[g].open;
            const blocks before_open = open;
            open.eval(u);
            for (int closed = 1; closed < 1 << u.gate_count; closed++) {
                blocks shut = before_open;
                for (int g = 0; g < u.gate_count; g++)
                    if (closed >> g & 1) shut.B[size_t(u.gates[g].word)] = u.gates[g].open ^ 1;
                const blocks before = shut;
                shut.eval(u);
                for (int k = 0; k < viac_b_words; k++)
                    ASSERT_TRUE(shut.B[size_t(k)] == before.B[size_t(k)] ||
                                shut.B[size_t(k)] == open.B[size_t(k)])
                        << "closed gates " << closed << ": B" << k;
                for (int k = 0; k < viac_d_words; k++)
                    ASSERT_TRUE(shut.D[size_t(k)] == before.D[size_t(k)] ||
                                shut.D[size_t(k)] == open.D[size_t(k)])
                        << "closed gates " << closed << ": D" << k;
                for (int k = 0; k < viac_c_words; k++)
                    ASSERT_TRUE(shut.C[size_t(k)] == before.C[size_t(k)] ||
                                shut.C[size_t(k)] == open.C[size_t(k)])
                        << "closed gates " << closed << ": C" << k;
            }
        }
    }
}

// Two dogwood-g devices run the same script, one with the shortcuts (lazy
// evaluation and quiet replay) and one with full evaluation; the script is
// decoder runs with both DMA channels, and random register reads and writes
// (commands, window error detection, metric and reliability read-back,
// mode and count changes) and held half cycles between them.
TEST(ViacLazy, DecodeUnderRandomTrafficMatchesFullEvaluation) {
    headless_install(false);
    dev_delete_all();
    struct side {
        viac_dma_job job;
        bool lazy;
    } sides[2];
    sides[0].lazy = true;
    sides[1].lazy = false;
    for (int d = 0; d < 2; d++) {
        ASSERT_EQ(dev_create(d, "dogwood-g"), 1);
        ASSERT_EQ(viac_job_open(sides[d].job, d), 1);
    }
    const viac_code codes[] = {
        {"K=5 23/33", 5, 2, {0b11001, 0b11011, 0}},
        {"K=7 133/165/171", 7, 3, {0b1101101, 0b1010111, 0b1001111}},
    };
    std::mt19937 rng(2026);
    // the address bus wandering while no access selects anything (the
    // core's other cycles), from its own stream
    std::mt19937 wander(7);
    std::uniform_int_distribution<int> soft(-4000, 4000);
    for (int run = 0; run < 6; run++) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        const viac_code &c = codes[run % 2];
        const int steps = c.k == 5 ? 30 : 8;
        std::vector<std::array<int, 3>> ys(static_cast<size_t>(steps));
        for (auto &y : ys)
            y = {soft(rng), soft(rng), c.rate == 3 ? soft(rng) : 0};
        std::vector<bench_plan> plan;
        {
            // the first run begins with the job's power-on and command 3
            viac_dma_job scratch = sides[0].job;
            if (run > 0) scratch.script.clear();
            if (run % 3 == 2) viac_job_write(scratch, 4, 5u << 12); // window error detection on
            viac_job_block(scratch, {c.k, c.rate, ref_vptr(c)}, steps, 0x0800, 0x0400,
                           viac_job_inputs(c.rate, ys), run % 2 == 1);
            plan.assign(scratch.script.begin(), scratch.script.end());
        }
        for (int d = 0; d < 2; d++) {
            dev_make_current(d);
            const std::vector<uint32_t> in = viac_job_inputs(c.rate, ys);
            for (size_t i = 0; i < in.size(); i++) {
                uint32_t v = in[i];
                dev_mem_write(d, space_y, 0x0800 + uint32_t(i), &v);
            }
        }
        const int cycles = c.k == 5 ? 900 : 1600;
        bool stale_done = false;
        for (int n = 0; n < cycles; n++) {
            bench_plan p = n < int(plan.size()) ? plan[size_t(n)] : bench_plan{};
            if (n >= int(plan.size()) && rng() % 24 == 0) {
                const uint32_t off = rng() % 16;
                if (rng() % 3 == 0) {
                    p.write_addr = 0xff90 + off;
                    // commands stay decoder-friendly most of the time
                    p.write_data = off == 4 ? (rng() % 9) << 12 : rng() & 0xffff;
                } else {
                    p.read_addr = 0xff90 + off;
                }
            }
            if (rng() % 40 == 0) p.t0_hold = 1;
            if (rng() % 40 == 0) p.t1_hold = 1;
            if (wander() % 6 == 0) {
                const uint32_t addr = 0xff80 + wander() % 0x80;
                for (side &sd : sides)
                    sd.job.bench.bus[0] = addr;
            }
            dev_make_current(0);
            uint32_t *s = cur_dev_state->reg_blocks[sides[0].job.group];
            if (n >= int(plan.size()) + 40 + 7 * run && !stale_done &&
                !viac_quiet_steady(s + viac_state_a, s + viac_state_b)) {
                // A state whose lazy words another build left (another
                // key, no unit marked) with outputs of units that build
                // did not have out of date, in a cycle that is not
                // replayed: the next edge evaluates every unit.
                stale_done = true;
                s[viac_state_a + va_comb_key] = viac_comb_key - 1;
                s[viac_state_a + va_comb_dirty] = 0;
                s[viac_state_b + vs_in_wait_rise] ^= 1;
                s[viac_state_b + vs_eq_resume] ^= 1;
            }
            for (int d = 0; d < 2; d++) {
                dev_make_current(d);
                viac_quiet_enabled = sides[d].lazy;
                bench_cycle(sides[d].job.bench, p);
                cur_dev_state->cycle_count++;
            }
            viac_quiet_enabled = true;
            ASSERT_TRUE(n < cycles - 1 || stale_done);
            dev_make_current(0);
            const uint32_t *a = cur_dev_state->reg_blocks[sides[0].job.group];
            dev_make_current(1);
            const uint32_t *b = cur_dev_state->reg_blocks[sides[1].job.group];
            for (int w = 0; w < viac_state_a; w++)
                ASSERT_EQ(a[w], b[w]) << "cycle " << n << " word " << w;
        }
    }
    dev_delete_all();
}

} // namespace
