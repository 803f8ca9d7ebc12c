// The external bus port's second half-cycle (phases 0x4200 and 0x10200)
// and the whole port: four evaluations per cycle in phase order with the
// bus cycles between them, requests written into the slots from M1 bits
// and addresses set by hand, on a device with external X, Y and program
// stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "kernel/mem_space.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_ext_wait.h"
#include "pipeline/pipe_step.h"
#include "tests/pipeline/alloc_counter.h"
#include "tests/pipeline/port_bench.h"

namespace {

struct WholePort : PortDevice {
    void SetUp() override {
        PortDevice::SetUp();
        // Bus granted (bit 14 low) and the busy line high: the port keeps
        // the bus; acknowledge (bit 12) low.
        ctl().levels = port_pin::busy;
    }

    // The instruction in decode asks for these accesses (until the next
    // ask).
    struct request {
        bool x_read, x_write, y_read, y_write;
        uint32_t x_addr, y_addr;
    };
    void ask(const request &r) {
        memset(c->ctl_m1, 0, sizeof c->ctl_m1);
        cw_put(c->ctl_m1, cw1("x_read"), r.x_read);
        cw_put(c->ctl_m1, cw1("x_write"), r.x_write);
        cw_put(c->ctl_m1, cw1("y_read"), r.y_read);
        cw_put(c->ctl_m1, cw1("y_write"), r.y_write);
        w().x_agu_addr = r.x_addr;
        w().y_agu_addr = r.y_addr;
        p().x_dec_a = p().y_dec_a = 1;
        // Accesses the port carries, as it takes them.
        c->sig.agu.x_outside = p().x_outside_in = r.x_read || r.x_write;
        c->sig.agu.y_ext = p().y_ext_in = r.y_read || r.y_write;
    }
    void quiet() { ask({}); }
    // The instruction stays in decode, asking, until a cycle whose second
    // half does not hold the pipeline takes its requests.
    void issue(const request &r) {
        for (int i = 0; i < 64; i++) {
            ask(r);
            cycle();
            if (taken.back()) return;
        }
        ADD_FAILURE() << "the request was never taken";
    }
    // The fetch sequencer asks for the line of program memory that holds
    // `addr` (omr bit 10 set: a burst); end_burst() withdraws the request
    // once the port has taken it.
    void burst(uint32_t addr) {
        p().fetch_valid = p().ext_p_access = p().fetch_kill = 1;
        p().pfs_active = p().omr_b15 = 1;
        dp_regs(c)[reg_omr] |= 0x400;
        w().p_access_addr = addr;
    }
    void end_burst() { p().fetch_valid = p().ext_p_access = p().fetch_kill = 0; }

    // One cycle: each phase's evaluation (none in the read phases) and
    // its bus cycle.
    void cycle() {
        struct step {
            uint32_t phase;
            void (*eval)(cycle_ctx *);
            bool read;
        };
        static constexpr step steps[] = {
            {.phase = phase_0500, .eval = pipe_stage_dispatch_b, .read = false},
            {.phase = phase_0900, .eval = nullptr, .read = true},
            {.phase = phase_1100, .eval = pipe_stage_dispatch_b, .read = false},
            {.phase = phase_2100, .eval = nullptr, .read = true},
            {.phase = phase_4200, .eval = pipe_stage_dispatch_c, .read = false},
            {.phase = phase_8200, .eval = nullptr, .read = true},
            {.phase = phase_10200, .eval = pipe_stage_dispatch_c, .read = false},
            {.phase = phase_120200, .eval = nullptr, .read = true},
        };
        for (const step &st : steps) {
            c->phase = st.phase;
            if (st.eval) st.eval(c);
            // The stall rule once the first half has run, as the phase
            // handler applies it.
            if (st.phase == phase_1100) pipe_compute_stall(c);
            if (st.phase == phase_4200) taken.push_back(!c->sig.mcdis1);
            if (st.read)
                read_phase();
            else
                write_phase();
            if (st.phase == phase_2100) {
                held.push_back(c->sig.mcdis1);
                const char *word = pipe_report_stall(c);
                stalls.push_back(word ? word : "");
            }
        }
        reads.push_back(c->lat.alt_data_in);
        cycles++;
    }
    // The bus cycles of the phases; each word that moved is logged with
    // its space, address and cycle.  A value outside 24 bits marks the
    // external data latch so that a read of any word is seen.
    void read_phase() {
        constexpr uint32_t unread = 0xdead0000;
        const uint32_t before = c->lat.alt_data_in;
        c->lat.alt_data_in = unread;
        pipe_bus_read(c, pin_group_data, 0);
        if (c->lat.alt_data_in == unread)
            c->lat.alt_data_in = before;
        else
            bus_log.push_back({'r', c->sig.bus_space, c->lat.bus_addr, c->lat.alt_data_in, cycles});
    }
    void write_phase() {
        if (c->sig.wr_strobe)
            bus_log.push_back({'w', c->sig.bus_space, c->lat.bus_addr, c->lat.alt_data_in, cycles});
        pipe_bus_write(c, pin_group_data);
    }

