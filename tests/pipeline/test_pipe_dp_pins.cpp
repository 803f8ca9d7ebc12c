// The pins the datapath drives: the bare core's group 9 (bus selects,
// read inhibit, vector read and acknowledge, peripheral reset), mcab
// (group 10) and gdb (group 11), and the matching words of the pin-level
// bus record on the types that have one; the acknowledge once per rise;
// the sequencer inputs.
#include <gtest/gtest.h>

#include "pipeline/cw_bits.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_stage.h"
#include "tests/pipeline/dp_fixture.h"

namespace {

struct DatapathPins : DatapathFixture {
    const pin_group &pins(int g) { return dev_pins(cur_dev_state)[g].cur; }
    // The output level of a driven pin (-1 while it is released).
    int level(int g, uint32_t bit) {
        const pin_group &p = pins(g);
        if (!(p.mode_b & bit)) return -1;
        return (p.mode_a & bit) ? 1 : 0;
    }
};

// A scripted sequence on the bare core: each step sets the terms of one
// evaluation and names the pin levels of group 9 after it.
TEST_F(DatapathPins, BareCoreGroup9) {
    make("dogwood");
    clear_pipeline();
    struct step {
        const char *what;
        void (*set)(cycle_ctx *);
        void (*eval)(cycle_ctx *);
        int pires, pivrd, pivack, mcselx, mcsely, mrdinh;
    };
    const auto first_control = [](cycle_ctx *c) { pipe_dp_first_control(c); };
    const auto first_address = [](cycle_ctx *c) { pipe_dp_first_address(c); };
    const auto second_bus = [](cycle_ctx *c) { pipe_dp_second_bus(c); };
    const step steps[] = {
        {"a reset instruction", [](cycle_ctx *c) { cw_put(c->ctl_m3, cw3("reset_insn"), true); }, first_control,
         1, -1, 0, -1, -1, -1},
        {"the vector is taken",
         [](cycle_ctx *c) {
             cw_put(c->ctl_m3, cw3("reset_insn"), false);
             c->sig.flow.vector_take = 1;
         },
         first_control, 0, 1, 0, -1, -1, -1},
        {"the acknowledge term",
         [](cycle_ctx *c) { c->sig.dp.t_vsecond = c->sig.dp.t_seq_adv = 1; }, first_control, 0, 1, 1, -1, -1, -1},
        {"the vector fetch starts",
         [](cycle_ctx *c) {
             c->sig.dp.t_vfetch = 1;
             c->sig.dp.t_vsecond = 0;
         },
         first_control, 0, 0, 0, -1, -1, -1},
        {"X select requested below the peripheral space",
         [](cycle_ctx *c) {
             c->sig.dp.t_x_sel_req = c->sig.dp.t_y_sel_req = 1;
             c->sig.agu.x_low = 1;
             c->sig.agu.x_valid = 0;
             c->phase = phase_4200;
         },
         second_bus, 0, 0, 0, 1, 0, -1},
        {"X select requested in the peripheral space",
         [](cycle_ctx *c) { c->sig.agu.x_low = 0; }, second_bus, 0, 0, 0, 0, 1, -1},
        {"the first half copies the selects and the read inhibit",
         [](cycle_ctx *c) {
             c->sig.dp.t_mrd_match_b = 1;
             c->phase = phase_1100;
         },
         first_address, 0, 0, 0, 0, 1, 1},
        {"the acknowledge term of the flow in phase 0x10200",
         [](cycle_ctx *c) {
             c->sig.flow.ack_term = 1;
             c->phase = phase_10200;
         },
         second_bus, 0, 0, 1, 0, 1, 1},
    };
    for (const step &s : steps) {
        s.set(c);
        s.eval(c);
        EXPECT_EQ(level(pin_group_pmb, pin_pires), s.pires) << s.what;
        EXPECT_EQ(level(pin_group_pmb, pin_pivrd), s.pivrd) << s.what;
        EXPECT_EQ(level(pin_group_pmb, pin_pivack), s.pivack) << s.what;
        EXPECT_EQ(level(pin_group_pmb, pin_mcselx), s.mcselx) << s.what;
        EXPECT_EQ(level(pin_group_pmb, pin_mcsely), s.mcsely) << s.what;
        EXPECT_EQ(level(pin_group_pmb, pin_mrdinh), s.mrdinh) << s.what;
    }
    EXPECT_EQ(level(pin_group_pmb, pin_mcselxe), 1);
    EXPECT_EQ(level(pin_group_pmb, pin_mcselye), 1);
}

// mcab and gdb are driven as whole 24-bit words on the bare core.
TEST_F(DatapathPins, BareCoreBuses) {
    make("dogwood");
    clear_pipeline();
    w().xab_1 = 0x1234;
    w().xab_2 = 0x5678;
    d().dab_sel = 1;
    d().t_addr_drive = 1;
    d().rd_req = 1;
    w().rd_result = 0xabcdef;
    pipe_dp_second_bus(c);
    EXPECT_EQ(w().mcab_word, 0x1234u);
    EXPECT_EQ(pins(pin_group_mcab).mode_b, 0xffffffu);
    EXPECT_EQ(pins(pin_group_mcab).mode_a, 0x1234u);
    EXPECT_EQ(c->lat.gdb_word, 0xabcdefu);
    EXPECT_EQ(pins(pin_group_gdb).mode_a, 0xabcdefu);
    // An address register named by the read code goes out after the read
    // result; a control hazard holds the read result back.
    clear_pipeline();
    d().rd_req = 1;
    d().ctl_raw_hz = 1;
    w().rd_result = 0x111;
    c->lat.flow.wr_code = 0x11;
    c->sig.code.rc2_ctl = 1;
    side->regs[reg_r1] = 0x222;
    pipe_dp_second_bus(c);
    EXPECT_EQ(d().t_unit1_bus, 1);
    EXPECT_EQ(pins(pin_group_gdb).mode_a, 0x222u);
    // The staged address reaches mcab in the next first half.
    clear_pipeline();
    w().mcab_stage = 0x4444;
    d().t_mcab_ld = 1;
    c->phase = phase_1100;
    pipe_dp_first_address(c);
    EXPECT_EQ(pins(pin_group_mcab).mode_a, 0x4444u);
    // A peripheral read takes the gdb pins as a device outside drives
    // them, the bits nothing drives 0 (not the word the core left there);
    // a control-register move the word the pipeline latched (the pins
    // carry it only once the port has resolved them).
    dev_pin_cur(cur_dev_state, pin_group_gdb).levels = 0x9999;
    dev_pin_cur(cur_dev_state, pin_group_gdb).known = 0xff0f;
    clear_pipeline();
    d().wr_from_bus = 1;
    w().periph_rd_addr = 0xffffc0;
    pipe_dp_first_address(c);
    EXPECT_EQ(w().wr_value, 0x9909u);
    uint32_t v = 0x1234;
    pipe_read_memory(c, space_x, 0xffc0, &v);
    EXPECT_EQ(v, 0x9909u) << "the memory path's read of the peripheral space";
    dev_pin_cur(cur_dev_state, pin_group_gdb).known = 0;
    pipe_read_memory(c, space_x, 0xffc0, &v);
    EXPECT_EQ(v, 0u) << "nothing drives the pins";
    clear_pipeline();
    c->lat.gdb_word = 0x5555;
    d().wr_from_bus = 1;
    pipe_dp_first_address(c);
    EXPECT_EQ(w().wr_value, 0x5555u);
}

// The words of the pin-level bus record on a type that has one; the
// selects' words 1 and 3 are not written in phase 0x4200.
TEST_F(DatapathPins, BusPinWords) {
    make("dogwood-g");
    uint32_t *bus = cur_dev_state->bus_pins;
    ASSERT_NE(bus, nullptr);
    clear_pipeline();
    for (int k = 0; k < 22; k++)
        bus[k] = 0x7;
    d().t_x_sel_req = 1;
    c->sig.agu.x_low = 0;
    d().t_addr_drive = 1;
    d().dab_sel = 0;
    w().xab_2 = 0x3210;
    c->phase = phase_4200;
    pipe_dp_second_bus(c);
    EXPECT_EQ(bus[bus_word_mcab], 0x3210u);
    EXPECT_EQ(bus[bus_word_mcselx], 0x7u);
    EXPECT_EQ(bus[bus_word_mcsely], 0x7u);
    EXPECT_EQ(bus[bus_word_mcselxe], 1u);
    EXPECT_EQ(bus[bus_word_mcselye], 1u);
    EXPECT_EQ(bus[bus_word_pivack], 0x7u) << "pivack only in phase 0x10200";
    c->phase = phase_10200;
    c->sig.flow.ack_term = 1;
    pipe_dp_second_bus(c);
    EXPECT_EQ(bus[bus_word_mcselx], 0u);
    EXPECT_EQ(bus[bus_word_mcsely], 1u);
    EXPECT_EQ(bus[bus_word_pivack], 1u);
    // A peripheral read served by the bus: gdb takes the bus word once.
    cur_dev_state->pin_read_pending = 1;
    bus[bus_word_data] = 0x5a5a;
    clear_pipeline();
    pipe_dp_second_bus(c);
    EXPECT_EQ(c->lat.gdb_word, 0x5a5au);
    EXPECT_EQ(cur_dev_state->pin_read_pending, 0);
}

// A drive marks the group's halves as changed exactly when it changes the
// pin or the word: a released pin whose level bit already matches is still
// taken over, and a drive to the level already driven marks nothing (the
// cycle then copies no halves).
TEST_F(DatapathPins, DrivesMarkTheHalvesOnlyWhenTheyChangeSomething) {
    make("dogwood");
    pin_group &g = dev_pin_cur(cur_dev_state, pin_group_pmb);
    pin_group &bus = dev_pin_cur(cur_dev_state, pin_group_mcab);
    struct row {
        const char *what;
        uint32_t mode_a, mode_b; // of group 9 before the drive
        bool level;
        bool marks;
    };
    const row rows[] = {
        {"released, level bit clear, driven low", 0, 0, false, true},
        {"released, level bit set, driven high", pin_mcselx, 0, true, true},
        {"driven low, driven high", 0, pin_mcselx, true, true},
        {"driven high, driven low", pin_mcselx, pin_mcselx, false, true},
        {"driven low again", 0, pin_mcselx, false, false},
        {"driven high again, other pins released", pin_mcselx | pin_mcsely, pin_mcselx, true, false},
    };
    for (const row &r : rows) {
        g.mode_a = r.mode_a;
        g.mode_b = r.mode_b;
        cur_dev_state->pins_touched = 0;
        pipe_dp_drive_pin(pin_group_pmb, pin_mcselx, r.level, -1);
        EXPECT_EQ(level(pin_group_pmb, pin_mcselx), r.level ? 1 : 0) << r.what;
        EXPECT_EQ(g.mode_b & ~pin_mcselx, r.mode_b & ~pin_mcselx) << r.what << ": other pins";
        EXPECT_EQ(cur_dev_state->pins_touched != 0, r.marks) << r.what;
    }
    // A whole word: driven once, then again with the same value.
    bus.mode_b = 0;
    bus.mode_a = 0x1234;
    cur_dev_state->pins_touched = 0;
    pipe_dp_drive_word(pin_group_mcab, 0x1234, bus_word_mcab);
    EXPECT_EQ(bus.mode_b, 0xffffffu);
    EXPECT_NE(cur_dev_state->pins_touched, 0) << "a released word is taken over";
    cur_dev_state->pins_touched = 0;
    pipe_dp_drive_word(pin_group_mcab, 0x1234, bus_word_mcab);
    EXPECT_EQ(cur_dev_state->pins_touched, 0) << "the same word again";
    pipe_dp_drive_word(pin_group_mcab, 0x1235, bus_word_mcab);
    EXPECT_EQ(bus.mode_a, 0x1235u);
    EXPECT_NE(cur_dev_state->pins_touched, 0) << "another word";
}

// The interrupt is acknowledged at the rise of irq_ack_req, once.
TEST_F(DatapathPins, AcknowledgeOncePerRise) {
    clear_pipeline();
    int acks = 0;
    for (int cycle = 0; cycle < 6; cycle++) {
        const bool req = cycle == 1 || cycle == 2 || cycle == 4;
        c->irq_pend_a = 0x10; // a trap, requested again every cycle
        uint32_t latched = 0, lvl = 0;
        ASSERT_NE(pipe_arbitrate_irq(c, &latched, &lvl), 0);
        d().t_vsecond = d().t_seq_adv = req;
        c->phase = phase_1100;
        pipe_dp_first_control(c);
        pipe_dp_first_ack(c);
        if (!(c->irq_pend_a & 0x10)) acks++;
        c->phase = phase_10200;
        pipe_dp_second_bus(c);
        EXPECT_EQ(d().irq_ack_req_s, req);
    }
    EXPECT_EQ(acks, 2);
    // An inhibit holds the acknowledge.
    clear_pipeline();
    c->sig.flow.ack_hold_a = 1;
    d().t_vsecond = d().t_seq_adv = 1;
    pipe_dp_first_control(c);
    EXPECT_EQ(d().irq_ack_req, 0);
}

// The vector taken by the arbitration lands in vba's low byte in the
// pipeline's register file, where the vector fetch forms its address.
TEST_F(DatapathPins, VectorFetchAddress) {
    clear_pipeline();
    side->regs[reg_vba] = 0x1200;
    c->irq_pend_a = 0x10;
    c->phase = phase_4200;
    pipe_second_arbitration(c);
    ASSERT_EQ(c->sig.flow.irq_won, 1);
    c->sig.flow.vector_take = 1;
    c->sig.flow.seq_run = 1;
    pipe_second_arbitration(c);
    const uint32_t vec = c->lat.flow.irq_vector & 0xff;
    EXPECT_NE(vec, 0u);
    EXPECT_EQ(side->regs[reg_vba], 0x1200 | vec);
    c->phase = phase_1100;
    d().t_vfetch = 1;
    pipe_dp_first_address(c);
    EXPECT_EQ(c->lat.port.p_access_addr, (0x1200 | vec) & ~1u);
    d().t_vfetch = 0;
    d().t_vsecond = 1;
    pipe_dp_first_address(c);
    EXPECT_EQ(c->lat.port.p_access_addr, 0x1201 | vec);
    // The write port changes the base and keeps the vector.
    clear_pipeline();
    port_code(0x30);
    pipe_dp_first_regs(c);
    w().wr_value = 0x3456;
    pipe_dp_second_regs(c);
    EXPECT_EQ(side->regs[reg_vba], 0x3400 | (vec & ~1u));
}

TEST_F(DatapathPins, SequencerInputs) {
    clear_pipeline();
    c->seq_word = 0x1234;
    c->sig.flow.irq_won = 1;
    d().t_seq_adv = d().t_seq_restart = 1;
    cw_put(c->ctl_m3, cw3("seq_flag3"), true);
    c->sig.flow.arb_latched_any = 1;
    pipe_dp_first_control(c);
    EXPECT_EQ(c->sig.flow.seq_state, 4);
    EXPECT_EQ(c->lat.flow.seq_flags, 0x1u | 0x8u | 0x20u | 0x80u);
    cw_put(c->ctl_m3, cw3("seq_flag3"), false);
    // A squashed cycle leaves them; a peripheral reset clears them.
    c->sig.code.squash_s = 1;
    d().t_seq_adv = 0;
    pipe_dp_first_control(c);
    EXPECT_EQ(c->lat.flow.seq_flags, 0xa9u);
    c->sig.flow.periph_reset = 1;
    pipe_dp_first_control(c);
    EXPECT_EQ(c->sig.flow.seq_state, 0);
    EXPECT_EQ(c->lat.flow.seq_flags, 0u);
    // The core's exception requests follow M3.
    clear_pipeline();
    c->irq_pend_a = 0;
    cw_put(c->ctl_m3, cw3("core_irq"), true);
    pipe_dp_core_requests(c);
    EXPECT_EQ(c->irq_pend_a, 0x4u);
    cw_put(c->ctl_m3, cw3("core_irq"), false);
    c->sig.flow.seq_clear = 1;
    pipe_dp_core_requests(c);
    EXPECT_EQ(c->irq_pend_a, 0x4u) << "held while the sequencer clears";
    c->sig.flow.seq_clear = 0;
    pipe_dp_core_requests(c);
    EXPECT_EQ(c->irq_pend_a, 0u);
}

} // namespace
