// The Viterbi accelerator's bus interface, clocks and commands as the DSP
// sees them through its pins: register writes and reads with their forms,
// the power-on window, the command timeline, held bus cycles, the
// interrupt with its vector, and the counter, each through the bench on
// the model alone and on a real device.
#include "viac_bench_fixture.h"

namespace {

TEST_P(ViacBench, WritesAndReadsInTheRegisterForms) {
    power_up(false);
    struct reg_case {
        uint32_t offset, written, bus_reads;
        int word;
        uint32_t stored;
    };
    const reg_case cases[] = {
        {2, 0x1234, 0x1234, 2, 0x6dcb},  // vptr: complement, 15 bits
        {5, 0xffff, 0x07f3, 5, 0x0000},  // vmr: only its mode bits read back
        {6, 0x07ff, 0x07ff, 6, 0x0000},  // vtcr
        {6, 0xf805, 0x0005, 6, 0x07fa},
        {0, 0xbeef, 0xbeef, 0, 0xbeef},  // vidr
        {1, 0x4321, 0x0000, 1, 0x4321},  // vbmr: write only
        {8, 0xffc1, 0x0001, 8, 0x003e},  // vwadrr: 16 bits stored, 6 read
        {9, 0x1234, 0x1234, 9, 0x3b72ff},
        {10, 0xfc00, 0xfc00, 9, 0x3b72c0},
        {11, 0xe123, 0xe123, 10, 0xe123}, // vdiba: 16 bits kept
        {13, 0x0042, 0x0042, 12, 0x0042},
    };
    D()[9] = 0x3f;
    for (const reg_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " write " << std::hex << c.written);
        write(c.offset, c.written);
        EXPECT_EQ(D()[c.word], c.stored);
        EXPECT_EQ(read(c.offset), c.bus_reads);
    }
}

TEST_P(ViacBench, VptrThroughThePipeline) {
    power_up(false);
    bench_plan p;
    p.write_addr = addr(2);
    p.write_data = 0x1234;
    bench_cycle(bench_, p);
    bench_.bus[5] = 0x1234;
    bench_.data_pending = false;
    bench_edge(bench_, edge_t0_rise);
    bench_edge(bench_, edge_t0_fall);
    EXPECT_EQ(D()[2], 0x7fffu) << "before slot 51";
    bench_edge(bench_, edge_t1_rise);
    EXPECT_EQ(D()[2], 0x6dcbu) << "at slot 51";
    bench_edge(bench_, edge_t1_fall);
    bench_.cycle++;
    // The read drives its data from slot 51 of the cycle after its address.
    bench_plan r;
    r.read_addr = addr(2);
    bench_cycle(bench_, r);
    bench_.bus[5] = 0;
    bench_edge(bench_, edge_t0_rise);
    bench_edge(bench_, edge_t0_fall);
    EXPECT_EQ(bench_.bus[5], 0u) << "not yet driven in the t0 half";
    bench_edge(bench_, edge_t1_rise);
    EXPECT_EQ(bench_.bus[5], 0x1234u);
    bench_edge(bench_, edge_t1_fall);
    bench_.cycle++;
}

TEST_P(ViacBench, ModeRegisterAndIdleStatus) {
    power_up(false);
    write(5, 0xffff);
    EXPECT_EQ(read(5), 0x07f3u);
    EXPECT_EQ(~D()[5] & 0xffff, 0xffffu);
    if (GetParam() == bench_setup::device) {
        int g = -1, r = -1;
        ASSERT_EQ(dev_reg_find(0, "vmr", &g, &r), 1);
        uint32_t v[3] = {};
        dev_reg_read(0, g, r, v);
        EXPECT_EQ(v[0], 0xffffu) << "the debugger's view";
    }
    EXPECT_EQ(read(4), 0x0000u) << "stopped after the power-on pulse";
    write(4, 0x3000);
    idle(2);
    EXPECT_EQ(read(4), 0x0040u) << "running idle";
    // read inhibit keeps the accelerator off the data bus
    bench_plan p;
    p.read_addr = addr(4);
    bench_cycle(bench_, p);
    bench_.bus[5] = 0x5555;
    bench_plan inhibit;
    inhibit.rd_inhibit = 1;
    bench_cycle(bench_, inhibit);
    EXPECT_EQ(bench_.read_data, 0x5555u);
}

// One clock with step_done set, as the sequencer's flip-flop holds it in a
// step's last clock (forced after the t0 edge that would clear it).
void step_done_clock(bus_bench &b, uint32_t *B) {
    bench_edge(b, edge_t0_rise);
    B[vs_step_done] = 1;
    bench_edge(b, edge_t0_fall);
    bench_edge(b, edge_t1_rise);
    bench_edge(b, edge_t1_fall);
    b.cycle++;
}