    struct access {
        char kind;
        int32_t space;
        uint32_t addr, value;
        int cycle;
        bool operator==(const access &) const = default;
        friend std::ostream &operator<<(std::ostream &o, const access &a) {
            return o << a.kind << ' ' << a.space << ' ' << std::hex << a.addr << ' ' << a.value << std::dec << " @"
                     << a.cycle;
        }
    };
    std::vector<int> held, taken;
    std::vector<std::string> stalls;
    std::vector<uint32_t> reads;
    std::vector<access> bus_log;
    int cycles = 0;
};

TEST_F(WholePort, StaticReadOfX) {
    c->regs[reg_bcr] = 3;
    put(space_xe, 0x2345, 0x00abcd);
    ask({.x_read = true, .x_addr = 0x2345});
    cycle();
    quiet();
    for (int i = 0; i < 8; i++)
        cycle();
    EXPECT_EQ(c->sig.bus_space, space_xe);
    EXPECT_EQ(c->lat.bus_addr, 0x2345u);
    bool got = false;
    for (uint32_t v : reads)
        got = got || v == 0x00abcd;
    EXPECT_TRUE(got);
    int n = 0;
    for (int h : held)
        n += h;
    EXPECT_GE(n, 3) << "held for the wait states";
}

// An acknowledge held inactive keeps the read from happening and the
// pipeline held; the cycle after its release reads the word.
TEST_F(WholePort, AcknowledgeHeldInactive) {
    c->regs[reg_bcr] = 1;
    put(space_xe, 0x3000, 0x00beef);
    c->lat.alt_data_in = 0x111111;
    ctl().levels |= port_pin::ta;
    ask({.x_read = true, .x_addr = 0x3000});
    cycle();
    quiet();
    for (int i = 0; i < 8; i++)
        cycle();
    EXPECT_EQ(c->lat.alt_data_in, 0x111111u) << "not acknowledged";
    EXPECT_TRUE(bus_log.empty()) << "no read while the acknowledge is inactive";
    EXPECT_EQ(std::vector<int>(held.end() - 5, held.end()), std::vector<int>(5, 1));
    const std::vector<std::string> ws(5, "ws");
    EXPECT_EQ(std::vector<std::string>(stalls.end() - 5, stalls.end()), ws);
    ctl().levels &= ~port_pin::ta;
    const int released = cycles;
    cycle();
    EXPECT_EQ(c->lat.alt_data_in, 0x00beefu);
    ASSERT_EQ(bus_log.size(), 1u);
    EXPECT_EQ(bus_log[0].cycle, released) << "read in the first cycle after the release";
    cycle();
    cycle();
    EXPECT_EQ(held.back(), 0) << "released";
}

// Two instructions in a row: an X read and then a Y write queue behind
// each other and run in order; nothing else writes the external data
// latch here, so the write puts out the word that the read brought in.
TEST_F(WholePort, TwoRequestsQueued) {
    c->regs[reg_bcr] = 1;
    put(space_xe, 0x100, 0x000123);
    ask({.x_read = true, .x_addr = 0x100});
    cycle();
    ask({.y_write = true, .y_addr = 0x200});
    cycle();
    quiet();
    std::vector<int> spaces;
    for (int i = 0; i < 10; i++) {
        cycle();
        if (spaces.empty() || spaces.back() != c->sig.bus_space) spaces.push_back(c->sig.bus_space);
    }
    EXPECT_EQ(spaces, (std::vector<int>{space_xe, space_ye}));
    EXPECT_EQ(stored(space_ye, 0x200), 0x000123u) << "the external latch still holds the word read";
    EXPECT_EQ(held.back(), 0);
}

// With the port halted no slot is written and the choice is kept; the
// holds are still formed.
TEST_F(WholePort, HaltedPortWritesNoSlot) {
    make("dogwood"); // the bare core, with its mcdis pins
    for (int halted = 1; halted >= 0; halted--) {
        SCOPED_TRACE(halted ? "halted" : "running");
        p().port_en_next = uint8_t(!halted);
        p().halt_req_3 = p().halt_req_4 = uint8_t(halted);
        p().omr_b4 = uint8_t(halted);
        ask({.x_read = true, .x_addr = 0x100});
        c->sig.cont_ok = 0; // holds the pipeline, which would move slot_rd on
        p().adv_en = 1;
        p().slot_rd = p().slot_rd_d = 0;
        p().req_y = 1;
        p().attr_hits = 0;
        c->phase = phase_4200;
        pipe_stage_dispatch_c(c);
        EXPECT_EQ(p().slot_rd, !halted) << "read pointer";
        c->phase = phase_10200;
        pipe_stage_dispatch_c(c);
        if (halted) {
            EXPECT_EQ(p().x_queued_s0 + p().x_queued_s1, 0);
            EXPECT_EQ(w().x_addr_s0 + w().x_addr_s1, 0u);
            EXPECT_EQ(p().req_y, 1) << "the choice is kept";
            EXPECT_EQ(p().attr_hits, 0) << "kept";
            EXPECT_EQ(p().port_en, 0);
        } else {
            EXPECT_EQ(p().attr_hits, 15);
        }
        // The holds are formed and drive their pins either way.
        EXPECT_EQ(c->sig.mcdis1, 1);
        EXPECT_EQ(pins(9).mode_b & port_pin::mcdis1, port_pin::mcdis1);
        EXPECT_EQ(pins(9).mode_a & port_pin::mcdis1, port_pin::mcdis1);
    }
}

// page_ctl bit 13 reloads the refresh counter from bits 15-22 when it has
// run out; with bit 23 clear the prescaler stays 0 and the counter counts
// down by one a cycle, with bit 23 set it counts once per 64 cycles.
TEST_F(WholePort, RefreshCounter) {
    struct row {
        uint32_t page_ctl;
        int period; // cycles between reloads
    };
    const row rows[] = {
        {(1u << 13) | (5u << 15), 6},
        {(1u << 13) | (1u << 23) | (1u << 15), 2 * 64},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.page_ctl);
        make("dogwood-c");
        ctl().levels = port_pin::busy;
        c->regs[port_reg_page_ctl] = r.page_ctl;
        std::vector<int> reloads;
        std::vector<uint32_t> counts;
        for (int i = 0; i < 3 * r.period + 4; i++) {
            cycle();
            counts.push_back(w().refresh_rate_d);
            if (p().refresh_zero) reloads.push_back(i);
        }
        ASSERT_GE(reloads.size(), 3u);
        for (size_t k = 1; k < reloads.size(); k++)
            EXPECT_EQ(reloads[k] - reloads[k - 1], r.period);
        if (r.period == 6) {
            EXPECT_EQ(std::vector<uint32_t>(counts.begin() + reloads[0] + 1, counts.begin() + reloads[1] + 1),
                      (std::vector<uint32_t>{5, 4, 3, 2, 1, 0}));
        }
    }
}

