// The register side of the datapath: the port numbers, the read-port
// views, the stack read port and the sp, sc and index arithmetic, the omr
// status bits and the stack-error request, the write port and the
// immediates, the control-register interlock and the late classes.
#include <gtest/gtest.h>

#include "pipeline/cw_bits.h"
#include "pipeline/pipe_regcode.h"
#include "tests/pipeline/dp_fixture.h"

namespace {

// wr_reg names only program-control registers (codes 48-63); move_reg
// names any register, r, n and m included.
TEST(DatapathPorts, PortAndMoveNumbers) {
    for (uint32_t code = 0; code < 64; code++) {
        const uint8_t wr = pipe_port_reg_number(code, true);
        EXPECT_EQ(wr, code >= 48 ? pipe_reg_code_table[code] : 0) << "code " << code;
        EXPECT_EQ(pipe_port_reg_number(code, false), 0) << "code " << code;
        EXPECT_EQ(pipe_move_reg_number(code, true), pipe_reg_code_table[code]);
        EXPECT_EQ(pipe_move_reg_number(code, false), 0);
        EXPECT_EQ(pipe_move_reg_number(code | 0x40, false), pipe_reg_code_table[code]);
    }
    EXPECT_EQ(pipe_move_reg_number(0x13, true), reg_r3);
    EXPECT_EQ(pipe_move_reg_number(0x1d, true), reg_n5);
    EXPECT_EQ(pipe_move_reg_number(0x22, true), reg_m2);
    EXPECT_EQ(pipe_port_reg_number(0x3b, true), reg_sp);
}

TEST(DatapathPorts, StackArithmetic) {
    // sp: -2 unless kept, +1 when incremented; no wrap here.
    EXPECT_EQ(pipe_sp_step(0x10, true, false), 0x10u);
    EXPECT_EQ(pipe_sp_step(0x10, true, true), 0x11u);
    EXPECT_EQ(pipe_sp_step(0x10, false, true), 0x0fu + 0x1000000u);
    EXPECT_EQ(pipe_sp_step(0x10, false, false), 0x0eu + 0x1000000u);
    EXPECT_EQ(pipe_sp_step(0, false, true) & 0xffffff, 0xffffffu);
    // sc: 5 bits, wrapping.
    struct {
        uint32_t sc;
        bool keep, inc;
        uint8_t next;
    } const sc_rows[] = {
        {0, false, false, 30}, {0, false, true, 31}, {31, true, true, 0},
        {5, false, true, 4},   {5, true, false, 5},  {1, false, false, 31},
    };
    for (const auto &r : sc_rows)
        EXPECT_EQ(pipe_sc_step(r.sc, r.keep, r.inc), r.next) << r.sc << " " << r.keep << r.inc;
    // Stack index: base + adj + 12 when adj has low bits, + carry, 4 bits.
    EXPECT_EQ(pipe_ss_index_step(15, 0, true), 0);
    EXPECT_EQ(pipe_ss_index_step(2, 1, false), 15);
    EXPECT_EQ(pipe_ss_index_step(2, 0, false), 2);
    EXPECT_EQ(pipe_ss_index_step(7, 4, true), 12);
}

struct DatapathRegs : DatapathFixture {};

// The program's view through the read port.
TEST_F(DatapathRegs, ReadPortViews) {
    struct row {
        const char *what;
        uint32_t reg, value;
        uint32_t omr;
        uint32_t view;
    };
    const row rows[] = {
        {"omr fields 16-20 to 8-12, 8 to 5", reg_omr, 0x1f815f, 0x1f815f, 0x9f7f},
        {"omr bit 16 alone", reg_omr, 0x010000, 0x010000, 0x0100},
        {"sr fields 20-21 to 13-14, 16 to 12", reg_sr, 0x33afff, 0, 0xffff},
        {"sr constant bits 13 and 17 are not seen", reg_sr, 0x22000, 0, 0},
        {"sp in 6 bits", reg_sp, 0x7f, 0, 0x3f},
        {"sp whole with omr bit 20", reg_sp, 0x7f, 0x100000, 0x7f},
        {"sc in 5 bits", reg_sc, 0x3f, 0, 0x1f},
        {"vba in bits 8-15, without its low byte", reg_vba, 0x1234ab, 0, 0x003400},
        {"vba's bits 16-23 are not seen", reg_vba, 0xff0000, 0, 0},
        {"la as stored", reg_la, 0x4321, 0, 0x4321},
    };
    for (const row &r : rows) {
        clear_pipeline();
        side->regs[reg_omr] = r.omr;
        side->regs[r.reg] = r.value;
        d().rd_reg = uint8_t(r.reg);
        w().rd_value = 0xdead;
        pipe_dp_first_regs(c);
        EXPECT_EQ(w().rd_value, r.view) << r.what;
        EXPECT_EQ(d().rd_req, 1) << r.what;
    }
    // ssh and ssl (and their aliases 74, 75) read the stack read port.
    for (uint32_t k = 0; k < 16; k++) {
        side->ssh_stack[k] = 0x100 + k;
        side->ssl_stack[k] = 0x200 + k;
    }
    for (uint32_t reg : {uint32_t(reg_ssh), 74u, uint32_t(reg_ssl), 75u}) {
        clear_pipeline();
        d().ss_index_s = 6;
        d().rd_reg = uint8_t(reg);
        pipe_dp_first_regs(c);
        const bool high = reg == reg_ssh || reg == 74;
        EXPECT_EQ(w().rd_value, high ? 0x106u : 0x206u) << reg;
    }
    // No read request: the value is cleared.
    clear_pipeline();
    w().rd_value = 0x55;
    pipe_dp_first_regs(c);
    EXPECT_EQ(d().rd_req, 0);
    EXPECT_EQ(w().rd_value, 0u);
}

TEST_F(DatapathRegs, StackReadPort) {
    for (uint32_t k = 0; k < 16; k++) {
        side->ssh_stack[k] = 0x100 + k;
        side->ssl_stack[k] = 0x200 + k;
    }
    struct row {
        const char *what;
        uint8_t index_s;
        bool pop;
        uint8_t index;
    };
    const row rows[] = {
        {"read at the index", 5, false, 5},
        {"a pop reads one lower", 5, true, 4},
        {"a pop at 0 wraps to 15", 0, true, 15},
    };
    for (const row &r : rows) {
        clear_pipeline();
        w().ssh_read = w().ssl_read = w().ssh_bus = w().la_next = w().ss_sr_word = 0xaaaa;
        d().ss_index_s = r.index_s;
        d().t_pop = r.pop;
        d().ssh_widx = d().ssl_widx = 3;
        pipe_dp_first_regs(c);
        EXPECT_EQ(d().ss_index, r.index) << r.what;
        EXPECT_EQ(d().ssh_widx, -1) << r.what;
        EXPECT_EQ(d().ssl_widx, -1) << r.what;
        EXPECT_EQ(w().ssh_top, 0x100u + r.index) << r.what;
        EXPECT_EQ(w().ssl_top, 0x200u + r.index) << r.what;
        if (r.pop) {
            EXPECT_EQ(w().ssh_bus, 0x100u + r.index) << r.what;
            EXPECT_EQ(w().la_next, 0x100u + r.index) << r.what;
            EXPECT_EQ(w().ss_sr_word, 0x200u + r.index) << r.what;
            EXPECT_EQ(w().lc_next, 0x200u + r.index) << r.what << ": lc pops from ssl";
            EXPECT_EQ(w().ssh_read, 0xaaaau) << r.what;
        } else {
            EXPECT_EQ(w().ssh_read, 0x100u + r.index) << r.what;
            EXPECT_EQ(w().ssl_read, 0x200u + r.index) << r.what;
            EXPECT_EQ(w().ssh_bus, 0xaaaau) << r.what;
        }
    }
    // The next index from sp_sample (an sp load) or the index copy, the
    // adjust from the low counter bits, and the push.
    clear_pipeline();
    side->regs[reg_sp] = 0x2b;
    d().t_sp_sample_en = 1;
    d().t_sp_load = 1;
    d().t_push = 1;
    pipe_dp_first_regs(c);
    EXPECT_EQ(w().sp_sample, 0x2bu);
    EXPECT_EQ(d().ss_index_next, 0xc);
    clear_pipeline();
    d().ss_index_s = 2;
    d().t_adj_en = 1;
    d().sc_low = 0;
    pipe_dp_first_regs(c);
    EXPECT_EQ(d().ss_index_next, 15) << "2 + 1 + 12";
    // sp_next and sc_next from the samples.
    clear_pipeline();
    side->regs[reg_sp] = 0x20;
    side->regs[reg_sc] = 0x23;
    d().t_sp_sample_en = d().t_sc_en = 1;
    d().t_sp_keep = 1;
    d().t_sp_inc = 1;
    pipe_dp_first_regs(c);
    EXPECT_EQ(d().sc_cur, 3) << "sc is sampled in 5 bits";
    EXPECT_EQ(w().sp_next, 0x21u);
    EXPECT_EQ(d().sc_next, 1) << "3 - 2 unless kept";
}

TEST_F(DatapathRegs, LoopFlags) {
    struct row {
        const char *what;
        void (*set)(cycle_dp_signals &);
        uint32_t ssl_read;
        uint32_t flags;
    };
    const row rows[] = {
        {"ssl flags", [](cycle_dp_signals &d) { d.t_ssl_flag_en = 1; }, 0x18000, 0x18000},
        {"no enable", [](cycle_dp_signals &) {}, 0x18000, 0},
        {"held", [](cycle_dp_signals &d) { d.t_ssl_flag_en = d.t_loop_hold = 1; }, 0x18000, 0},
        {"held, overridden",
         [](cycle_dp_signals &d) { d.t_ssl_flag_en = d.t_loop_hold = d.t_loop_override = 1; }, 0x8000,
         0x8000},
        {"the two flag words ANDed",
         [](cycle_dp_signals &d) { d.t_flag15_a = d.t_flag16_a = d.t_flag16_b = 1; }, 0, 0x10000},
        {"update and active", [](cycle_dp_signals &d) { d.t_flag_update = d.t_loop_active = 1; }, 0,
         0x18000},
    };
    for (const row &r : rows) {
        clear_pipeline();
        w().ssl_read = r.ssl_read;
        w().loop_flags = 0x18001;
        d().ss_index_s = 1;
        side->ssl_stack[1] = r.ssl_read;
        r.set(d());
        pipe_dp_first_regs(c);
        EXPECT_EQ(w().loop_flags & 0x18000, r.flags) << r.what;
        EXPECT_EQ(w().loop_flags & 1, 1u) << r.what << ": other bits kept";
    }
    // A pop keeps the popped flags for a restore.
    clear_pipeline();
    w().ssl_read = 0x10000;
    d().t_pop = 1;
    d().t_restore_en = 1;
    d().t_loop_sel = 1;
    pipe_dp_first_regs(c);
    EXPECT_EQ(w().loop_flags & 0x18000, 0x10000u);
    EXPECT_EQ(d().loop_flag, 0);
}

// Stack error: its condition followed in every first half.
TEST_F(DatapathRegs, StackErrorRequest) {
    // The first half follows the stack error's condition but raises no
    // request: the instruction-level step enters the vector itself.
    const struct {
        uint32_t sp, omr;
        uint8_t seen;
    } rows[] = {
        {0x10, 0, 1},        // sp's error bit
        {0x10, 0x100000, 0}, // extended stack: sp bit 4 is no error
        {0x0, 0x120000, 1},  // omr bit 17
        {0x0, 0, 0},
    };
    clear_pipeline();
    for (const auto &r : rows) {
        c->irq_pend_a = 0;
        side->regs[reg_sp] = r.sp;
        side->regs[reg_omr] = r.omr;
        pipe_dp_first_regs(c);
        EXPECT_EQ(c->irq_pend_a & 2, 0u) << r.sp << " " << r.omr;
        EXPECT_EQ(d().stack_err_seen, r.seen) << r.sp << " " << r.omr;
    }
}

// The stack-extension status bits of omr (17-19), none when the port
// writes omr itself.
TEST_F(DatapathRegs, OmrStatusBits) {
    struct row {
        const char *what;
        uint32_t omr;
        uint32_t code; // port-1 code for wr_reg
        uint8_t rd_reg;
        void (*set)(cycle_dp_signals &);
        uint32_t expect;
    };
    const auto none = [](cycle_dp_signals &) {};
    const row rows[] = {
        {"read of the extended ssh", 0x100000, 0, 74, none, 0x180000},
        {"write of the extended ssh", 0x100000, 0x32, 0, none, 0x180000},
        {"not without the extension", 0, 0x32, 74, none, 0},
        {"push at sz", 0x100000, 0, 0, [](cycle_dp_signals &d) { d.sp_eq_sz = d.t_push_term = 1; }, 0x140000},
        {"push at sz, pop held", 0x100000, 0, 0,
         [](cycle_dp_signals &d) { d.sp_eq_sz = d.t_push_term = d.t_pop_hold = 1; }, 0x100000},
        // An empty stack is no underflow: EUN comes from the pop.
        {"busy in the second half", 0x100000, 0, 0, [](cycle_dp_signals &d) { d.sse_busy_s = 1; }, 0x100000},
        {"the port writes omr", 0x100000, 0x3a, 74, none, 0x100000},
    };
    for (const row &r : rows) {
        clear_pipeline();
        side->regs[reg_omr] = r.omr;
        side->regs[reg_sp] = 0;
        if (r.code) port_code(r.code);
        d().rd_reg = r.rd_reg;
        r.set(d());
        pipe_dp_first_regs(c);
        EXPECT_EQ(side->regs[reg_omr], r.expect) << r.what;
    }
}

// The stack extension is busy when an sp of at most 3 with clear low bits
// is sampled on the extended stack and not decremented; omr's EUN stays
// clear (only a pop from the empty stack sets it).
TEST_F(DatapathRegs, StackExtensionBusy) {
    struct row {
        uint32_t sp;
        bool keep;
        uint32_t omr;
        uint8_t busy;
    };
    const row rows[] = {
        {0x0, true, 0x100000, 1}, {0x4, true, 0x100000, 0}, {0x1, true, 0x100000, 0},
        {0x0, false, 0x100000, 0}, {0x0, true, 0, 0},
    };
    for (const row &r : rows) {
        clear_pipeline();
        side->regs[reg_omr] = r.omr;
        side->regs[reg_sp] = r.sp;
        d().t_sp_sample_en = 1;
        d().t_sp_keep = r.keep;
        pipe_dp_first_regs(c);
        EXPECT_EQ(d().sp_small, r.sp < 4) << r.sp;
        pipe_dp_second_regs(c);
        EXPECT_EQ(d().sse_busy, r.busy) << r.sp << " " << r.keep;
        pipe_dp_first_regs(c);
        EXPECT_EQ(side->regs[reg_omr] & 0x20000, 0u) << r.sp;
    }
}

struct DatapathWrite : DatapathFixture {
    // Runs the first half's port number and the second half's write port.
    void write(uint32_t code, uint32_t value) {
        clear_pipeline();
        port_code(code);
        pipe_dp_first_regs(c);
        w().wr_value = value;
        pipe_dp_second_regs(c);
    }
};

TEST_F(DatapathWrite, WritePort) {
    struct row {
        const char *what;
        uint32_t code, reg, before, value, after;
    };
    const row rows[] = {
        {"omr from the image", 0x3a, reg_omr, 0, 0x1f25, 0x1f0105},
        {"sr sets bits 13 and 17", 0x39, reg_sr, 0, 0, 0x22000},
        {"sr fields", 0x39, reg_sr, 0, 0x7001, 0x332001},
        {"vba keeps its low byte and takes bits 8-15", 0x30, reg_vba, 0xab, 0x123456, 0x0034ab},
        {"vba takes no bits 16-23", 0x30, reg_vba, 0x12, 0xffffff, 0x00ff12},
        {"la", 0x3e, reg_la, 0, 0x1234, 0x1234},
        {"lc is not written by the port", 0x3f, reg_lc, 7, 0x1234, 7},
        {"r3 is no port register", 0x13, reg_r3, 9, 0x1234, 9},
    };
    for (const row &r : rows) {
        side->regs[r.reg] = r.before;
        write(r.code, r.value);
        EXPECT_EQ(side->regs[r.reg], r.after) << r.what;
        EXPECT_EQ(d().rd_reg, d().wr_reg) << r.what << ": the read port's number by the same rule";
    }
    // sp keeps six bits (pointer, SE, UF) with the stack extension off
    // (omr bit 20 in the pipeline's layout) and the moved word with it on.
    const struct {
        uint32_t omr, after;
    } sp_rows[] = {{0, 0x16}, {0x100000, 0x3456}};
    for (const auto &r : sp_rows) {
        side->regs[reg_omr] = r.omr;
        side->regs[reg_sp] = 0x2f;
        write(0x3b, 0x3456);
        EXPECT_EQ(side->regs[reg_sp], r.after) << "sp with omr " << r.omr;
    }
    side->regs[reg_omr] = 0;
    // ssh, ssl and the aliases go to the stack write data.
    for (uint32_t code : {0x3cu, 0x32u}) {
        write(code, 0x4444);
        EXPECT_EQ(w().ssh_wdata, 0x4444u) << code;
        EXPECT_EQ(d().ssh_widx, d().ss_index_next) << code;
        EXPECT_EQ(d().ssl_widx, -1) << code;
    }
    for (uint32_t code : {0x3du, 0x33u}) {
        write(code, 0x5555);
        EXPECT_EQ(w().ssl_wdata, 0x5555u) << code;
        EXPECT_EQ(d().ssl_widx, d().ss_index_next) << code;
    }
}

TEST_F(DatapathWrite, Immediates) {
    struct row {
        const char *what;
        void (*set)(cycle_dp_signals &);
        uint32_t reg, before, value, after;
    };
    const row rows[] = {
        {"or to omr", [](cycle_dp_signals &d) { d.t_omr_or = 1; }, reg_omr, 0x3, 0x0120, 0x10103},
        {"and to omr", [](cycle_dp_signals &d) { d.t_omr_and = 1; }, reg_omr, 0x1f0103, 0x0102, 0x10002},
        {"or to sr", [](cycle_dp_signals &d) { d.t_sr_or = 1; }, reg_sr, 0x22000, 0x4001, 0x222001},
        {"and to sr keeps 13 and 17", [](cycle_dp_signals &d) { d.t_sr_and = 1; }, reg_sr, 0x3230ff, 0x00f0,
         0x220f0},
    };
    for (const row &r : rows) {
        clear_pipeline();
        side->regs[r.reg] = r.before;
        w().wr_value = r.value;
        r.set(d());
        pipe_dp_second_regs(c);
        EXPECT_EQ(side->regs[r.reg], r.after) << r.what;
    }
    // The mode samples follow the new omr.
    EXPECT_EQ(c->sig.port.omr_b4, 0);
    side->regs[reg_omr] = 0x8410;
    clear_pipeline();
    pipe_dp_second_regs(c);
    EXPECT_EQ(c->sig.port.omr_b4, 1);
    EXPECT_EQ(d().omr_b10, 1);
    EXPECT_EQ(c->sig.port.omr_b15, 1);
}

// sp is written field by field; sc wraps in 5 bits.
TEST_F(DatapathWrite, StackPointerFieldsAndCounter) {
    struct row {
        const char *what;
        bool hi, mid, lo;
        uint32_t after;
    };
    // sp 0x3f pushed: sp_next 0x40.
    const row rows[] = {
        {"all fields", true, true, true, 0x40},
        {"low field only", false, false, true, 0x30},
        {"upper field only", true, false, false, 0x7f},
        {"middle field only", false, true, false, 0x0f},
        {"no field", false, false, false, 0x3f},
    };
    // The fields count in full with the stack extension on (omr bit 20).
    for (const row &r : rows) {
        clear_pipeline();
        side->regs[reg_omr] |= 0x100000;
        side->regs[reg_sp] = 0x3f;
        w().sp_sample = 0x3f;
        d().t_sp_keep = d().t_sp_inc = 1;
        d().t_sp_wr_hi = r.hi;
        d().t_sp_wr_mid = r.mid;
        d().t_sp_wr_lo = r.lo;
        pipe_dp_second_regs(c);
        EXPECT_EQ(w().sp_next, 0x40u) << r.what;
        EXPECT_EQ(side->regs[reg_sp], r.after) << r.what;
    }
    // With it off sp keeps six bits, SE and UF once set staying set: a
    // push past the top, a push from the full stack, a pop from the empty
    // one and a pop below the full top.
    const struct {
        uint32_t sp;
        bool push;
        uint32_t after;
    } six[] = {{0x0f, true, 0x10}, {0x3f, true, 0x30}, {0x00, false, 0x3f}, {0x10, false, 0x1f}};
    for (const auto &r : six) {
        clear_pipeline();
        side->regs[reg_omr] &= ~0x100000u;
        side->regs[reg_sp] = r.sp;
        w().sp_sample = r.sp;
        d().t_sp_keep = r.push;
        d().t_sp_inc = 1;
        d().t_sp_wr_hi = d().t_sp_wr_mid = d().t_sp_wr_lo = 1;
        pipe_dp_second_regs(c);
        EXPECT_EQ(side->regs[reg_sp], r.after) << "sp " << r.sp << (r.push ? " pushed" : " popped");
    }
    for (bool carry : {false, true}) {
        clear_pipeline();
        d().sc_cur = 0;
        d().t_sc_inc = carry;
        d().t_sc_wr = 1;
        d().t_sc_low_en = 1;
        pipe_dp_second_regs(c);
        EXPECT_EQ(d().sc_next, carry ? 31 : 30);
        EXPECT_EQ(side->regs[reg_sc], carry ? 31u : 30u);
        EXPECT_EQ(d().sc_low, carry ? 3 : 2);
        EXPECT_EQ(d().stk_full, 1) << "bit 4 of the counter";
    }
    // The index of the next first half, from sp_sample and the step.
    clear_pipeline();
    w().sp_sample = 0x1f;
    d().t_ss_step = 1;
    pipe_dp_second_regs(c);
    EXPECT_EQ(d().ss_index_s, 0);
    EXPECT_EQ(d().ss_index, 0);
    // Stack-state flags.
    struct flag_row {
        uint8_t sc;
        bool push, pop, ext;
        uint8_t full, near_full, extended, empty, one_left, low;
    };
    const flag_row flags[] = {
        {15, false, false, false, 1, 0, 1, 0, 0, 0}, {15, false, false, true, 0, 0, 1, 0, 0, 0},
        {14, true, false, false, 0, 1, 1, 0, 0, 0},  {0, false, false, false, 0, 0, 0, 1, 0, 0},
        {2, false, true, false, 0, 0, 0, 1, 0, 1},   {1, false, false, false, 0, 0, 0, 0, 1, 0},
        {3, false, false, false, 0, 0, 0, 0, 0, 1},
    };
    for (const flag_row &f : flags) {
        clear_pipeline();
        d().sc_cur = f.sc;
        d().t_sc_keep = 1;
        d().t_push = f.push;
        d().t_pop = f.pop;
        d().t_ext_mode = f.ext;
        pipe_dp_second_regs(c);
        const int sc = f.sc;
        EXPECT_EQ(d().stk_full, f.full) << sc;
        EXPECT_EQ(d().stk_near_full, f.near_full) << sc;
        EXPECT_EQ(d().stk_ext, f.extended) << sc;
        EXPECT_EQ(d().stk_empty, f.empty) << sc;
        EXPECT_EQ(d().stk_one_left, f.one_left) << sc;
        EXPECT_EQ(d().stk_low, f.low) << sc;
    }
}

TEST_F(DatapathWrite, LoopRegisters) {
    clear_pipeline();
    w().la_next = 0x1234;
    w().lc_next = 0x0002;
    d().t_la_wr = d().t_lc_wr = 1;
    d().lc_is_one = 1;
    pipe_dp_second_regs(c);
    EXPECT_EQ(side->regs[reg_la], 0x1234u);
    EXPECT_EQ(side->regs[reg_lc], 0x0002u);
    EXPECT_EQ(d().lc_is_one, 0);
    // The address interlock holds la; a 16-bit count ignores the upper byte.
    clear_pipeline();
    side->regs[reg_la] = 0;
    w().la_next = 0x55;
    w().lc_next = 0x010001;
    d().t_la_wr = d().t_lc_wr = 1;
    d().t_count16 = 1;
    d().lc_is_one = 1;
    c->sig.flow.agu_wait = 1;
    pipe_dp_second_regs(c);
    EXPECT_EQ(side->regs[reg_la], 0u);
    EXPECT_EQ(d().lc_is_one, 1);
    // A loop push puts la and lc on the stack path.
    clear_pipeline();
    side->regs[reg_la] = 0x77;
    side->regs[reg_lc] = 0x9;
    d().t_loop_push = 1;
    pipe_dp_second_regs(c);
    EXPECT_EQ(w().ssh_bus, 0x77u);
    EXPECT_EQ(w().ss_sr_word, 0x9u);
}

TEST_F(DatapathWrite, ControlRegisterInterlock) {
    struct row {
        const char *what;
        uint32_t rcode_2, chain_2, chain_3;
        uint8_t sc_cur;
        void (*set)(cycle_dp_signals &);
        uint8_t hz, hz_a, hz_b;
    };
    const auto none = [](cycle_dp_signals &) {};
    const row rows[] = {
        {"sp one stage down", 0x3b, 0x3b, 0, 0, none, 1, 1, 0},
        {"sp through the stack port", 0x3b, 0x3b, 0, 0, [](cycle_dp_signals &d) { d.t_stack_port = 1; }, 0, 0, 1},
        {"sp two stages down", 0x3b, 0, 0x3b, 0, none, 1, 0, 0},
        {"another register", 0x3b, 0x3e, 0x3e, 0, none, 0, 0, 0},
        {"ssh alias, extension off", 0x3c, 0x32, 0, 0, none, 0, 0, 0},
        {"ssh alias, sc bit 0", 0x3c, 0x32, 0, 1, none, 1, 1, 0},
        {"ssh alias, extension term", 0x3c, 0x32, 0, 0, [](cycle_dp_signals &d) { d.t_stack_ext = 1; }, 1, 1, 0},
        {"ssl is not the ssh alias", 0x3d, 0x32, 0, 1, none, 0, 0, 0},
        {"ssh two stages down, ssh access", 0x3c, 0, 0x3c, 0, [](cycle_dp_signals &d) { d.t_ssh_access = 1; },
         0, 0, 0},
        {"ssh two stages down", 0x3c, 0, 0x3c, 0, none, 1, 0, 0},
    };
    for (const row &r : rows) {
        clear_pipeline();
        c->lat.dec.rcode_2 = r.rcode_2;
        c->sig.code.rc2_ctl = 1;
        c->lat.flow.rcode_1_2 = r.chain_2;
        c->lat.flow.rcode_1_3 = r.chain_3;
        d().sc_cur = r.sc_cur;
        r.set(d());
        pipe_dp_second_regs(c);
        EXPECT_EQ(d().ctl_raw_hz, r.hz) << r.what;
        EXPECT_EQ(c->sig.port.ctl_raw_hz_a, r.hz_a) << r.what;
        EXPECT_EQ(c->sig.port.ctl_raw_hz_b, r.hz_b) << r.what;
    }
}

TEST_F(DatapathWrite, LateDestinationClasses) {
    struct row {
        uint32_t code;
        uint8_t agu1, agu2, lc, alias, ctl;
    };
    const row rows[] = {
        {0x10, 1, 0, 0, 0, 0}, {0x1b, 1, 0, 0, 0, 0}, {0x23, 1, 0, 0, 0, 0}, {0x2a, 1, 0, 0, 0, 0},
        {0x14, 0, 1, 0, 0, 0}, {0x1f, 0, 1, 0, 0, 0}, {0x27, 0, 1, 0, 0, 0}, {0x3f, 0, 0, 1, 0, 0},
        {0x32, 0, 0, 0, 1, 1}, {0x33, 0, 0, 0, 1, 1}, {0x39, 0, 0, 0, 0, 1}, {0x05, 0, 0, 0, 0, 0},
    };
    for (const row &r : rows) {
        clear_pipeline();
        c->sig.flow.rc1_ctl_3 = 1;
        c->lat.flow.rcode_1_3 = r.code;
        pipe_dp_late_classes(c);
        EXPECT_EQ(d().late_dst_agu1, r.agu1) << std::hex << r.code;
        EXPECT_EQ(d().late_dst_agu2, r.agu2) << std::hex << r.code;
        EXPECT_EQ(d().late_dst_lc, r.lc) << std::hex << r.code;
        EXPECT_EQ(d().late_dst_ss_alias, r.alias) << std::hex << r.code;
        EXPECT_EQ(d().late_dst_ctl, r.ctl) << std::hex << r.code;
    }
    // Without a code two stages down only the pending control write counts,
    // and it makes the write port take the bus.
    clear_pipeline();
    c->lat.flow.rcode_1_3 = 0x39;
    d().t_pend_ctl = 1;
    pipe_dp_second_regs(c);
    EXPECT_EQ(d().late_dst_agu1 + d().late_dst_lc, 0);
    EXPECT_EQ(d().late_dst_ctl, 1);
    EXPECT_EQ(d().wr_from_bus, 1);
}

} // namespace