TEST_P(ViacBench, CounterCountsDownFromZeroToAllOnes) {
    power_up(true);
    write(6, 0);
    idle(1); // vtcr_cap follows a write one cycle later
    EXPECT_EQ(sig(vs_vtcr_cap), 0u);
    EXPECT_EQ(sig(vs_vtcr_zero), 1u);
    viac_quiet_forget(A());
    step_done_clock(bench_, B());
    EXPECT_EQ(read(6), 0x07ffu);
    idle(1);
    EXPECT_EQ(sig(vs_vtcr_cap), 0x7ffu);
    // a step from 2 leaves 1: the sequencer's last step
    write(6, 2);
    idle(1);
    viac_quiet_forget(A());
    step_done_clock(bench_, B());
    idle(1);
    EXPECT_EQ(read(6), 1u);
    EXPECT_EQ(sig(vs_vtcr_is1), 1u);
}

TEST_P(ViacBench, PowerOnWindowIsCyclesFiveToEight) {
    // por after the t1 rising edge of each cycle, 1-based
    for (int cycle = 1; cycle <= 12; cycle++) {
        bench_edge(bench_, edge_t0_rise);
        bench_edge(bench_, edge_t0_fall);
        bench_edge(bench_, edge_t1_rise);
        EXPECT_EQ(sig(vs_por), cycle >= 5 && cycle <= 8 ? 1u : 0u) << "cycle " << cycle;
        EXPECT_EQ(sig(vs_rst_n), cycle >= 5 && cycle <= 8 ? 0u : 1u) << "cycle " << cycle;
        if (cycle == 3) {
            D()[2] = 0x0000; // vptr 0x7fff set by the debugger
            D()[5] = 0x0000;
        }
        if (cycle >= 5) {
            EXPECT_EQ(D()[2], 0x7fffu) << "vptr reads 0 from the fifth cycle on";
            EXPECT_EQ(D()[5], 0xffffu);
        }
        bench_edge(bench_, edge_t1_fall);
        bench_.cycle++;
    }
    EXPECT_EQ(sig(vs_halt_ff), 1u) << "waits for command 3";
    // The counter stops past 8: no second pulse, even from an old state
    // whose counter ran on.
    idle(1000);
    EXPECT_EQ(sig(vs_por_count), 9u);
    force(vs_por_count, 0x7fffffff);
    idle(20);
    EXPECT_EQ(sig(vs_por_count), 0x7fffffffu);
    EXPECT_EQ(sig(vs_por), 0u);
}

// The value of a signal after each of the four edges of the next cycles.
std::vector<uint32_t> watch(ViacBench *t, bus_bench &b, int s, const std::vector<bench_plan> &plans,
                            uint32_t *B) {
    std::vector<uint32_t> out;
    struct ctx_t {
        std::vector<uint32_t> *out;
        uint32_t *B;
        int s;
    } ctx{&out, B, s};
    (void)t;
    b.probe = [](void *c, core_edge) {
        auto *x = static_cast<ctx_t *>(c);
        x->out->push_back(x->B[x->s]);
    };
    b.probe_ctx = &ctx;
    for (const bench_plan &p : plans)
        bench_cycle(b, p);
    b.probe = nullptr;
    return out;
}

TEST_P(ViacBench, CommandTimeline) {
    power_up(false);
    bench_plan addr_cycle;
    addr_cycle.write_addr = addr(4);
    addr_cycle.write_data = 0x3000;
    std::vector<bench_plan> plans = {addr_cycle, {}, {}, {}, {}};
    // edges: cycle n (4), n+1 (4), n+2 (4), n+3 (4), n+4
    std::vector<uint32_t> cmd = watch(this, bench_, vs_cmd, plans, B());
    bench_.probe = nullptr;
    ASSERT_EQ(cmd.size(), 20u);
    const std::vector<uint32_t> want_cmd = {15, 15, 15, 15, 15, 15, 15, 15,
                                            12, 12, 12, 12, 15, 15, 15, 15,
                                            15, 15, 15, 15};
    EXPECT_EQ(cmd, want_cmd);
    start("dogwood-g");
    power_up(false);
    std::vector<uint32_t> halt = watch(this, bench_, vs_halt_ff, plans, B());
    const std::vector<uint32_t> want_halt = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(halt, want_halt);
    start("dogwood-g");
    power_up(false);
    std::vector<uint32_t> stopped = watch(this, bench_, vs_stopped, plans, B());
    const std::vector<uint32_t> want_stopped = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(stopped, want_stopped);
}