TEST_F(WholePort, DispatchByPhase) {
    const uint32_t phases[] = {phase_0500, phase_1100, phase_8200, 0x1234};
    for (uint32_t ph : phases) {
        c->phase = ph;
        c->half_mask = 0x33;
        c->sig.req_bit = 1;
        pipe_stage_dispatch_c(c);
        EXPECT_EQ(c->half_mask, 0x33u);
        EXPECT_EQ(c->sig.req_bit_slot0 + c->sig.req_bit_slot1, 0) << std::hex << ph;
    }
    c->phase = phase_10200;
    pipe_stage_dispatch_c(c);
    EXPECT_EQ(c->half_mask, 12u);
}

// Several choices at a time: phase 0x4200 re-applies aux, X, Y, P in that
// order, phase 0x10200 loads X, Y, P, aux.
TEST_F(WholePort, OrderOfTheAddressChoices) {
    w().x_addr_s0 = 0x111;
    w().y_addr_s0 = 0x222;
    w().p_addr_s0 = 0x333;
    w().aux_addr = 0x444;
    p().port_en_next = 0; // keeps the choice latches as they are
    struct row {
        uint8_t x, y, p, aux;
        uint32_t want_4200;
    };
    const row rows[] = {
        {1, 1, 1, 1, 0x333}, {1, 1, 0, 1, 0x222}, {1, 0, 0, 1, 0x111}, {0, 0, 0, 1, 0x444},
    };
    for (const row &r : rows) {
        p().req_x = r.x;
        p().req_y = r.y;
        p().req_p = r.p;
        p().req_aux = r.aux;
        c->phase = phase_4200;
        pipe_stage_dispatch_c(c);
        EXPECT_EQ(w().ext_addr, r.want_4200);
        c->phase = phase_10200;
        pipe_stage_dispatch_c(c);
        EXPECT_EQ(w().ext_addr, 0x444u) << "aux loads last";
    }
}

