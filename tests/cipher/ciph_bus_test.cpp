// The cipher coprocessor's bus side: on the pin-level bench (the model
// alone and a real dogwood-g) the phase switch, reads of the eight
// registers, the write strobes, the vector and the request pin; on single
// evaluators the latches that only some slots evaluate, the encadr
// readback, the deferred monitor copy, the read multiplexer and the next
// register-file address.
//
// The registers of the clocked logic (ciph_reg_addr, ciph_irq, ...) are set
// by the tests: no evaluator of the bus side writes them.
#include <gtest/gtest.h>

#include <vector>

#include "ciph_bench_fixture.h"
#include "ciph_instance_fixture.h"

namespace {

// ------------------------------------------------------------------ bench

struct edge_seen {
    core_edge edge;
    uint32_t phase, clk0, clk1;
};

void note_edge(void *ctx, core_edge e) {
    auto *t = static_cast<std::pair<std::vector<edge_seen> *, uint32_t *> *>(ctx);
    const uint32_t *B = t->second;
    t->first->push_back({e, 0, B[cb_clk0] & 1, B[cb_clk1] & 1});
}

// After every falling edge the bus phase is the model's own: 1 after t0
// falling, 0 after t1 falling; the access clocks never run together.
TEST_P(CiphBench, PhaseSwitchesAtEachFallingEdge) {
    std::vector<edge_seen> seen;
    std::pair<std::vector<edge_seen> *, uint32_t *> ctx{&seen, B()};
    bench_.probe = note_edge;
    bench_.probe_ctx = &ctx;
    for (int i = 0; i < 12; i++) {
        bench_plan p;
        p.t0_hold = i == 9;
        p.t1_hold = i == 10;
        bench_cycle(bench_, p);
    }
    ASSERT_EQ(seen.size(), 48u);
    for (size_t i = 0; i < seen.size(); i++) {
        SCOPED_TRACE(testing::Message() << "edge " << i);
        EXPECT_FALSE(seen[i].clk0 && seen[i].clk1);
    }
    // the phases, read edge by edge
    seen.clear();
    bench_.probe = [](void *ctx, core_edge e) {
        auto *t = static_cast<std::pair<std::vector<edge_seen> *, uint32_t *> *>(ctx);
        t->first->push_back({e, t->second[26], 0, 0});
    };
    ctx.second = bus();
    idle(3);
    for (const edge_seen &s : seen) {
        uint32_t want = s.edge == edge_t0_fall || s.edge == edge_t1_rise ? 1 : 0;
        EXPECT_EQ(s.phase, want) << "edge kind " << int(s.edge);
    }
}

// Reads in phase 1 of the cycle after the address: each register's bits.
TEST_P(CiphBench, ReadsDriveTheDataBus) {
    idle(10);
    B()[cb_reg_addr] = 0x85; // address 5: bit 7 is no part of it
    B()[cb_read_ahead] = 1;
    D()[0] = D()[1] = D()[2] = D()[3] = 0xffff;
    D()[4] = 0xff;
    D()[5] = 0xfff7;
    D()[6] = 0xa1234;
    struct read_case {
        uint32_t offset, want;
    };
    const read_case cases[] = {{0, 0},      {1, 0}, {2, 0},      {3, 0},
                               {7, 0x8005}, {4, 1}, {5, 0x0007}, {6, 0x1234}};
    for (const read_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset);
        bus()[5] = 0x5a5a;
        EXPECT_EQ(read(c.offset), c.want);
    }
}

// The read inhibit keeps the model off the bus; a phase-0 hold in the
// data cycle latches no read select, so the read gives 0.
TEST_P(CiphBench, InhibitAndPhase0HoldOfARead) {
    idle(10);
    D()[4] = 1;
    struct hold_case {
        const char *name;
        uint32_t rd_inhibit, t0_hold, want;
    };
    const hold_case cases[] = {
        {"plain", 0, 0, 1}, {"inhibited", 1, 0, 0x5a5a}, {"held in phase 0", 0, 1, 0}};
    for (const hold_case &c : cases) {
        SCOPED_TRACE(c.name);
        bench_plan addr;
        addr.read_addr = ciph_base_g + 4;
        bench_cycle(bench_, addr);
        bus()[5] = 0x5a5a;
        bench_plan data;
        data.rd_inhibit = c.rd_inhibit;
        data.t0_hold = c.t0_hold;
        bench_cycle(bench_, data);
        EXPECT_EQ(bench_.read_data, c.want);
        bench_.read_pending = false;
        idle(2);
    }
}

