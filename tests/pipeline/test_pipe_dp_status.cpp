// The end of the second half: the status and stack settle loop, the
// condition test, the ssh stack and the choice of the next program
// address, and the compact status update of a held cycle.
#include <gtest/gtest.h>

#include "pipeline/cw_bits.h"
#include "tests/pipeline/dp_fixture.h"

namespace {

// The fixture adds one step to the shared datapath setup: it puts a start value into the side
// block's sr and runs the settle loop once. Tests arm terms and latches first, call settle, then
// read sr back from the same place, so the loop both takes its input from side->regs and leaves
// its result there.
struct DatapathStatus : DatapathFixture {
    void settle(uint32_t sr) {
        side->regs[reg_sr] = sr;
        pipe_dp_settle_status(c);
    }
};

TEST_F(DatapathStatus, SettleLoopComposesSr) {
    struct row {
        const char *what;
        void (*set)(cycle_ctx *);
        uint32_t sr, after;
    };
    // Each row arms its terms through a captureless lambda, since set is a plain function pointer,
    // and gives sr before and after. The constant bits 0x22000 explain several results. The image
    // 0x6001 sets 0x300000 and bit 0 beside them. Interrupt status puts level 2 in as 0x200 and
    // drops bit 21, while bit 17 is back in the result because the constant bits are merged in
    // again.
    const row rows[] = {
        {"nothing changes", [](cycle_ctx *) {}, 0x22005, 0x22005},
        {"the sr image",
         [](cycle_ctx *c) {
             c->sig.dp.t_sr_image = 1;
             c->lat.dp.sr_image = 0x6001;
         },
         0x22000, 0x322001},
        {"interrupt status: mask bits, 17 and 21 cleared, the level set",
         [](cycle_ctx *c) {
             c->sig.dp.t_irq_status = 1;
             c->sig.dp.irq_level = 2;
         },
         0x222301, 0x22201},
        {"the loop flags",
         [](cycle_ctx *c) {
             // From 0x2a000 to 0x32000 bit 15 falls and bit 16 rises in one settle.
             c->sig.dp.t_loop_start = 1;
             c->sig.dp.t_ld16 = c->sig.dp.t_ld15 = 1;
             c->sig.dp.t_mode_flag = 1;
         },
         0x2a000, 0x32000},
        {"condition codes, bit 0 excepted; scaling and limit stay set",
         [](cycle_ctx *c) {
             c->sig.dp.t_ccr_late = 1;
             // Bit 0 is in both mask and value, yet the result ends in 0xc: the carry has its own
             // path through alu_c_upd_out. The two bits of 0xc0 come from the scaling hit and the
             // limit.
             c->alu_ccr_mask = 0x0d;
             c->alu_ccr_val = 0x0d;
             c->sig.dalu.scl_hit_4 = 1;
             c->sig.dalu.ccr_l_set = 1;
         },
         0x22000, 0x220cc},
        {"condition codes cleared under their mask",
         [](cycle_ctx *c) {
             c->sig.dp.t_ccr_late = 1;
             // Only bits 2 and 3 are under the mask, so 0xcf becomes 0xc3; the scaling and limit
             // bits are not cleared by a settle that does not set them.
             c->alu_ccr_mask = 0x0c;
             c->alu_ccr_val = 0;
         },
         0x220cf, 0x220c3},
        {"the data ALU's carry, cleared",
         [](cycle_ctx *c) {
             c->sig.dp.t_ccr_late = 1;
             c->sig.dalu.alu_c_upd_out = 1;
             c->sig.dalu.alu_c_out = 0;
         },
         0x22001, 0x22000},
        {"the carry stays when sr is written through the port",
         [](cycle_ctx *c) {
             c->sig.dp.t_ccr_late = 1;
             c->sig.dp.wr_reg = reg_sr;
             c->sig.dalu.alu_c_upd_out = 1;
             c->sig.dalu.alu_c_out = 0;
         },
         0x22001, 0x22001},
    };
    for (const row &r : rows) {
        // Rows arm terms but never disarm them, so the pipeline has to be cleared before each one.
        clear_pipeline();
        r.set(c);
        settle(r.sr);
        EXPECT_EQ(side->regs[reg_sr], r.after) << r.what;
    }
    // The replay's final status write leaves the constant bits out.
    clear_pipeline();
    c->roll_state = 2;
    d().t_irq_status = 1;
    d().irq_level = 1;
    settle(0x22000);
    // Level 1 gives 0x100, and 0x2000 is left over from the start value. Bit 17 is cleared by the
    // interrupt term and, unlike in the row above, not merged back.
    EXPECT_EQ(side->regs[reg_sr], 0x2100u);
    c->roll_state = 0;
}

// The start value has bit 2 clear and the same settle sets it, so eq can hold only if the
// condition is evaluated after the flags are merged.
TEST_F(DatapathStatus, ConditionTestSeesTheNewFlags) {
    clear_pipeline();
    c->lat.flow.cond_code_eval = 10; // eq
    d().t_ccr_late = 1;
    c->alu_ccr_mask = 0x04;
    c->alu_ccr_val = 0x04;
    settle(0x22000);
    EXPECT_EQ(c->sig.flow.cond_true, 1);
    EXPECT_EQ(c->sig.port.sr_b13, 1);
    // A tested bit decides instead while M3 says so.
    clear_pipeline();
    cw_put(c->ctl_m3, cw3("bit_test"), true);
    c->lat.flow.cond_code_eval = 10;
    // sr has bit 2 set, so eq would hold by the flags; a result of 0 can only come from the tested
    // bit.
    c->sig.flow.bit_test_s = 0;
    settle(0x22004);
    EXPECT_EQ(c->sig.flow.cond_true, 0);
    cw_put(c->ctl_m3, cw3("bit_test"), false);
}

// M3's condition-code update, taken by the first half, reaches sr three
// cycles on, with the data ALU's carry; a held cycle does not move it.
TEST_F(DatapathStatus, ConditionCodeUpdateThreeCyclesOn) {
    clear_pipeline();
    side->regs[reg_sr] = 0x22000;
    c->alu_ccr_mask = c->alu_ccr_val = 0x04;
    c->sig.dalu.ccr_idle = 1;
    // The carry is offered in every cycle, so the cycle in which bit 0 appears is set by the
    // delayed update term alone.
    c->sig.dalu.alu_c_upd_out = c->sig.dalu.alu_c_out = 1;
    for (int cycle = 0; cycle < 5; cycle++) {
        // The control bit is up in cycle 0 only. It makes a single pulse whose arrival can be
        // timed.
        cw_put(c->ctl_m3, cw3("ccr_late"), cycle == 0);
        pipe_dp_first_control(c);
        if (cycle == 2) pipe_dp_second_late(c, 1); // held: nothing moves
        pipe_dp_second_late(c, 0);
        // 5 is bit 2 from the mask and value pair plus bit 0 from the carry. Had the held call
        // moved the term on, both would show at cycle 2.
        EXPECT_EQ(side->regs[reg_sr] & 5, cycle == 3 ? 5u : 0u) << "cycle " << cycle;
        // sr goes back to its start value after each check; otherwise the 5 of cycle 3 would still
        // be there at cycle 4.
        side->regs[reg_sr] = 0x22000;
    }
}

// The ssl write notifies only for a new word at the current sp index; it
// re-masks the register file's copy, which the test watches.
TEST_F(DatapathStatus, SslWriteNotification) {
    struct row {
        const char *what;
        int8_t widx;
        uint32_t old_word, new_word;
        bool notified;
    };
    const row rows[] = {
        {"new word at sp", 3, 0x10, 0x20, true},
        {"same word at sp", 3, 0x10, 0x10, false},
        {"new word elsewhere", 4, 0x10, 0x20, false},
    };
    for (const row &r : rows) {
        clear_pipeline();
        // The low four bits of sp are the stack index, so 0x13 points at entry 3, which the first
        // two rows write.
        side->regs[reg_sp] = 0x13;
        side->ssl_stack[uint32_t(r.widx)] = r.old_word;
        // All ones is a marker that no masked copy can equal, so any change of it shows that the
        // notification ran.
        c->regs[reg_ssl] = 0xffffffff;
        d().ssl_widx = r.widx;
        w().ssl_wdata = r.new_word;
        // The read-back index follows the written entry, not sp, so ssl_top returns the new word
        // even in the row that writes entry 4.
        d().ss_index = uint8_t(r.widx);
        settle(0x22000);
        EXPECT_EQ(side->ssl_stack[uint32_t(r.widx)], r.new_word) << r.what;
        EXPECT_EQ(c->regs[reg_ssl] != 0xffffffff, r.notified) << r.what;
        EXPECT_EQ(w().ssl_top, r.new_word) << r.what << ": read back at the index";
    }
    // The stack data term stores the status word; the ssl image term takes
    // the new sr as a 16-bit image.
    clear_pipeline();
    side->regs[reg_sp] = 0;
    // No ssl_wdata is set here: with t_stack_data the word for entry 5 is taken from ss_sr_word.
    w().ss_sr_word = 0x1234;
    d().t_stack_data = 1;
    d().ssl_widx = 5;
    settle(0x22000);
    EXPECT_EQ(side->ssl_stack[5], 0x1234u);
    clear_pipeline();
    d().t_ssl_image = d().t_image_load = 1;
    // The image packs sr bit 16 into bit 12 and bits 20 and 21 into 13 and 14, so 0x332001 becomes
    // 0x7001. The constant bits 13 and 17 have no place in it.
    settle(0x332001);
    EXPECT_EQ(w().ss_sr_word, 0x7001u);
    EXPECT_EQ(w().sr_image, 0x7001u);
}

TEST_F(DatapathStatus, NextProgramAddress) {
    struct row {
        const char *what;
        bool fall, agu_free, alt, ret, seq, ibuf, hold;
        uint32_t pc_base;
        uint32_t expect;
    };
    // pc_saved 0x100, the stack word 0x200, pc_next before 0x999.
    const row rows[] = {
        {"nothing", false, false, false, false, false, false, false, 0, 0x999},
        {"fall through", true, true, false, false, false, false, false, 0, 0x100},
        {"fall through waits for the address unit", true, false, false, false, false, false, false, 0, 0x999},
        {"fall through with an alternative", true, true, true, false, false, false, false, 0, 0x999},
        {"return", false, false, false, true, false, false, false, 0, 0x200},
        {"return over fall through", true, true, false, true, false, false, false, 0, 0x200},
        {"sequential", false, false, false, false, true, false, false, 0x40, 0x41},
        {"sequential wraps in 24 bits", false, false, false, false, true, false, false, 0xffffff, 0},
        {"sequential not over a return", false, false, false, true, true, false, false, 0x40, 0x200},
        {"sequential not over fall through", true, true, false, false, true, false, false, 0x40, 0x100},
        {"sequential waits for a buffered word", false, false, false, false, true, true, false, 0x40, 0x999},
        {"sequential held", false, false, false, false, true, false, true, 0x40, 0x999},
    };
    // The order the rows prove is return, then fall through, then sequential. Fall through needs a
    // free address unit and no alternative; sequential is pc_base plus one and needs no buffered
    // word and no hold. With no choice made pc_next keeps 0x999.
    for (const row &r : rows) {
        clear_pipeline();
        side->ssh_stack[7] = 0x200;
        d().ss_index = 7;
        // An index of -1 means no ssh write, so entry 7 keeps 0x200.
        d().ssh_widx = -1;
        c->lat.flow.pc_saved = 0x100;
        c->lat.flow.pc_next = 0x999;
        c->sig.flow.fall_through = r.fall;
        c->sig.flow.agu_free = r.agu_free;
        c->sig.flow.ibuf_pending_s = r.ibuf;
        d().t_alt = r.alt;
        d().t_return = d().t_stack_return = r.ret;
        d().t_hold = r.hold;
        cw_put(c->ctl_m3, cw3("seq_pc"), r.seq);
        w().pc_base = r.pc_base;
        pipe_dp_next_pc(c);
        EXPECT_EQ(c->lat.flow.pc_next, r.expect) << r.what;
        // The stack word is read in every row, whether or not a return uses it.
        EXPECT_EQ(w().ssh_read, 0x200u) << r.what;
    }
    cw_put(c->ctl_m3, cw3("seq_pc"), false);
    // The ssh write lands before the read-back.
    clear_pipeline();
    // Write and read share entry 2, so ssh_top shows the bus word only if the write comes first.
    d().ssh_widx = 2;
    d().ss_index = 2;
    w().ssh_bus = 0x321;
    d().t_ssh_data = 1;
    pipe_dp_next_pc(c);
    EXPECT_EQ(side->ssh_stack[2], 0x321u);
    EXPECT_EQ(w().ssh_top, 0x321u);
}

TEST_F(DatapathStatus, CompactStatusUpdate) {
    struct row {
        const char *what;
        void (*set)(cycle_ctx *);
        uint32_t sr, after;
    };
    const row rows[] = {
        {"idle: nothing", [](cycle_ctx *c) { c->sig.dalu.ccr_idle = 1; }, 0x10, 0x10},
        {"the carry of the ALU, no constant bits",
         [](cycle_ctx *c) {
             c->sig.dalu.alu_c_upd_out = 1;
             c->sig.dalu.alu_c_out = 1;
         },
         0, 1},
        {"not while the port writes sr",
         [](cycle_ctx *c) {
             c->sig.dalu.alu_c_upd_out = 1;
             c->sig.dalu.alu_c_out = 1;
             c->sig.dp.wr_reg = reg_sr;
         },
         0, 0},
        {"the tested bit under a bit instruction's late term",
         [](cycle_ctx *c) {
             c->sig.dalu.ccr_idle = 1;
             c->sig.dp.t_ccr_late = 1;
             c->sig.dp.t_bit_carry = 1;
             c->sig.port.bit_test_in = 0;
             // The ALU carry is 1 and the result 0, so the bit came from bit_test_in.
             c->sig.dalu.alu_c_out = 1;
         },
         1, 0},
        {"a data-ALU form's late term before its operation: the carry stays",
         [](cycle_ctx *c) {
             c->sig.dalu.ccr_idle = 1;
             c->sig.dp.t_ccr_late = 1;
             c->sig.port.bit_test_in = 0;
             // Both carry sources are 0 here, yet bit 0 stays 1: without ccr_late_alu or
             // t_bit_carry the late term takes neither.
             c->sig.dalu.alu_c_out = 0;
         },
         1, 1},
        {"a data-ALU form's late carry, held",
         [](cycle_ctx *c) {
             c->sig.dalu.ccr_idle = 1;
             c->sig.dp.t_ccr_late = 1;
             c->sig.dp.ccr_late_alu = 1;
             c->sig.dp.ccr_late_c = 1;
             // The tested bit would clear the carry; ccr_late_c keeps it at 1.
             c->sig.port.bit_test_in = 0;
         },
         1, 1},
        {"flags and limit",
         [](cycle_ctx *c) {
             c->alu_ccr_mask = 0x05;
             // The mask covers bit 0 with a value of 0, but the carry stays, as in the settle
             // loop: 0x01 gains 0x04 and the limit bit 0x40.
             c->alu_ccr_val = 0x04;
             c->sig.dalu.ccr_l_set = 1;
         },
         0x1, 0x45},
    };
    for (const row &r : rows) {
        clear_pipeline();
        c->alu_ccr_mask = c->alu_ccr_val = 0;
        r.set(c);
        side->regs[reg_sr] = r.sr;
        // The second argument marks the cycle as held, which selects the compact update in place
        // of the settle loop.
        pipe_dp_second_late(c, 1);
        EXPECT_EQ(side->regs[reg_sr], r.after) << r.what;
    }
}

} // namespace