// Page compare of phase 0x10200 with page size codes 1 and 3.
TEST_F(WholePort, PageCompareOfTheSecondHalf) {
    struct row {
        uint32_t code, addr;
        uint8_t hit;
    };
    const row rows[] = {
        {1, 0x345600 ^ 0x200, 1}, // bit 9 is not compared with 1024-word pages
        {1, 0x345600 ^ 0x400, 0},
        {3, 0x345600 ^ 0xe00, 1}, // bits 9-11 are not compared with 4096-word pages
        {3, 0x345600 ^ 0x1000, 0},
    };
    for (const row &r : rows) {
        w().open_page = (0x345600 >> 9) & 0x7fff;
        w().page_size_code = r.code;
        p().page_mode_any = 1;
        p().x_queued_s0 = 1;
        w().x_addr_s0 = r.addr;
        p().hit_x = 1;
        c->phase = phase_10200;
        pipe_stage_dispatch_c(c);
        EXPECT_EQ(p().hit_x, r.hit) << r.code << " " << std::hex << r.addr;
    }
}

// The attribute outputs (pins 6-9, mcs with area 0) by the kind of each
// area: a released bus lets go of every area's output, but with page_ctl
// bit 12 held it keeps those of areas of page kind; the busy line free with
// a release requested lets go of all.  The page-kind drive of the second
// half drives the areas of page kind alone.
TEST_F(WholePort, AttributeOutputsByAreaKind) {
    const uint32_t attr_bits = 0xfu * port_pin::attr0 | port_pin::mcs;
    auto bits_of = [](uint32_t areas) { return areas * port_pin::attr0 | ((areas & 1) ? port_pin::mcs : 0); };
    auto set_kinds = [&](uint32_t kinds) {
        for (int k = 0; k < 4; k++) c->regs[port_reg_attr0 + k] = ((kinds >> k) & 1) << 1;
    };
    struct row {
        uint8_t kinds, port_en_next, release, b12_h, rel_req, busy_next;
        uint32_t released; // areas
    };
    const row rows[] = {
        {0x0, 1, 1, 0, 0, 1, 0xf}, {0x5, 1, 1, 0, 0, 1, 0xf}, {0x5, 1, 1, 1, 0, 1, 0xa},
        {0xa, 1, 1, 1, 0, 1, 0x5}, {0xf, 1, 1, 1, 0, 1, 0x0}, {0xf, 1, 1, 1, 1, 0, 0xf},
        {0x3, 1, 0, 1, 1, 0, 0xf}, {0x3, 1, 0, 1, 1, 1, 0x0}, {0x3, 1, 0, 0, 0, 0, 0x0},
        {0x0, 0, 1, 0, 1, 0, 0x0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(int(&r - rows));
        set_kinds(r.kinds);
        p().port_en_next = r.port_en_next;
        p().bus_release = r.release;
        p().page_ctl_b12_h = r.b12_h;
        p().rel_req = r.rel_req;
        p().bus_busy_next = r.busy_next;
        ctl().mode_b = 0xffffff;
        port_second_attr_release(c, port_bind());
        EXPECT_EQ(ctl().mode_b & attr_bits, attr_bits & ~bits_of(r.released));
    }
    for (uint32_t kinds : {0x0u, 0x1u, 0x6u, 0x8u, 0xfu}) {
        SCOPED_TRACE(kinds);
        set_kinds(kinds);
        p().port_en_next = 1;
        p().page_run = 1;
        p().ws_more_b = 0;
        ctl().mode_b = 0;
        port_second_attr_10200(c, port_bind());
        EXPECT_EQ(ctl().mode_b & attr_bits, bits_of(kinds));
    }
}

TEST_F(WholePort, WaitStatesOfPhase10200ComeFromArea3) {
    c->regs[reg_bcr] = 0x1f; // only bits 0-4 are stored
    c->phase = phase_10200;
    pipe_stage_dispatch_c(c);
    EXPECT_EQ(p().attr_hits, 15);
    EXPECT_EQ(p().ws_sel, 0) << "bcr bits 13-15";
    c->regs[reg_bcr] = 0xe000;
    pipe_stage_dispatch_c(c);
    EXPECT_EQ(p().ws_sel, 7);
}

// A held pipeline (mcdis1 at entry) loads no decode-side latch; the
// transfer selects that need go2 are off.
TEST_F(WholePort, DecodeLatchesHeldWhileMcdis1) {
    p().xdec_mid = p().fetch_valid = 1;
    p().rc2_alu_q = p().sw_i0 = 1;
    c->sig.cont_ok = 0; // keeps mcdis1 set
    c->sig.mcdis1 = 1;
    c->phase = phase_4200;
    pipe_stage_dispatch_c(c);
    EXPECT_EQ(p().xdec_mid_q + p().fetch_valid_q + p().x_sw_mid, 0);
    c->phase = phase_10200;
    pipe_stage_dispatch_c(c);
    EXPECT_EQ(c->sig.sw.sw_a_full + c->sig.sw.sw_b_full, 2);
    EXPECT_EQ(c->sig.sw.sw_a_from_ext + c->sig.sw.sw_a_from_p, 0);
    c->sig.cont_ok = 1;
    c->sig.mcdis1 = 0;
    c->phase = phase_4200;
    pipe_stage_dispatch_c(c);
    EXPECT_EQ(p().xdec_mid_q + p().fetch_valid_q + p().x_sw_mid, 3);
}

TEST(PortBitMask, BitNumbersAbove23) {
    EXPECT_EQ(port_bit_mask(0), 1u);
    EXPECT_EQ(port_bit_mask(23), 0x800000u);
    EXPECT_EQ(port_bit_mask(24), 0x80000000u);
    EXPECT_EQ(port_bit_mask(31), 0x80000000u);
    EXPECT_EQ(port_bit_mask(32 + 5), 0x20u);
}

// The bit operation of phase 0x4200 takes its mask from the bit number.
TEST_F(WholePort, BitOperationMask) {
    w().bop_num_q = 27;
    c->phase = phase_4200;
    pipe_stage_dispatch_c(c);
    EXPECT_EQ(c->lat.sw.bop_mask, 0x80000000u);
    w().bop_num_q = 7;
    pipe_stage_dispatch_c(c);
    EXPECT_EQ(c->lat.sw.bop_mask, 0x80u);
}

// Four evaluations per cycle allocate nothing.
TEST_F(WholePort, NoAllocationPerCycle) {
    c->regs[reg_bcr] = 2;
    ask({.x_read = true, .y_write = true, .x_addr = 0x100, .y_addr = 0x200});
    cycle(); // the first cycle may set up the stores
    quiet();
    const long before = test_allocations();
    for (int i = 0; i < 20; i++) {
        c->phase = phase_0500;
        pipe_stage_dispatch_b(c);
        c->phase = phase_1100;
        pipe_stage_dispatch_b(c);
        c->phase = phase_4200;
        pipe_stage_dispatch_c(c);
        c->phase = phase_10200;
        pipe_stage_dispatch_c(c);
    }
    EXPECT_EQ(test_allocations(), before);
}

// The fetch stream of external program memory: each fetch is queued,
// chosen, waits its one wait state and reads the word at its address.
TEST_F(WholePort, ProgramFetchesThroughThePort) {
    c->regs[reg_bcr] = 1;
    for (uint32_t i = 0; i < 16; i++)
        put(space_pe, 0xa000 + i, 0x100 + i);
    quiet();
    p().fetch_valid = p().ext_p_access = 1;
    p().omr_b15 = 1;
    std::vector<uint32_t> addrs;
    for (int i = 0; i < 12; i++) {
        w().p_access_addr = 0xa000 + uint32_t(i);
        cycle();
        if (!c->sig.rd_strobe) continue;
        EXPECT_EQ(c->sig.bus_space, space_pe);
        EXPECT_EQ(c->lat.alt_data_in, 0x100 + c->lat.bus_addr - 0xa000) << "word of its address";
        addrs.push_back(c->lat.bus_addr);
    }
    ASSERT_GE(addrs.size(), 5u);
    for (size_t i = 1; i < addrs.size(); i++)
        EXPECT_GT(addrs[i], addrs[i - 1]) << "in order";
    EXPECT_EQ(std::vector<int>(held.begin() + 2, held.begin() + 6), (std::vector<int>{1, 0, 1, 0}))
        << "one wait state each";
}

// A read of a read-modify-write (a bit instruction's: the late term with
// the tested bit as carry) locks the bus (bit 16 low) when it starts; the
// lock ends with the write.
TEST_F(WholePort, ReadModifyWriteLocksTheBus) {
    c->regs[reg_bcr] = 1;
    put(space_xe, 0x400, 0x000042);
    ask({.x_read = true, .x_addr = 0x400});
    cw_put(c->ctl_m3, cw3("ccr_late"), true);
    cw_put(c->ctl_m3, cw3("bit_carry"), true);
    std::vector<int> lock;
    const auto lock_low = [&] { return (ctl().mode_b & port_pin::lock) && !(ctl().mode_a & port_pin::lock); };
    cycle();
    lock.push_back(lock_low());
    ask({.x_write = true, .x_addr = 0x400});
    cw_put(c->ctl_m3, cw3("ccr_late"), false);
    cw_put(c->ctl_m3, cw3("bit_carry"), false);
    cycle();
    lock.push_back(lock_low());
    quiet();
    for (int i = 0; i < 8; i++) {
        cycle();
        lock.push_back(lock_low());
    }
    EXPECT_NE(std::find(lock.begin(), lock.end(), 1), lock.end()) << "locked while the read runs";
    EXPECT_EQ(lock.back(), 0) << "released after the write";
    EXPECT_EQ(c->lat.alt_data_in, 0x000042u);
}

// The auxiliary requester has no source; set by hand, its request is
// chosen when nothing else is queued and its address goes out.
TEST_F(WholePort, AuxiliaryRequesterWhiteBox) {
    p().aux_in_a = p().aux_in_c = 1;
    w().aux_addr_in = 0x777;
    c->phase = phase_4200;
    pipe_stage_dispatch_c(c);
    EXPECT_EQ(p().aux_req, 1);
    EXPECT_EQ(w().aux_addr, 0x777u);
    EXPECT_EQ(p().aux_read, 1);
    c->phase = phase_10200;
    pipe_stage_dispatch_c(c);
    EXPECT_EQ(p().req_aux, 1);
    EXPECT_EQ(w().ext_addr, 0x777u);
    EXPECT_EQ(p().acc_x, 1) << "aux space 0 is X";
    EXPECT_EQ(p().acc_write_sel, 0);
    // With its inputs at 0, as in normal use, it never asks.
    p().aux_in_a = p().aux_in_c = 0;
    p().aux_req = 0;
    c->phase = phase_4200;
    pipe_stage_dispatch_c(c);
    c->phase = phase_10200;
    pipe_stage_dispatch_c(c);
    EXPECT_EQ(p().aux_req + p().req_aux, 0);
}


// A program burst: the fetch sequencer's request for a line with omr bit
// 10 set reads the line's words at low address bits 3, 2, 1 and so on
// down to the word asked for, each with its wait state, and holds the
// pipeline until the last beat.
TEST_F(WholePort, ProgramBurst) {
    c->regs[reg_bcr] = 1;
    for (uint32_t i = 0; i < 16; i++)
        put(space_pe, 0xa000 + i, 0x100 + i);
    struct row {
        uint32_t addr;
        std::vector<uint32_t> beats;
        int held; // cycles
    };
    const row rows[] = {
        {0xa004, {0xa007, 0xa006, 0xa005, 0xa004}, 8},
        {0xa005, {0xa007, 0xa006, 0xa005}, 6},
        {0xa00a, {0xa00b, 0xa00a}, 4},
        {0xa00b, {0xa00b}, 1}, // the word at bit pattern 3 alone: no burst
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.addr);
        bus_log.clear();
        held.clear();
        stalls.clear();
        burst(r.addr);
        cycle();
        end_burst();
        for (int i = 0; i < 12; i++)
            cycle();
        std::vector<uint32_t> beats;
        for (size_t k = 0; k < bus_log.size(); k++) {
            const access &a = bus_log[k];
            EXPECT_EQ(a.kind, 'r');
            EXPECT_EQ(a.space, space_pe);
            EXPECT_EQ(a.value, 0x100 + a.addr - 0xa000) << "the word of its address";
            if (k) {
                EXPECT_EQ(a.cycle, bus_log[k - 1].cycle + 2) << "one wait state per beat";
            }
            beats.push_back(a.addr);
        }
        EXPECT_EQ(beats, r.beats);
        EXPECT_EQ(std::count(held.begin(), held.end(), 1), r.held);
        if (r.beats.size() > 2) {
            EXPECT_NE(std::find(stalls.begin(), stalls.end(), std::string("burst")), stalls.end());
            EXPECT_EQ(held.back(), 0) << "released after the last beat";
        }
    }
}