struct strobe_seen {
    uint32_t *B;
    uint32_t wsr = 0, dtr = 0, adr = 0, en = 0;
    uint32_t wdata = 0, addr_d = 0, read_ahead_d = 0, dtr_d = 0;
};

void note_strobes(void *ctx, core_edge) {
    auto *s = static_cast<strobe_seen *>(ctx);
    const uint32_t *B = s->B;
    s->wsr |= B[cb_wr_encwsr] & 1;
    s->en |= B[cb_wr_encen] & 1;
    if (B[cb_wr_encdtr] & 1) {
        s->dtr = 1;
        s->dtr_d = B[cb_dtr_d] & 0xffff;
    }
    if (B[cb_wr_encadr] & 1) {
        s->adr = 1;
        s->wdata = B[cb_wdata] & 0xffff;
        s->addr_d = B[cb_addr_d] & 0x7f;
        s->read_ahead_d = B[cb_read_ahead_d] & 1;
    }
}

// A write reaches the strobe of its offset alone, with its data; offsets
// 0 to 3 have none.
TEST_P(CiphBench, WritesReachTheirStrobe) {
    idle(10);
    struct write_case {
        uint32_t offset;
        uint32_t wsr, dtr, adr, en;
    };
    const write_case cases[] = {
        {0, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, {4, 0, 0, 0, 1},
        {5, 1, 0, 0, 0}, {6, 0, 1, 0, 0}, {7, 0, 0, 1, 0},
    };
    for (const write_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset);
        strobe_seen seen{.B = B()};
        bench_.probe = note_strobes;
        bench_.probe_ctx = &seen;
        write(c.offset, 0x8005);
        idle(2);
        bench_.probe = nullptr;
        EXPECT_EQ(seen.wsr, c.wsr);
        EXPECT_EQ(seen.dtr, c.dtr);
        EXPECT_EQ(seen.adr, c.adr);
        EXPECT_EQ(seen.en, c.en);
        if (c.dtr) {
            EXPECT_EQ(seen.dtr_d, 0x8005u);
        }
        if (c.adr) {
            EXPECT_EQ(seen.wdata, 0x8005u);
            EXPECT_EQ(seen.addr_d, 5u);
            EXPECT_EQ(seen.read_ahead_d, 1u);
        }
    }
}

// The request pin follows ciph_irq to the request line; the vector goes
// out in a vector cycle that acknowledges the line, and only then.
TEST_P(CiphBench, RequestLineAndVector) {
    idle(10);
    B()[cb_irq] = 1;
    idle(1);
    EXPECT_EQ(bus()[18] & 0x80, 0u) << "line 7 requested";
    B()[cb_irq] = 0;
    idle(1);
    EXPECT_EQ(bus()[18] & 0x80, 0x80u);

    bus()[22] = 0x11;
    bench_plan p;
    p.vec_cycle = 1;
    p.ack = 1u << 3; // another line won
    bench_cycle(bench_, p);
    EXPECT_EQ(bench_.vector, 0x11u);
    p.ack = 1u << 7;
    bench_cycle(bench_, p);
    EXPECT_EQ(bench_.vector, 0x27u) << "vector $4E";
}

INSTANTIATE_TEST_SUITE_P(Setups, CiphBench, testing::Values(ciph_setup::model, ciph_setup::device),
                         ciph_setup_name);

// ------------------------------------------------------------------ evaluators

using eval_fn = void (*)(uint32_t *, uint32_t *, uint32_t *, uint32_t *);

struct eval_row {
    const char *name;
    eval_fn fn;
    bool full;    // the whole bus side, with the phase switch (slots 0, 23)
    bool capture; // takes write data
};

