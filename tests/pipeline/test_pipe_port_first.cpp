// The external bus port's first half-cycle (phases 0x500 and 0x1100) on a
// bench: requests are put into the slots by hand, the second half is a
// short script that moves a static access on as the port's second half
// does, and the bus cycles run through the memory path on a device with
// external X, Y and program stores.  Rules that normal use cannot reach
// (page mode, bursts, the operand words) are checked on their own.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/pipe_regs.h"
#include "kernel/mem_space.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_step.h"
#include "tests/pipeline/port_bench.h"

namespace {

struct PortBench : PortDevice {
    void SetUp() override {
        PortDevice::SetUp();
        ctl().levels = 0; // acknowledged, bus granted (both active low)
    }
    void make(const char *type) {
        PortDevice::make(type);
        ctl().levels = 0;
    }
    // Slot 0 holds an access of X (18), Y (23) or P (13) at `addr`, chosen
    // by the second half, with the bus owned by the port.
    void choose(int space, uint32_t addr, bool read) {
        p().req_x = space == space_xe;
        p().req_y = space == space_ye;
        p().req_p = space == space_pe;
        p().acc_x_h = p().req_x;
        p().acc_y_h = p().req_y;
        p().acc_p_h = p().req_p;
        w().x_addr_s0 = w().y_addr_s0 = w().p_addr_s0 = addr;
        p().x_queued_s0 = p().req_x;
        p().y_queued_s0 = p().req_y;
        c->sig.req_bit_slot0 = p().req_x && read;
        p().y_read_s0 = p().req_y && read;
        p().p_read_s0 = p().req_p && read;
        p().p_write_s0 = p().req_p && !read;
        p().slot_rd = 0;
        p().acc_seen = 1;
        p().port_idle = 0;
        p().bus_mine = 1;
        p().static_zero = 1;
    }
    // The second half of a cycle, as far as a static access needs it:
    // the delay line, the copies of the first half, the access in its wait
    // states, and at its end the read strobe and the slot cleared.  The
    // port goes idle in the cycle after.
    void second_half() {
        cycle_port_signals &q = p();
        const bool idle = !(q.acc_busy || q.acc_go || q.req_x || q.req_y || q.req_p);
        q.halt_req_2 = q.halt_req_1;
        q.halt_req_4 = q.halt_req_3;
        q.port_en = q.port_en_next;
        q.static_zero = !q.static_busy;
        q.acc_go_h = q.acc_go_h2 = q.acc_go;
        q.acc_write_h = q.acc_write_h2 = q.acc_write;
        q.acc_read_h = q.acc_read_h2 = q.acc_read;
        q.acc_kind_any = c->sig.ta_wait || q.acc_page;
        if (q.acc_go) q.acc_busy = 1;
        c->sig.rd_strobe = 0;
        if (q.acc_busy && !q.static_busy) {
            q.acc_busy = 0;
            c->sig.rd_strobe = q.acc_read;
            q.req_x = q.req_y = q.req_p = 0;
            q.x_queued_s0 = q.y_queued_s0 = 0;
        }
        q.port_idle = idle;
    }
    // One cycle: the first half with its bus cycles, then the script.
    void cycle() {
        c->phase = phase_0500;
        pipe_stage_dispatch_b(c);
        pipe_bus_write(c, pin_group_data);
        c->phase = phase_1100;
        pipe_stage_dispatch_b(c);
        // The stall rule once the first half has run, as the phase
        // handler applies it.
        pipe_compute_stall(c);
        pipe_bus_write(c, pin_group_data);
        held.push_back(c->sig.mcdis1);
        stall.push_back(pipe_report_stall(c));
        second_half();
        c->phase = phase_8200;
        pipe_bus_read(c, pin_group_data, 0);
    }
    std::vector<int> held;
    std::vector<const char *> stall;
};

TEST_F(PortBench, ResetValues) {
    EXPECT_EQ(c->regs[reg_bcr], 31u);
    EXPECT_EQ(c->regs[port_reg_attr0], 9u);
    const cycle_port_signals &q = p();
    EXPECT_EQ(q.port_en + q.port_en_next + c->sig.cont_ok + c->sig.slot_wr + q.new_req + q.p_keep_s0 +
                  q.acc_end_ok + q.agu_ok + q.agu_ok_h + q.ref_req_ok + q.req_enable + q.cont_ok_next +
                  q.port_ready_a + q.port_ready_b,
              14);
    EXPECT_EQ(q.slot_rd + q.acc_busy + q.aux_req + q.x_queued_s0 + q.p_queued_s1, 0);
}

// bcr = 3: the X read waits three cycles, holding the pipeline with the
// stall reported as wait states, then reads the word from external X.
TEST_F(PortBench, StaticReadHoldsForItsWaitStates) {
    c->regs[reg_bcr] = 3;
    put(space_xe, 0x2345, 0x00abcd);
    choose(space_xe, 0x2345, true);
    for (int i = 0; i < 6; i++)
        cycle();
    EXPECT_EQ(held, (std::vector<int>{0, 1, 1, 1, 0, 0}));
    for (int i = 1; i <= 3; i++)
        EXPECT_STREQ(stall[i], stall_reason_ws);
    EXPECT_EQ(c->sig.bus_space, space_xe);
    EXPECT_EQ(c->lat.bus_addr, 0x2345u);
    EXPECT_EQ(c->lat.alt_data_in, 0x00abcdu);
    EXPECT_EQ(c->illegal_program_flags, 0u);
}

TEST_F(PortBench, StaticCountComesFromTheAreaField) {
    // After the reset every access is a static access of area 0.
    choose(space_ye, 0x10, true);
    cycle();
    EXPECT_EQ(p().ws_sel, 31);
    EXPECT_EQ(w().static_cnt, 31u);
    // The fields of the areas, and of no area.
    c->regs[reg_bcr] = 0x1f;
    struct row {
        uint32_t bcr, area, want;
    };
    const row rows[] = {
        {0x00001f, 1, 31}, {0x0003e0, 2, 31}, {0x001c00, 4, 7}, {0x00e000, 8, 7},
        {0x1f0000, 0, 31}, {0x000c00, 4, 3},  {0x0003e0, 1, 0}, {0x001c00, 8, 0},
    };
    for (const row &r : rows) {
        c->regs[reg_bcr] = r.bcr;
        EXPECT_EQ(port_ws_sel(c, r.area), r.want) << std::hex << r.bcr << " area " << r.area;
    }
    for (uint32_t hits = 0; hits < 16; hits++) {
        p().attr_hits = uint8_t(hits);
        const uint32_t want = hits & 8 ? 8 : hits & 4 ? 4 : hits & 2 ? 2 : hits & 1 ? 1 : 0;
        EXPECT_EQ(port_area_sel(c), want) << "the highest area wins";
    }
}

TEST_F(PortBench, StaticWriteStoresOnceAtTheStartOfItsAccess) {
    c->regs[reg_bcr] = 1;
    choose(space_ye, 0xa000, false);
    c->lat.alt_data_in = 0x123456;
    for (int i = 0; i < 2; i++)
        cycle();
    EXPECT_EQ(stored(space_ye, 0xa000), 0x123456u);
    EXPECT_EQ(c->sig.bus_space, space_ye);
    c->lat.alt_data_in = 0x654321;
    for (int i = 0; i < 3; i++)
        cycle();
    EXPECT_EQ(stored(space_ye, 0xa000), 0x123456u) << "one write per access";
    EXPECT_EQ(held, (std::vector<int>{0, 1, 0, 0, 0}));
}

TEST_F(PortBench, ZeroWaitStatesAreRefusedOnlyWhenAnAccessStarts) {
    c->regs[reg_bcr] = 0;
    for (int i = 0; i < 3; i++)
        cycle();
    EXPECT_EQ(c->illegal_program_flags, 0u) << "bcr 0 with no external access";
    choose(space_xe, 0x100, true);
    cycle();
    EXPECT_EQ(c->illegal_program_flags, uint32_t(illegal_sram_zero_ws));
}

// bus_busy is mirrored into bcr bit 21, which bcr's mask (bits 0-4)
// drops: the register never changes, and is never marked changed (the
// debugger showed an unchanged bcr as changed after every run), while the
// port follows each change of bus_busy.
TEST_F(PortBench, BusBusyMirrorLeavesBcrUnmarked) {
    uint32_t *flags = core_cur.core_flags;
    ASSERT_NE(flags, nullptr);
    for (const uint8_t busy : {0, 1, 1, 0, 1, 0}) {
        flags[reg_bcr] &= ~reg_mark_written;
        p().bus_busy = busy;
        c->phase = phase_0500;
        pipe_stage_dispatch_b(c);
        EXPECT_EQ(flags[reg_bcr] & reg_mark_written, 0u) << int(busy);
        EXPECT_EQ(p().bcr_busy_mirror, busy);
        EXPECT_EQ(c->regs[reg_bcr], 31u);
    }
}

// omr bit 4 passes four stages before the port stops; the bus is given up
// at once.
TEST_F(PortBench, HaltDelayLine) {
    p().omr_b4 = 1;
    std::vector<int> en, lost;
    for (int i = 0; i < 4; i++) {
        cycle();
        en.push_back(p().port_en);
        lost.push_back(p().bus_lost);
    }
    EXPECT_EQ(en, (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(lost, (std::vector<int>{1, 1, 1, 1}));
    p().omr_b4 = 0;
    p().static_zero = 1;
    for (int i = 0; i < 3; i++)
        cycle();
    EXPECT_EQ(p().port_en, 1);
}

// The holds drive the bare core's pins and the pin-level bus words.
TEST_F(PortBench, HoldsDriveTheirPinsAndBusWords) {
    struct kind {
        const char *type;
        bool pins, words;
    };
    const kind kinds[] = {{"dogwood", true, false}, {"dogwood-q", false, true}, {"dogwood-c", false, false}};
    for (const kind &k : kinds) {
        SCOPED_TRACE(k.type);
        make(k.type);
        for (int hold = 0; hold < 2; hold++) {
            c->sig.hold_req_b = uint8_t(hold);
            p().cont_ok_next = uint8_t(!hold);
            p().port_idle = 0;
            c->phase = phase_0500;
            pipe_stage_dispatch_b(c);
            EXPECT_EQ(c->sig.mcdis0, hold);
            EXPECT_EQ(c->sig.mcdis1, hold);
            const pin_group *core = k.pins ? &pins(9) : nullptr;
            if (core) {
                EXPECT_EQ((core->mode_b & 0x6000), 0x6000u);
                EXPECT_EQ((core->mode_a & 0x6000) != 0, bool(hold));
            }
            if (k.words) {
                EXPECT_EQ(cur_dev_state->bus_pins[bus_word_mcdis0], uint32_t(hold));
                EXPECT_EQ(cur_dev_state->bus_pins[bus_word_mcdis1], uint32_t(hold));
            }
        }
    }
}

// The acknowledge is sampled from pin 12 (low: acknowledged); a static
// access keeps the bus only while acknowledged and granted.
TEST_F(PortBench, TransferAcknowledge) {
    struct row {
        uint32_t levels;
        uint8_t qualify, force, seen_before, ta_wait;
        uint8_t ta_ok, ta_seen, lost;
    };
    const uint32_t ta = port_pin::ta, gr = port_pin::grant, busy = port_pin::busy;
    const row rows[] = {
        {0, 0, 0, 0, 1, 1, 1, 0},          // acknowledged and granted
        {ta, 0, 0, 1, 1, 0, 0, 0},         // not acknowledged
        {gr, 0, 0, 0, 1, 1, 1, 1},         // grant withdrawn
        {gr, 1, 0, 0, 1, 1, 0, 0},         // qualified: keeps the earlier sample
        {gr, 1, 1, 0, 1, 1, 1, 1},         // qualified and forced
        {0, 0, 0, 0, 0, 1, 1, 1},          // no static access, bus line free
        {busy, 0, 0, 0, 0, 1, 1, 0},       // bus line busy: the bus stays
        {gr | busy, 0, 0, 0, 0, 1, 1, 1},  // not granted
    };
    for (const row &r : rows) {
        SCOPED_TRACE(int(&r - rows));
        ctl().levels = r.levels;
        c->sig.ta_qualify = r.qualify;
        c->sig.ta_force = r.force;
        c->sig.ta_seen = r.seen_before;
        c->sig.ta_wait = r.ta_wait;
        p().port_idle = 1;
        p().static_zero = 1;
        c->phase = phase_0500;
        pipe_stage_dispatch_b(c);
        EXPECT_EQ(c->sig.ta_ok, r.ta_ok);
        EXPECT_EQ(c->sig.ta_seen, r.ta_seen);
        EXPECT_EQ(p().bus_lost, r.lost);
    }
}

// Address pins of phase 0x1100 by the area's page kind and bit 6.
TEST_F(PortBench, AddressPinWord) {
    struct row {
        uint32_t attr0;
        uint8_t page_hit;
        uint32_t want;
    };
    const row rows[] = {
        {0x00, 0, 0x123456}, // plain area
        {0x40, 0, 0x563456}, // bit 6: the low byte again on pins 16-23
        {0x02, 0, 0x120789}, // page kind, missed: row on pins 0-14
        {0x02, 1, 0x123456}, // page kind, hit
    };
    for (const row &r : rows) {
        SCOPED_TRACE(int(&r - rows));
        c->regs[port_reg_attr0] = r.attr0;
        choose(space_xe, 0x123456, true);
        w().page_num = 0x0789;
        p().page_hit = r.page_hit;
        p().acc_req = 1;
        p().static_zero = p().page_cnt_zero = 1;
        w().addr_out = 0x123456;
        w().addr_pins = 0;
        pins(1).mode_b = 0;
        c->phase = phase_1100;
        pipe_stage_dispatch_b(c);
        EXPECT_EQ(pins(1).mode_a, r.want);
        EXPECT_EQ(pins(1).mode_b, 0xffffffu);
    }
}

// An area 0 access drives pin 6 and mcs at the area's polarity.
TEST_F(PortBench, AttributePolarity) {
    for (uint32_t pol = 0; pol < 2; pol++) {
        c->regs[port_reg_attr0] = pol << 2;
        choose(space_xe, 0x100, true);
        cycle(); // the access starts
        const uint32_t both = port_pin::attr0 | port_pin::mcs;
        EXPECT_EQ(ctl().mode_b & both, both);
        EXPECT_EQ(ctl().mode_a & both, pol ? both : 0u) << "polarity " << pol;
        p().acc_busy = 0;
    }
}

TEST_F(PortBench, ReleaseFloatsTheBus) {
    p().bus_release = 1;
    ctl().mode_b = 0xffffff;
    pins(1).mode_b = 0xffffff;
    c->phase = phase_0500;
    pipe_stage_dispatch_b(c);
    const uint32_t released = port_pin::rd | port_pin::wr | port_pin::start | port_pin::pair_hi |
                              port_pin::pair_lo | port_pin::at;
    EXPECT_EQ(ctl().mode_b & released, 0u);
    EXPECT_EQ(pins(1).mode_b, 0u);
    EXPECT_EQ(ctl().mode_b & (0xfu << 6 | port_pin::mcs), 0u) << "no page mode: attributes released";
}

// Page compare: with 512-word pages bits 9-23 must match, with 4096-word
// pages bits 12-23.
TEST_F(PortBench, PageCompare) {
    struct row {
        uint32_t size_code, addr;
        uint8_t hit;
    };
    const uint32_t open_addr = 0x345600; // page 0x1a2b (bits 9-23)
    const row rows[] = {
        {0, 0x3457ff, 1}, {0, 0x345800, 0}, {0, 0x355600, 0}, {3, 0x345e00, 1},
        {3, 0x346000, 0}, {1, 0x3457ff, 1}, {1, 0x345200, 0}, {2, 0x345000, 1},
    };
    for (const row &r : rows) {
        w().open_page = (open_addr >> 9) & 0x7fff;
        w().page_size_code = r.size_code;
        w().x_addr = r.addr;
        p().hit_x = 1;
        port_page_compare(c);
        EXPECT_EQ(p().hit_x, r.hit) << "code " << r.size_code << " addr " << std::hex << r.addr;
    }
    // Phase 0x1100 presets the flags while page mode is off.
    p().hit_x = p().hit_y = 0;
    c->phase = phase_1100;
    pipe_stage_dispatch_b(c);
    EXPECT_EQ(p().hit_x + p().hit_y + p().hit_p + p().hit_aux, 4);
    // Phase 0x500 only clears.
    p().page_mode_any = 1;
    p().x_queued_s0 = 1;
    w().x_addr_s0 = 0x800000;
    w().open_page = 0;
    c->phase = phase_0500;
    pipe_stage_dispatch_b(c);
    EXPECT_EQ(p().hit_x, 0);
    EXPECT_EQ(p().hit_y, 1);
}

// Page waits: off-page by page_ctl bits 2-3, in-page by bits 0-1 plus 1;
// a refresh takes the off-page count.
TEST_F(PortBench, PageWaitCount) {
    struct row {
        uint32_t page_ctl;
        uint8_t hit, refresh;
        uint32_t want;
    };
    const row rows[] = {
        {0x0, 0, 0, 4}, {0x4, 0, 0, 8}, {0x8, 0, 0, 11}, {0xc, 0, 0, 15},
        {0x3, 1, 0, 4}, {0x0, 1, 0, 1}, {0xc, 1, 1, 15},
    };
    for (const row &r : rows) {
        c->regs[port_reg_page_ctl] = r.page_ctl;
        p().page_hit = r.hit;
        p().ref_cycle = r.refresh;
        p().kind_page = 1;
        p().acc_go = 1;
        p().port_idle = 0;
        p().acc_busy = 0;
        c->phase = phase_1100;
        pipe_stage_dispatch_b(c);
        EXPECT_EQ(w().page_cnt, r.want) << std::hex << r.page_ctl << " hit " << int(r.hit);
    }
    // A static access loads no page wait.
    p().kind_page = 0;
    p().ref_cycle = 0;
    c->phase = phase_1100;
    pipe_stage_dispatch_b(c);
    EXPECT_EQ(w().page_cnt, 0u);
}

TEST_F(PortBench, RefreshTakesTheOneShotRequest) {
    c->regs[port_reg_page_ctl] = 0x4000;
    p().ref_cycle = 1;
    c->phase = phase_1100;
    pipe_stage_dispatch_b(c);
    EXPECT_EQ(c->regs[port_reg_page_ctl], 0u);
    EXPECT_EQ(p().page_ctl_b14, 0);
}

// A program burst presents low bits 3, then burst_low counting down.
TEST_F(PortBench, BurstLowBits) {
    choose(space_pe, 0x1000, true);
    p().burst_ok_s0 = p().omr10_s0 = 1;
    p().burst_allow = 1;
    p().static_zero = p().page_cnt_zero = 1;
    std::vector<uint32_t> low;
    const uint32_t beats[] = {0, 2, 1, 0};
    for (int i = 0; i < 4; i++) {
        p().burst_run_d = i > 0;
        w().burst_low = beats[i];
        c->phase = phase_0500;
        pipe_stage_dispatch_b(c);
        low.push_back(w().addr_out & 3);
    }
    EXPECT_EQ(low, (std::vector<uint32_t>{3, 2, 1, 0}));
    EXPECT_EQ(w().addr_out & ~3u, 0x1000u);
}

// The operand word from the instruction word: later rules win.
TEST_F(PortBench, OperandWord) {
    struct row {
        const char *what;
        uint32_t op;
        bool shift, imm8, imm_hi, imm12, wide;
        uint8_t sr_b17;
        uint32_t want;
    };
    const row rows[] = {
        {"shift, bit 16", 0x013f00, true, false, false, false, false, 0, 0x3f},
        {"shift, bits 16 and 9 clear", 0x00007e, true, false, false, false, false, 0, 0x3f},
        {"shift, bit 9", 0x00023e, true, false, false, false, false, 0, 0x1f},
        {"8 bits win over shift", 0x01ab00, true, true, false, false, false, 0, 0xab},
        {"high byte", 0x00cd00, false, false, true, false, false, 0, 0xcd0000},
        {"12 bits", 0x00ab0c, false, false, false, true, false, 0, 0xc00 | 0xab},
        {"wide, bits 0/1 differ, negative", 0x00ab01, false, false, false, false, true, 0, 0xffffab},
        {"wide, bits 0/1 differ, bit 6", 0x00ab41, false, false, false, false, true, 0, 0xab},
        {"wide, bits 0/1 equal", 0x00ab00, false, false, false, false, true, 0, 0xffabff},
        {"high byte in 16-bit mode", 0x00ab40, false, false, true, false, false, 1, 0x00ab00},
    };
    for (const row &r : rows) {
        memset(c->ctl_m1, 0, sizeof c->ctl_m1);
        memset(c->ctl_m3, 0, sizeof c->ctl_m3);
        cw_put(c->ctl_m3, cw3("imm_shift"), r.shift);
        cw_put(c->ctl_m1, cw1("imm_8"), r.imm8);
        cw_put(c->ctl_m1, cw1("imm_hi"), r.imm_hi);
        cw_put(c->ctl_m1, cw1("imm_12"), r.imm12);
        p().imm_wide_in = r.wide;
        p().sr_b17 = r.sr_b17;
        w().alu_op_word = r.op;
        w().imm_word = 0x777777;
        c->phase = phase_0500;
        pipe_stage_dispatch_b(c);
        EXPECT_EQ(w().imm_word, r.want) << r.what;
    }
    // Held while mcdis1 carries; the fetched word is taken after the
    // write-back when the next word is an operand.
    memset(c->ctl_m1, 0, sizeof c->ctl_m1);
    cw_put(c->ctl_m1, cw1("imm_8"), true);
    p().imm_wide_in = 0;
    p().mcdis1_carry_b = 1;
    w().imm_word = 0x111111;
    pipe_stage_dispatch_b(c);
    EXPECT_EQ(w().imm_word, 0x111111u);
    p().mcdis1_carry_b = 0;
    p().imm_load_in = 1;
    c->lat.dec.pdb = 0x424242;
    pipe_stage_dispatch_b(c);
    EXPECT_EQ(w().imm_word, 0x424242u);
}

// The instruction's requests are sampled from M1 unless the pipeline is
// held; in phase 0x1100 the decode-side copies take the same bits.
TEST_F(PortBench, RequestSampling) {
    cw_put(c->ctl_m1, cw1("x_read"), true);
    cw_put(c->ctl_m1, cw1("y_write"), true);
    cw_put(c->ctl_m1, cw1("p_xfer"), true);
    c->phase = phase_0500;
    pipe_stage_dispatch_b(c);
    EXPECT_EQ(c->sig.req_bit, 1);
    EXPECT_EQ(p().y_wr_req, 1);
    EXPECT_EQ(p().x_wr_req + p().y_rd_req, 0);
    EXPECT_EQ(p().no_burst_req, 1);
    c->sig.hold_req_a = 1;
    cw_put(c->ctl_m1, cw1("x_read"), false);
    pipe_stage_dispatch_b(c);
    EXPECT_EQ(c->sig.req_bit, 1) << "held";
    c->sig.hold_req_a = 0;
    c->sig.mcdis0 = 0;
    c->phase = phase_1100;
    pipe_stage_dispatch_b(c);
    EXPECT_EQ(p().y_sw_win + p().p_tag_in, 2);
    EXPECT_EQ(c->sig.req_bit, 0);
}

// Phases other than 0x500 and 0x1100 do nothing, and half_mask is back
// to the whole first half afterwards.
TEST_F(PortBench, DispatchByPhase) {
    const uint32_t phases[] = {phase_0900, phase_4200, phase_10200};
    for (uint32_t ph : phases) {
        c->phase = ph;
        c->half_mask = 0x55;
        p().bus_busy = 1;
        pipe_stage_dispatch_b(c);
        EXPECT_EQ(c->half_mask, 0x55u);
        EXPECT_EQ(p().bcr_busy_mirror, 0);
    }
    c->phase = phase_1100;
    pipe_stage_dispatch_b(c);
    EXPECT_EQ(c->half_mask, 3u);
}

// The bus-switch selects: constants in every first-half evaluation, the
// transfers gated by the pipeline hold, the data-phase routes by the
// write copy and the data-bus activity.
TEST_F(PortBench, BusSwitchSelects) {
    cycle_switch_signals &sw = c->sig.sw;
    memset(&sw, 1, sizeof sw);
    p().any_busy = 1;
    p().acc_write_h = 1;
    p().acc_end_x_h = 1;
    p().x_tag1_q = p().y_tag2_q = 1;
    p().x_sw_wint_q = p().alt_pend2_q = 1;
    p().bop_c_q = 1;
    c->phase = phase_0500;
    pipe_stage_dispatch_b(c);
    EXPECT_EQ(sw.sw_a_full + sw.sw_b_full, 2);
    EXPECT_EQ(sw.sw_a_from_res + sw.sw_a_from_ext + sw.sw_b_lo_from_x + sw.sw_e_from_c + sw.sw_p_from_d, 0);
    EXPECT_EQ(sw.sw_alt_from_a, 1);
    EXPECT_EQ(sw.sw_alt_from_res, 0) << "x tag 1 with y tag 2 is not a result move";
    EXPECT_EQ(sw.sw_x_from_a, 1);
    EXPECT_EQ(sw.sw_p_from_res, 1);
    EXPECT_EQ(p().xfer_x_a, 1) << "data-phase copy";

    // Held pipeline: the transfers stop, the data-phase routes stay.
    c->sig.mcdis0 = 1;
    c->sig.hold_req_a = 1;
    pipe_stage_dispatch_b(c);
    EXPECT_EQ(sw.sw_x_from_a + sw.sw_p_from_res, 0);
    EXPECT_EQ(sw.sw_alt_from_a, 1);

    // No data-bus activity: nothing is routed to the external latch.
    p().any_busy = 0;
    pipe_stage_dispatch_b(c);
    EXPECT_EQ(sw.sw_alt_from_a + sw.sw_alt_from_res + sw.sw_c_from_e, 0);
}

// The data bus is let go when the port releases it, in phase 0x1100.
TEST_F(PortBench, DataRelease) {
    pins(pin_group_data).mode_b = 0xffffff;
    p().acc_fast_pend = 1;
    c->phase = phase_0500;
    pipe_stage_dispatch_b(c);
    EXPECT_EQ(p().data_release, 1);
    EXPECT_EQ(pins(pin_group_data).mode_b, 0xffffffu);
    c->phase = phase_1100;
    pipe_stage_dispatch_b(c);
    EXPECT_EQ(pins(pin_group_data).mode_b, 0u);
}

} // namespace