TEST_P(ViacBench, CommandsWhileStoppedAndHeld) {
    power_up(false);
    // A start while stopped is lost: the DMA addresses are not reloaded.
    write(11, 0x0123);
    write(13, 0x0456);
    D()[11] = 0x0777;
    write(4, 0x4000);
    idle(3);
    EXPECT_EQ(D()[11], 0x0777u);
    // The same start while running reloads both current addresses.
    write(4, 0x3000);
    idle(2);
    write(4, 0x4000);
    idle(3);
    EXPECT_EQ(D()[11], 0x0123u);
    EXPECT_EQ(D()[13], 0x0456u);
    // t0_hold at slot 0 keeps cmd: no new command and no return to 15.
    bench_plan a;
    a.write_addr = addr(4);
    a.write_data = 0x2000; // stop
    bench_cycle(bench_, a);
    bench_cycle(bench_, bench_plan{});
    bench_cycle(bench_, bench_plan{});
    EXPECT_EQ(sig(vs_cmd), 13u);
    bench_plan held;
    held.t0_hold = 1;
    bench_cycle(bench_, held);
    EXPECT_EQ(sig(vs_cmd), 13u) << "held";
    EXPECT_EQ(sig(vs_halt_ff), 0u) << "the stop is not taken while held";
    bench_cycle(bench_, bench_plan{});
    EXPECT_EQ(sig(vs_cmd), 15u);
    EXPECT_EQ(sig(vs_halt_ff), 1u);
    // Command 1 resets for one cycle: vptr back to 0.
    write(2, 0x0055);
    write(4, 0x1000);
    idle(1);
    EXPECT_EQ(read(2), 0u);
}

TEST_P(ViacBench, HeldCyclesActOnce) {
    power_up(true);
    // A write whose next cycle is held in its t0 half does not write again:
    // a debugger change in between stays.
    bench_plan a;
    a.write_addr = addr(2);
    a.write_data = 0x0101;
    bench_cycle(bench_, a);
    bench_cycle(bench_, bench_plan{});
    EXPECT_EQ(D()[2], ~0x0101u & 0x7fff);
    D()[2] = 0x1111;
    bench_plan held;
    held.t0_hold = 1;
    bench_cycle(bench_, held);
    bench_cycle(bench_, bench_plan{});
    EXPECT_EQ(D()[2], 0x1111u);
    // A read whose data cycle is held in its t1 half strobes once.
    bench_plan r;
    r.read_addr = addr(4);
    bench_cycle(bench_, r);
    bench_plan t1_held;
    t1_held.t1_hold = 1;
    std::vector<uint32_t> strobe = watch(this, bench_, vs_rd_vcsr, {t1_held, {}, {}}, B());
    int t0_edges_with_strobe = 0;
    for (size_t i = 0; i < strobe.size(); i += 4)
        t0_edges_with_strobe += strobe[i] != 0;
    EXPECT_EQ(t0_edges_with_strobe, 1);
}

struct irq_case {
    const char *type;
    int source; // vs_ierr_event or vs_run_end
    uint32_t vmr;
    uint32_t vector;
};

TEST_P(ViacBench, InterruptVectorsAndStickyErrors) {
    const irq_case cases[] = {
        {"dogwood-g", vs_ierr_event, 0x0100, 0x1e},
        {"dogwood-g", vs_run_end, 0x0080, 0x1c},
        {"dogwood-g", vs_run_end, 0x0180, 0x1c}, // processing complete wins
        {"dogwood-q", vs_ierr_event, 0x0100, 0x72},
        {"dogwood-q", vs_run_end, 0x0080, 0x70},
    };
    for (const irq_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " vmr " << std::hex << c.vmr);
        start(c.type);
        power_up(true);
        write(5, c.vmr);
        if (c.source == vs_ierr_event || (c.vmr & 0x100)) input_error();
        if (c.source == vs_run_end) {
            // a one-step equaliser run ends
            write(6, 1);
            write(4, 0x4000);
            idle(2);
            write(0, 0x1234);
            idle(22);
            EXPECT_EQ(sig(vs_run_done_d), 1u);
            read(3); // the run's word: PCF follows its read
        }
        idle(2);
        EXPECT_EQ(request(), 0u) << "request";
        EXPECT_EQ(bus()[18] >> request_bit() & 1, 0u);
        if (GetParam() == bench_setup::device) {
            // the cipher coprocessor's line beside it stays high
            EXPECT_EQ(bus()[18] >> (q_ ? 5 : 7) & 1, 1u) << "cipher line";
        }
        bench_plan v;
        v.vec_cycle = 1;
        v.ack = 1u << request_bit();
        bench_cycle(bench_, v);
        EXPECT_EQ((bench_.vector & 0x7f) * 2, c.vector);
        if (c.source != vs_ierr_event) continue;
        // sticky until vcsr is read; the read shows IERR and releases it
        idle(5);
        EXPECT_EQ(request(), 0u);
        EXPECT_EQ(read(4), 0x0140u);
        idle(2);
        EXPECT_EQ(request(), 1u);
        EXPECT_EQ(read(4), 0x0040u);
    }
}

TEST_P(ViacBench, ResetHoldsTheRequestInactive) {
    power_up(true);
    write(5, 0x0100);
    input_error();
    idle(2);
    EXPECT_EQ(request(), 0u);
    write(4, 0x1000); // software reset
    idle(1);
    EXPECT_EQ(request(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Setups, ViacBench, testing::Values(bench_setup::model, bench_setup::device),
                         setup_name);

} // namespace