// clang-format off
const eval_row evaluators[] = {
    {.name = "00a", .fn = ciph_eval_00a, .full = true,  .capture = true},
    {.name = "23a", .fn = ciph_eval_23a, .full = true,  .capture = true},
    {.name = "01",  .fn = ciph_eval_01,  .full = false, .capture = false},
    {.name = "24",  .fn = ciph_eval_24,  .full = false, .capture = false},
    {.name = "25",  .fn = ciph_eval_25,  .full = false, .capture = true},
    {.name = "26",  .fn = ciph_eval_26,  .full = false, .capture = false},
    {.name = "48",  .fn = ciph_eval_48,  .full = false, .capture = true},
    {.name = "49",  .fn = ciph_eval_49,  .full = false, .capture = false},
};
// clang-format on

void run(const eval_row &e, ciph_instance &m) {
    e.fn(m.A(), m.B(), m.C(), m.D());
}

// The bus in phase `phase`, ciph_phase agreeing, no hold, nothing selected.
ciph_instance in_phase(uint32_t phase) {
    ciph_instance m;
    m.c[cc_phase] = phase;
    m.b[cb_phase] = phase;
    m.c[cc_select_n] = 1;
    return m;
}

// Write data is captured in phase 0 by the evaluators of slots 0, 23, 25
// and 48 alone; in phase 1 the model's own drive is never taken.
TEST(CiphEvaluators, WriteDataCapture) {
    for (const eval_row &e : evaluators) {
        SCOPED_TRACE(e.name);
        ciph_instance m = in_phase(0);
        m.b[cb_wsel_s1] = 1;
        m.c[cc_data] = 0x1234;
        run(e, m);
        EXPECT_EQ(m.b[cb_wdata], e.capture ? 0x1234u : 0u);

        m = in_phase(1);
        m.b[cb_wsel_s1] = 1;
        m.b[cb_rsel_act] = 1; // a read under way: the model drives
        m.b[cb_rsel_n_s] = 0;
        m.c[cc_select_n] = 0;
        m.b[cb_raddr] = 4;
        m.d[4] = 1;
        m.b[cb_wdata] = 0x7777;
        m.c[cc_data] = 0x1234;
        run(e, m);
        EXPECT_NE(m.c[cc_data], 0x1234u) << "the model drove the bus";
        EXPECT_EQ(m.b[cb_wdata], 0x7777u);
    }
}

// Every evaluation rewrites encadr's readback: address bits 0-6, read-ahead
// in bit 15.
TEST(CiphEvaluators, EncadrReadbackAtEveryEvaluation) {
    for (const eval_row &e : evaluators) {
        SCOPED_TRACE(e.name);
        ciph_instance m = in_phase(1);
        m.d[7] = 0xdead1234;
        m.b[cb_reg_addr] = 0xff85;
        m.b[cb_read_ahead] = 1;
        m.a[ca_encadr_image] = 0xabcd0000;
        run(e, m);
        EXPECT_EQ(m.d[7], 0x8005u);
        EXPECT_EQ(m.a[ca_encadr_image], 0xabcd8005u);
    }
}

// The vector goes out only with the strobe and the acknowledge select; the
// request pin changes only while the phase-0 bus clock runs.
TEST(CiphEvaluators, VectorAndRequestPin) {
    for (const eval_row &e : evaluators) {
        SCOPED_TRACE(e.name);
        for (uint32_t strobe : {0u, 1u})
            for (uint32_t select : {0u, 1u}) {
                ciph_instance m = in_phase(1);
                m.c[cc_vec_strobe] = strobe;
                m.c[cc_ack_select] = select;
                m.c[cc_vector_number] = 0x127;
                m.c[cc_vector] = 0x55;
                run(e, m);
                EXPECT_EQ(m.c[cc_vector], strobe && select ? 0x27u : 0x55u)
                    << "strobe " << strobe << " select " << select;
            }
        if (e.full) continue; // they switch the phase on the way
        for (uint32_t phase : {0u, 1u}) {
            ciph_instance m = in_phase(phase);
            m.b[cb_irq] = 1;
            m.c[cc_request] = 1;
            run(e, m);
            EXPECT_EQ(m.c[cc_request], phase ? 1u : 0u) << "phase " << phase;
        }
    }
}