// The whole port on a script: an X read and a Y write queued behind it,
// then a program burst, and a Y read that its instruction asks for while
// the burst holds the pipeline, taken when the hold ends.
TEST_F(WholePort, ScriptedSequence) {
    c->regs[reg_bcr] = 1;
    put(space_xe, 0x100, 0x000123);
    put(space_ye, 0x210, 0x000456);
    for (uint32_t i = 0; i < 16; i++)
        put(space_pe, 0xa000 + i, 0x100 + i);
    issue({.x_read = true, .x_addr = 0x100});
    issue({.y_write = true, .y_addr = 0x200});
    quiet();
    for (int i = 0; i < 5; i++)
        cycle();
    burst(0xa008);
    cycle();
    end_burst();
    for (int i = 0; i < 3; i++)
        cycle();
    issue({.y_read = true, .y_addr = 0x210});
    quiet();
    for (int i = 0; i < 8; i++)
        cycle();
    const std::vector<access> want = {
        {'r', space_xe, 0x100, 0x000123, 2}, {'w', space_ye, 0x200, 0x000123, 4},
        {'r', space_pe, 0xa00b, 0x10b, 9},   {'r', space_pe, 0xa00a, 0x10a, 11},
        {'r', space_pe, 0xa009, 0x109, 13},  {'r', space_pe, 0xa008, 0x108, 15},
        {'r', space_ye, 0x210, 0x000456, 19},
    };
    EXPECT_EQ(bus_log, want);
    const std::vector<int> want_held = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1,
                                        1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(held, want_held);
    EXPECT_EQ(stored(space_ye, 0x200), 0x000123u);
}


