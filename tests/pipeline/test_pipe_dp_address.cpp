// The address side of the datapath: register moves into the address
// units, effective addresses with forwarding, the data-address select and
// classification, the operand forms of the instruction word, the
// write-back, the reads of a cycle with their page terms, the next
// addresses and the program-space address.
#include <gtest/gtest.h>

#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_agu.h"
#include "tests/pipeline/dp_fixture.h"

namespace {

struct DatapathAddress : DatapathFixture {
    void m2(cw_bit<2> b, bool v = true) { cw_put(c->ctl_m2, b, v); }
    void clear_words() {
        for (uint32_t &x : c->ctl_m1) x = 0;
        for (uint32_t &x : c->ctl_m2) x = 0;
        for (uint32_t &x : c->ctl_m3) x = 0;
    }
    static void put(int32_t space, uint32_t at, uint32_t v) {
        ASSERT_EQ(core_mem_write(space, at, &v), 1);
    }
};

// Operand forms, with both units running (M2 unit1 and unit2).
TEST_F(DatapathAddress, OperandFormation) {
    struct row {
        const char *what;
        const char *bit; // M2 bit name, or "" for none
        uint32_t word;
        uint32_t abs1, abs2, disp1, disp2; // 0xdead: unchanged
    };
    constexpr uint32_t u = 0xdead;
    const row rows[] = {
        {"short I/O, top of the space", "io_high", 0x083f00, 0xffff, u, u, u},
        {"short I/O, bottom", "io_high", 0x000000, 0xff80, u, u, u},
        {"absolute, bits 8-13", "abs_6", 0x002a00, 0x2a, u, u, u},
        {"absolute, 12 bits", "abs_12", 0x00f123, 0x123, u, u, u},
        {"I/O low form, unit 1 with bit 10", "io_low", 0x08042a, 0xffea, u, u, u},
        {"I/O low form, unit 2 without bit 10", "io_low", 0x08002a, u, 0xffea, u, u},
        {"unit 2 I/O", "io_unit2", 0x00005f, u, 0xffbf, u, u},
        {"9-bit form, sign bit 9", "rel_9", 0x00021f, u, 0xff1f, u, 0x0040},
        {"9-bit form, positive", "rel_9", 0x0001c5, u, 0x00e5, u, 0x0040},
        {"7-bit displacement, negative", "disp_7", 0x0038f0, u, u, 0xffff, 0xffff},
        {"7-bit displacement, positive", "disp_7", 0x001850, u, u, 0x0035, 0x0035},
        {"long displacement, negative", "disp_long", 0x01f840, u, u, 0xffff, 0xffff},
        {"long displacement, positive", "disp_long", 0x000840, u, u, 0x0003, 0x0003},
        {"program-relative, unit 1 without bit 10", "pc_rel", 0x000000, u, u, 0x0040, u},
        {"program-relative, unit 2 with bit 10", "pc_rel", 0x000400, u, u, u, 0x0040},
    };
    for (const row &r : rows) {
        clear_pipeline();
        clear_words();
        m2(cw2("unit1"));
        m2(cw2("unit2"));
        const std::string_view name = r.bit;
        for (const cw_name_row &n : cw_names)
            if (n.word == 2 && n.count == 1 && name == n.name) cw_put(c->ctl_m2, n.bit, true);
        w().agu_word_m = w().agu1_word_m = w().agu2_word_m = r.word;
        w().agu1_abs = w().agu2_abs = w().agu1_disp = w().agu2_disp = u;
        c->lat.flow.pc_rel_base = 0x10040;
        pipe_dp_operands(c);
        EXPECT_EQ(w().agu1_abs, r.abs1) << r.what;
        EXPECT_EQ(w().agu2_abs, r.abs2) << r.what;
        EXPECT_EQ(w().agu1_disp, r.disp1) << r.what;
        EXPECT_EQ(w().agu2_disp, r.disp2) << r.what;
        EXPECT_EQ(w().agu_word, r.word) << r.what;
    }
    // The whole-word and program-relative terms, and a unit that does not
    // run keeps its operands.
    clear_pipeline();
    clear_words();
    m2(cw2("unit1"));
    d().t_whole_word = 1;
    w().agu1_word_m = 0x12abcd;
    w().agu2_abs = 0x77;
    pipe_dp_operands(c);
    EXPECT_EQ(w().agu1_abs, 0xabcdu);
    EXPECT_EQ(w().agu2_abs, 0x77u);
    clear_pipeline();
    clear_words();
    m2(cw2("unit1"));
    d().t_agu1_fwd = 1;
    d().t_whole_word = 1;
    w().agu1_word_m = 0x1234;
    w().agu1_abs = 0x55;
    pipe_dp_operands(c);
    EXPECT_EQ(w().agu1_abs, 0x55u) << "a forwarding unit forms no operand";
}

TEST_F(DatapathAddress, WriteBack) {
    struct row {
        const char *what;
        uint8_t cand1, cand2;
        void (*set)(cycle_dp_signals &);
        uint32_t reg;
        uint32_t expect;
    };
    const auto none = [](cycle_dp_signals &) {};
    const row rows[] = {
        {"r2 by unit 1", reg_r2, 0, none, reg_r2, 0x4321},
        {"n2 is no unit-1 candidate", reg_n2, 0, none, reg_n2, 0},
        {"ep by its term", reg_n2, 0, [](cycle_dp_signals &d) { d.t_ep_upd = 1; }, reg_ep, 0x4321},
        {"an immediate result writes nothing", reg_r2, 0, [](cycle_dp_signals &d) { d.t_imm1 = 1; }, reg_r2, 0},
        {"blocked", reg_r2, reg_r6, [](cycle_dp_signals &d) { d.t_wb_block = 1; }, reg_r6, 0},
        {"r6 by unit 2", 0, reg_r6, none, reg_r6, 0x8765},
    };
    for (const row &r : rows) {
        clear_pipeline();
        clear_words();
        for (uint32_t reg : {reg_r2, reg_n2, reg_ep, reg_r6})
            side->regs[reg] = 0;
        d().agu1_wb_cand = r.cand1;
        d().agu2_wb_cand = r.cand2;
        d().t_wb1_ld = d().t_wb2_ld = 1;
        w().agu1_upd_m = 0x4321;
        w().agu2_upd_m = 0x8765;
        r.set(d());
        pipe_dp_operands(c);
        EXPECT_EQ(side->regs[r.reg], r.expect) << r.what;
    }
    // The immediate-result term gives the updated value as the operand.
    EXPECT_EQ(w().agu1_abs, 0u);
    clear_pipeline();
    d().t_wb1_ld = d().t_imm1 = 1;
    w().agu1_upd_m = 0x99;
    pipe_dp_operands(c);
    EXPECT_EQ(w().agu1_abs, 0x99u);
}

// A move into an address register: the first half reads the register's
// value or takes the bus word into the unit's data latch, the second half
// writes it.
TEST_F(DatapathAddress, RegisterMoves) {
    // A destination code let through by the second half opens the move:
    // the unit's data latch takes the word that was on the data bus in the
    // cycle the code named the register (not the word on the bus now, which
    // a later read may have put there), and the next second half writes it
    // into the register.  The code of this cycle takes the bus word for the
    // next move.
    struct row {
        const char *what;
        uint32_t code;
        uint32_t reg;
        bool moved, suppress;
        uint32_t expect;
        bool forced = true; // the move's instruction is under a forced condition
    };
    const row rows[] = {
        {"r5 from the bus", 0x15, reg_r5, true, false, 0x1234},
        {"n1 from the bus", 0x19, reg_n1, true, false, 0x1234},
        {"r1 suppressed by a conditional move", 0x11, reg_r1, true, true, 0x0777},
        {"r1 of a move under no condition", 0x11, reg_r1, true, true, 0x1234, false},
        {"m1 is not suppressed", 0x21, reg_m1, true, true, 0x1234},
        {"r6 keeps its own value without a move", 0x16, reg_r6, false, false, 0x0777},
    };
    for (const row &r : rows) {
        clear_pipeline();
        clear_words();
        side->regs[r.reg] = 0x777;
        port_code(r.code);
        c->lat.dp.move_bus_word = 0x1234;
        c->lat.gdb_word = 0x5555;
        d().move_reg_b = r.moved ? pipe_move_reg_number(r.code, true) : 0;
        c->sig.flow.move_forced_m = r.forced;
        const bool unit1 = dp_unit1_reg(r.reg);
        pipe_dp_first_address(c);
        EXPECT_EQ(d().move_reg, r.reg) << r.what;
        EXPECT_EQ(c->lat.dp.move_bus_word, 0x5555u) << r.what;
        EXPECT_EQ(unit1 ? d().move1_en : d().move2_en, r.moved) << r.what;
        EXPECT_EQ(unit1 ? d().t_bus_ld1 : d().t_bus_ld2, r.moved) << r.what;
        d().t_cmove_suppress = r.suppress;
        pipe_dp_operands(c);
        EXPECT_EQ(unit1 ? d().t_wd1_ld : d().t_wd2_ld, r.moved) << r.what;
        EXPECT_EQ(side->regs[r.reg], r.expect) << r.what;
    }
    // The read-inhibit match holds the move.
    clear_pipeline();
    port_code(0x15);
    d().move_reg_b = reg_r5;
    d().t_mrd_match_a = 1;
    pipe_dp_first_address(c);
    EXPECT_EQ(d().move2_flag, 1);
    EXPECT_EQ(d().move2_en, 0);
}

TEST_F(DatapathAddress, EffectiveAddressesAndForwarding) {
    struct row {
        const char *what;
        void (*set)(cycle_ctx *);
        uint32_t addr1;
        uint8_t fwds;
    };
    const row rows[] = {
        {"the address register", [](cycle_ctx *) {}, 0x100, 0},
        {"the internal address register", [](cycle_ctx *c) { c->sig.dp.t_agu1_int = 1; }, 0x680, 0},
        {"ep", [](cycle_ctx *c) { cw_put(c->ctl_m2, cw2("ep_addr"), true); }, 0xe0, 0},
        {"forwarded: r2 was just updated", [](cycle_ctx *c) { c->sig.dp.agu_last_reg = reg_r2; }, 0x5555, 1},
        {"forwarded by the term", [](cycle_ctx *c) { c->sig.dp.t_agu1_fwd = 1; }, 0x5555, 0},
        {"ep forwarded",
         [](cycle_ctx *c) {
             cw_put(c->ctl_m2, cw2("ep_addr"), true);
             c->sig.dp.t_ep_fwd = 1;
         },
         0x5555, 1},
    };
    for (const row &r : rows) {
        clear_pipeline();
        clear_words();
        side->regs[reg_r2] = 0x100;
        side->regs[68] = 0x680;
        side->regs[reg_ep] = 0xe0;
        m2(cw2("unit1"));
        m2(cw2("unit1_x"));
        c->sig.agu.agu1_rn = reg_r2;
        w().agu1_upd = 0x5555;
        r.set(c);
        pipe_dp_first_address(c);
        EXPECT_EQ(w().agu1_addr, r.addr1) << r.what;
        EXPECT_EQ(d().agu1_fwds, r.fwds) << r.what;
        EXPECT_EQ(w().xab_1, r.addr1) << r.what;
    }
    // Unit 2 from r6 and its internal register 67.
    clear_pipeline();
    clear_words();
    side->regs[reg_r6] = 0x600;
    m2(cw2("unit2"));
    m2(cw2("unit2_y"));
    c->sig.agu.agu2_rn = reg_r6;
    pipe_dp_first_address(c);
    EXPECT_EQ(w().agu2_addr, 0x600u);
    EXPECT_EQ(w().xab_2, 0x600u);
    EXPECT_EQ(d().dab_sel, 0);
    EXPECT_EQ(w().data_addr, 0x600u);
}

// Which unit's address the data bus carries, and the peripheral boundary
// in 16-bit mode.
TEST_F(DatapathAddress, DataAddressSelect) {
    struct row {
        const char *what;
        bool x1, y1, x2, y2;
        uint32_t a1, a2;
        uint8_t dab;
    };
    const row rows[] = {
        {"unit 1 to X", true, false, false, false, 0x10, 0x20, 1},
        {"unit 1 to Y", false, true, false, false, 0x10, 0x20, 1},
        {"unit 2 to X", false, false, true, false, 0x10, 0x20, 0},
        {"unit 2 to Y", false, false, false, true, 0x10, 0x20, 0},
        {"X by 1, Y by 2, X internal", true, false, false, true, 0x10, 0x20, 0},
        {"X by 1, Y by 2, X peripheral", true, false, false, true, 0xffc0, 0x20, 1},
        {"X by 2, Y by 1, X internal", false, true, true, false, 0x10, 0x20, 1},
        {"X by 2, Y by 1, X peripheral", false, true, true, false, 0x10, 0xffc0, 0},
    };
    for (const row &r : rows) {
        clear_pipeline();
        clear_words();
        m2(cw2("unit1"));
        m2(cw2("unit2"));
        m2(cw2("unit1_x"), r.x1);
        m2(cw2("unit1_y"), r.y1);
        m2(cw2("unit2_x"), r.x2);
        m2(cw2("unit2_y"), r.y2);
        c->sig.port.sr_b13 = 1;
        side->regs[reg_r1] = r.a1;
        side->regs[reg_r5] = r.a2;
        c->sig.agu.agu1_rn = reg_r1;
        c->sig.agu.agu2_rn = reg_r5;
        pipe_dp_first_address(c);
        EXPECT_EQ(d().dab_sel, r.dab) << r.what;
        EXPECT_EQ(w().data_addr, r.dab ? r.a1 : r.a2) << r.what;
    }
    // In 16-bit mode only the low 16 bits decide: 0x12ff90 is peripheral.
    clear_pipeline();
    clear_words();
    m2(cw2("unit1"));
    m2(cw2("unit1_x"));
    c->sig.port.sr_b13 = 1;
    side->regs[reg_r0] = 0x12ff90;
    c->sig.agu.agu1_rn = reg_r0;
    pipe_dp_first_address(c);
    EXPECT_EQ(c->sig.agu.x_outside, 1);
    EXPECT_EQ(c->sig.agu.x_low, 0);
    EXPECT_EQ(d().x_int_req, 0);
}

TEST_F(DatapathAddress, ProgramAddress) {
    clear_pipeline();
    clear_words();
    c->lat.fetch_next_pc = 0x41;
    pipe_dp_first_address(c);
    EXPECT_EQ(c->lat.port.p_access_addr, 0x42u) << "straight-line flow";
    // The vector, a jump and the units, the last one winning.
    clear_pipeline();
    side->regs[reg_vba] = 0x1237;
    d().t_vsecond = 1;
    pipe_dp_first_address(c);
    EXPECT_EQ(c->lat.port.p_access_addr, 0x1237u);
    EXPECT_EQ(side->regs[reg_vba], 0x1236u) << "bit 0 of vba is cleared at the vector fetch";
    clear_pipeline();
    d().t_vfetch = 1;
    d().t_jump = 1;
    c->lat.flow.pc_next = 0x300;
    pipe_dp_first_address(c);
    EXPECT_EQ(c->lat.port.p_access_addr, 0x300u);
    EXPECT_EQ(d().p_access_class, core_mem_classify(space_p, 0x300));
    clear_pipeline();
    m2(cw2("unit1"));
    m2(cw2("unit1_p"));
    side->regs[reg_r3] = 0x2222;
    c->sig.agu.agu1_rn = reg_r3;
    d().t_jump = 1;
    d().t_la_load = 1;
    d().t_pa_load = 1;
    cw_put(c->ctl_m3, cw3("pc_base"), true);
    pipe_dp_first_address(c);
    EXPECT_EQ(c->lat.port.p_access_addr, 0x2222u);
    EXPECT_EQ(w().la_next, 0x2222u);
    EXPECT_EQ(w().pc_base, 0x2222u);
    // While the fetch stream holds, nothing moves.
    clear_pipeline();
    clear_words();
    c->lat.port.p_access_addr = 0x5;
    d().pfs_hold = 1;
    d().t_jump = 1;
    pipe_dp_first_address(c);
    EXPECT_EQ(c->lat.port.p_access_addr, 0x5u);
}

// The fetch unit's terms and then the reads, as the second half runs them.
void fetch_and_read(cycle_ctx *c, int compact) {
    pipe_dp_second_fetch(c, compact);
    pipe_dp_second_reads(c, compact);
}

TEST_F(DatapathAddress, ReadsOfACycle) {
    put(space_x, 0x10, 0x111111);
    put(space_x, 0x11, 0x222222);
    put(space_y, 0x20, 0x333333);
    put(space_y, 0x21, 0x444444);
    put(space_p, 0x30, 0x555555);
    for (bool stalled : {false, true}) {
        clear_pipeline();
        c->lat.x_data_in = c->lat.y_data_in = 0;
        c->sig.mcdis1 = stalled;
        c->sig.cont_ok = 1;
        c->sig.port.fetch_go = 1;
        c->sig.port.fetch_valid = 1;
        c->sig.port.req_enable = 1;
        c->lat.fetch_pc = 0x30;
        d().x_rd_en_1 = d().x_rd_en_2 = d().y_rd_en_1 = d().y_rd_en_2 = 1;
        w().x_rd_addr_1 = 0x10;
        w().x_rd_addr_2 = 0x11;
        w().y_rd_addr_1 = 0x20;
        w().y_rd_addr_2 = 0x21;
        fetch_and_read(c, stalled);
        // The internal RAM's words are 16 bits: the top byte that the
        // fixture put there whole does not reach the data words.
        EXPECT_EQ(c->lat.x_data_in, stalled ? 0u : 0x1111u) << stalled;
        EXPECT_EQ(c->lat.y_data_in, stalled ? 0u : 0x3333u) << stalled;
        EXPECT_EQ(c->lat.sw.xfer_word, 0x444444u) << stalled << ": the second accesses go on";
        EXPECT_EQ(c->lat.dec.pdb, 0x555555u) << stalled << ": so does the program read";
    }
    // A stalled program fetch reads nothing; nor does a first pass.
    clear_pipeline();
    c->lat.dec.pdb = 0;
    c->sig.port.fetch_valid = 1;
    c->sig.port.fetch_go = 1;
    c->lat.fetch_pc = 0x30;
    c->sig.ws_stall = 1;
    c->sig.cont_ok = 1;
    fetch_and_read(c, 0);
    EXPECT_EQ(d().p_block, 1);
    EXPECT_EQ(c->lat.dec.pdb, 0u);
    clear_pipeline();
    c->phase = phase_4200;
    c->sig.port.fetch_valid = c->sig.port.fetch_go = c->sig.cont_ok = 1;
    c->lat.fetch_pc = 0x30;
    fetch_and_read(c, 0);
    EXPECT_EQ(c->lat.dec.pdb, 0u);
    c->phase = phase_10200;
}

TEST_F(DatapathAddress, PageTermsAndLoadEnables) {
    struct row {
        const char *what;
        uint32_t addr2, bus;
        bool term, load;
        uint8_t hit;
    };
    const row rows[] = {
        {"same page", 0x1340, 0x1320, true, true, 1},
        {"another page", 0x1440, 0x1320, true, true, 0},
        {"no second-bus term", 0x1340, 0x1320, false, true, 0},
        {"no load", 0x1340, 0x1320, true, false, 0},
        {"peripheral space", 0xffff81, 0xffff20, true, true, 0},
        {"the boundary itself", 0xffff80, 0xffff20, true, true, 1},
    };
    for (const row &r : rows) {
        clear_pipeline();
        c->sig.port.bus2_free = 1;
        w().addr2_in = r.addr2;
        w().x_addr_bus = r.bus;
        d().t_x_bus2_a = r.term;
        d().x_ld_1 = r.load;
        fetch_and_read(c, 0);
        EXPECT_EQ(d().x_page_hit, r.hit) << r.what;
        EXPECT_EQ(c->sig.port.bus2_free, !r.hit) << r.what;
        EXPECT_EQ(w().x_wr_addr_2, r.addr2) << r.what;
    }
    // The load enables of the next first half; a stalled cycle keeps the
    // pending flag.
    clear_pipeline();
    d().t_x_bus_a = 1;
    fetch_and_read(c, 0);
    EXPECT_EQ(d().x_ld_1, 1);
    EXPECT_EQ(d().x_pend, 1);
    d().t_x_bus_a = 0;
    c->sig.mcdis1 = 1;
    fetch_and_read(c, 1);
    EXPECT_EQ(d().x_pend, 1);
    c->sig.mcdis1 = 0;
    fetch_and_read(c, 0);
    EXPECT_EQ(d().x_pend, 0);
    clear_pipeline();
    d().t_x_bus_a = 1;
    c->sig.port_step = 1;
    fetch_and_read(c, 0);
    EXPECT_EQ(d().x_ld_1, 0);
}

// Every next address is cut to 16 bits in 16-bit mode (sr bit 13, which
// every pipeline write of sr sets).
TEST_F(DatapathAddress, NextAddresses) {
    for (uint32_t sr : {0x22000u, 0x20000u}) {
        clear_pipeline();
        side->regs[reg_sr] = sr;
        w().x_addr_bus = 0x12345;
        w().y_addr_bus = 0xabcdef;
        w().paddr = 0x1ffff;
        c->sig.port.bus2_free = 1;
        d().t_x_bus2_a = d().t_p_bus2 = 1;
        pipe_dp_second_late(c, 1);
        const bool short_mode = sr & 0x2000;
        EXPECT_EQ(w().x_wr_addr_1, short_mode ? 0x2345u : 0x12345u);
        EXPECT_EQ(w().y_wr_addr_1, short_mode ? 0xcdefu : 0xabcdefu);
        EXPECT_EQ(w().p_wr_addr_1, short_mode ? 0xffffu : 0x1ffffu);
        EXPECT_EQ(d().x_ld_2, 1);
        EXPECT_EQ(d().p_ld_2, 1);
        EXPECT_EQ(d().p_ld_2b, 0) << "the second P flag needs the request enable";
    }
}

// The address arithmetic at the end of the cycle.
TEST_F(DatapathAddress, AddressArithmetic) {
    clear_pipeline();
    side->regs[reg_sr] = 0x22000;
    w().agu1_addr = 0x100;
    w().agu1_nval = 3;
    w().agu1_mval = 0xffff;
    w().agu2_addr = 0x10;
    w().agu2_nval = 1;
    w().agu2_mval = 0xffff;
    d().t_ar1 = d().t_ar2 = 1;
    d().t_sub2 = 1;
    pipe_dp_second_late(c, 0);
    EXPECT_EQ(w().agu1_upd, 0x103u);
    EXPECT_EQ(w().agu2_upd, 0xfu);
    w().agu1_upd = 7;
    pipe_dp_second_late(c, 1);
    EXPECT_EQ(w().agu1_upd, 7u) << "not while the cycle is held";
}

// The data written by the write requests of the first half.
TEST_F(DatapathAddress, WriteRequests) {
    clear_pipeline();
    c->phase = phase_1100;
    c->lat.x_data_in = 0xa1;
    c->lat.y_data_in = 0xb2;
    c->lat.dec.pdb = 0xc3;
    c->lat.sw.xfer_word = 0xd4;
    w().x_wr_addr_1 = 0x40;
    w().x_wr_addr_2 = 0x41;
    w().y_wr_addr_1 = 0x42;
    w().p_wr_addr_2 = 0x43;
    d().t_x_wr1 = d().t_x_wr2 = d().t_y_wr1 = d().t_p_wr2 = 1;
    d().x_page_hit = 1;
    pipe_dp_first_memory(c, 1);
    uint32_t v = 0;
    core_mem_read(space_x, 0x40, &v);
    EXPECT_EQ(v, 0xa1u);
    core_mem_read(space_x, 0x41, &v);
    EXPECT_EQ(v, 0xd4u);
    core_mem_read(space_y, 0x42, &v);
    EXPECT_EQ(v, 0xb2u);
    core_mem_read(space_p, 0x43, &v);
    EXPECT_EQ(v, 0xd4u);
    EXPECT_EQ(d().x_page_hit, 0);
    // The request addresses move on as the read addresses.
    EXPECT_EQ(w().x_rd_addr_1, 0x40u);
    EXPECT_EQ(w().x_rd_addr_2, 0x41u);
    EXPECT_EQ(w().y_rd_addr_1, 0x42u);
    EXPECT_EQ(w().p_rd_addr_2, 0x43u);
}

} // namespace