// A read held in phase 1 after its select was registered selects nothing.
TEST(CiphEvaluators, RegisteredReadSelectForcedOffByPhase1Hold) {
    struct force_case {
        uint32_t rsel_q, hold, rsel;
    };
    const force_case cases[] = {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    for (const eval_row &e : evaluators) {
        if (e.full) continue;
        for (const force_case &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << e.name << " rsel_q " << c.rsel_q << " hold " << c.hold);
            ciph_instance m = in_phase(1);
            m.c[cc_select_n] = 0;
            m.b[cb_rsel_n] = 0;
            m.b[cb_rsel_q] = c.rsel_q;
            m.c[cc_dis1] = c.hold;
            run(e, m);
            EXPECT_EQ(m.b[cb_rsel], c.rsel);
        }
    }
}

// The read-side evaluators serve a due monitor copy, once.
TEST(CiphEvaluators, DeferredMonitorCopy) {
    for (const eval_row &e : evaluators) {
        SCOPED_TRACE(e.name);
        bool copies = !e.full && !e.capture;
        ciph_instance m = in_phase(1);
        m.d = {0x10, 0x11, 0x12, 0x13, 1, 0xfffa, 0x1666, 0, 1};
        m.c[cc_data] = 0x4321;
        m.c[cc_c27] = 1;
        m.c[cc_vector] = 0xa7;
        m.a[ca_monitor_due] = 1;
        run(e, m);
        if (!copies) {
            EXPECT_EQ(m.a[ca_monitor_due], 1u);
            EXPECT_EQ(m.b[3], 0u);
            continue;
        }
        EXPECT_EQ(m.a[ca_monitor_due], 0u);
        const uint32_t want[13] = {0x13,   0x12,
                                   0x11,   0x10,
                                   1,      m.d[7] & 0xffff,
                                   0x1666, 0xa,
                                   1,      m.c[cc_data] & 0xffff,
                                   1,      m.c[cc_request] & 1,
                                   0x27};
        for (int i = 0; i < 13; i++)
            EXPECT_EQ(m.b[3 + i], want[i]) << "B[" << 3 + i << "]";
        m.d[0] = 0x99;
        run(e, m);
        EXPECT_EQ(m.b[6], 0x10u) << "no second copy";
    }
}

// Through the schedule: the flag that slot 0 sets on the rising access
// clock is served at slot 1, from the sources as they are then.
TEST(CiphEvaluators, MonitorCopyOneUnitAfterTheFlag) {
    ciph_instance m;
    m.reset();
    m.advance(2);
    m.b[ciph_b_time] = 49;
    m.b[cb_phase] = 1; // slot 0 switches to phase 1: clk1 rises
    m.advance(50);
    EXPECT_EQ(m.a[ca_monitor_due], 1u);
    m.d[4] = 1;
    m.advance(51);
    EXPECT_EQ(m.a[ca_monitor_due], 0u);
    EXPECT_EQ(m.b[7], 1u);
    m.d[4] = 0;
    m.advance(73);
    EXPECT_EQ(m.b[7], 1u) << "no copy without the flag";
}