// One static read holds the pipeline for the wait states of bcr's field
// for area 0, one cycle more from 4 and two more from 8 (the band count),
// and reads its word once.
TEST_F(WholePort, StaticWaitStatesByBand) {
    struct row {
        uint32_t bcr;
        int held;
    };
    const row rows[] = {{1, 1}, {3, 3}, {4, 5}, {7, 8}, {8, 10}, {31, 33}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.bcr);
        make("dogwood-c");
        ctl().levels = port_pin::busy;
        held.clear();
        stalls.clear();
        bus_log.clear();
        c->regs[reg_bcr] = r.bcr;
        put(space_xe, 0x2345, 0x00abcd);
        issue({.x_read = true, .x_addr = 0x2345});
        quiet();
        for (int i = 0; i < 40; i++)
            cycle();
        EXPECT_EQ(std::count(held.begin(), held.end(), 1), r.held);
        EXPECT_EQ(std::count(stalls.begin(), stalls.end(), std::string("ws")), r.held);
        ASSERT_EQ(bus_log.size(), 1u);
        EXPECT_EQ(bus_log[0].value, 0x00abcdu);
    }
}

// The port's own hold for one static read against the count by which the
// pipeline waits (pipe_ext_wait_cycles), for every value of bcr's field:
// a difference is shown with the cycles the port held and their reports.
TEST_F(WholePort, HoldAgreesWithThePipelinesCountForEveryBcr) {
    for (uint32_t bcr = 1; bcr <= 31; bcr++) {
        make("dogwood-c");
        ctl().levels = port_pin::busy;
        held.clear();
        stalls.clear();
        bus_log.clear();
        c->regs[reg_bcr] = bcr;
        put(space_xe, 0x2345, 0x00abcd);
        issue({.x_read = true, .x_addr = 0x2345});
        quiet();
        for (int i = 0; i < 40; i++)
            cycle();
        const int port = int(std::count(held.begin(), held.end(), 1));
        std::string trace;
        for (size_t k = 0; k < held.size(); k++)
            trace += std::to_string(held[k]) + (stalls[k].empty() ? "" : ":" + stalls[k]) + " ";
        EXPECT_EQ(uint32_t(port), pipe_ext_wait_cycles(bcr)) << "bcr " << bcr << ", held/report by cycle: " << trace;
        EXPECT_EQ(bus_log.size(), 1u) << "bcr " << bcr;
    }
}

} // namespace