// The multiplexer selects a word only for 0x180 + index; otherwise it keeps
// the last one (bits 0-15).
TEST(CiphEvaluators, ReadMultiplexer) {
    struct mux_case {
        uint32_t sel_hi, rd, addr;
        int word; // of block B, or -1: the last word stays
    };
    const mux_case cases[] = {
        {1, 1, 0, 110},  {1, 1, 1, 147},  {1, 1, 2, 115},  {1, 1, 4, 121},  {1, 1, 12, 117},
        {1, 1, 15, 120}, {1, 1, 16, 129}, {1, 1, 18, 137}, {1, 1, 26, 131}, {1, 1, 31, 136},
        {1, 1, 32, -1},  {1, 1, 127, -1}, {0, 1, 3, -1},   {1, 0, 3, -1},
    };
    for (eval_fn comb : {ciph_eval_comb_a, ciph_eval_comb_b})
        for (const mux_case &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "address " << c.addr << " sel " << c.sel_hi << " rd " << c.rd);
            ciph_instance m;
            for (int i = 0; i < ciph_b_words; i++)
                if (i != cb_mux_out) m.b[i] = 0xabc10000u + 0x1000u + uint32_t(i);
            uint32_t want = c.word < 0 ? 0x5555u : 0x1000u + uint32_t(c.word);
            m.b[cb_rf_sel_hi] = c.sel_hi;
            m.b[cb_rf_rd] = c.rd;
            m.b[cb_reg_addr] = c.addr;
            m.b[cb_mux_out] = 0xffff5555;
            m.a[ca_mux_address] = 0xfffffe00;
            comb(m.A(), m.B(), m.C(), m.D());
            EXPECT_EQ(m.b[cb_mux_out], want);
            EXPECT_EQ(m.a[ca_mux_address], 0xfffffe00u | c.sel_hi << 8 | c.rd << 7 | c.addr);
        }
}

// The next address counts up at the end of an access, from 127 to 0, and
// never from the control and status words.
TEST(CiphEvaluators, NextRegisterFileAddress) {
    struct addr_case {
        uint32_t state, wait, addr, next, d;
    };
    const addr_case cases[] = {
        {1, 0, 5, 6, 6}, {2, 0, 127, 128, 0}, {1, 0, 0, 0, 0}, {3, 0, 1, 1, 1},
        {1, 0, 2, 3, 3}, {1, 3, 5, 5, 5},     {0, 0, 5, 5, 5},
    };
    for (eval_fn fn : {ciph_eval_00a, ciph_eval_23a})
        for (const addr_case &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "state " << c.state << " wait " << c.wait << " address " << c.addr);
            ciph_instance m = in_phase(1);
            m.b[cb_bus_state] = c.state;
            m.b[cb_wait_count] = c.wait;
            m.b[cb_reg_addr] = c.addr;
            m.b[cb_addr_d] = 0xffffff80;
            fn(m.A(), m.B(), m.C(), m.D());
            EXPECT_EQ(m.b[cb_addr_next], c.next);
            EXPECT_EQ(m.b[cb_addr_d], 0xffffff80u | c.d);
        }
}

// The previous values of the slot-0 and slot-23 evaluators, each into its
// own words.  Slot 0 stores them before it switches the bus phase, so the
// clocked logic sees the switch as clock edges; slot 23 takes ciph_phase
// first and sees none.
TEST(CiphEvaluators, PreviousValuesAroundThePhaseSwitch) {
    struct prev_case {
        const char *name;
        eval_fn fn;
        int clk1, clk0, pin, gclk, rst, other;
        uint32_t was_phase; // the phase the previous values see
    };
    const prev_case cases[] = {
        {"00a", ciph_eval_00a, 339, 340, 351, 352, 377, 341, 0},
        {"23a", ciph_eval_23a, 341, 342, 353, 354, 379, 339, 1},
    };
    for (const prev_case &c : cases) {
        SCOPED_TRACE(c.name);
        ciph_instance m = in_phase(0);
        m.b[cb_phase] = 1;
        m.c[cc_reset] = 1;
        m.d[4] = 1;
        for (int w = 339; w <= 388; w++)
            m.a[w] = 7;
        c.fn(m.A(), m.B(), m.C(), m.D());
        EXPECT_EQ(m.a[c.clk1], c.was_phase);
        EXPECT_EQ(m.a[c.clk0], c.was_phase ^ 1);
        EXPECT_EQ(m.a[c.gclk], c.was_phase ^ 1);
        EXPECT_EQ(m.a[c.pin], 1u);
        EXPECT_EQ(m.a[c.rst], 1u);
        EXPECT_EQ(m.a[c.other], 7u);
        // after the second pass the clocks follow the new phase
        EXPECT_EQ(m.c[cc_phase], 1u);
        EXPECT_EQ(m.b[cb_clk1], 1u);
        EXPECT_EQ(m.b[cb_clk0], 0u);
        EXPECT_EQ(m.b[cb_gclk] & 1, 0u);
    }
}

} // namespace
