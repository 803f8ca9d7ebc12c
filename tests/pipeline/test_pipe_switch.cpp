// The bus switch: bus A's sources and widths, bus B's halves and the
// transfers of the second half, the bit unit, the result's destinations
// of the first half, and the byte packer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "kernel/device.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_mem_impl.h"
#include "platform/headless.h"

namespace {

// These tests need no device: a context on its own is enough. ctx has to stay the first member,
// because the references below bind into it and members are initialised in order of declaration.
struct Switch : ::testing::Test {
    std::unique_ptr<cycle_ctx> ctx = std::make_unique<cycle_ctx>();
    cycle_switch_signals &s = ctx->sig.sw;
    cycle_switch_latches &w = ctx->lat.sw;
    cycle_latches &l = ctx->lat;
    // The mask selects the part of the cycle that pipe_write_back performs. In the tests 1 is the
    // first half, 4 the pass of phase 0x4200 and 8 that of phase 0x10200.
    void pass(uint32_t half) {
        ctx->half_mask = half;
        pipe_write_back(ctx.get());
    }
    // Clears the bit unit's signals along with the bus selects. The latches keep their values, so
    // bus contents carry over from one pass to the next.
    void clear_selects() { memset(&s, 0, sizeof s); }
};

TEST_F(Switch, BusATakesTheFirstSourceAtItsWidth) {
    struct row {
        uint8_t cycle_switch_signals::*first;
        uint8_t cycle_switch_signals::*second;
        uint32_t want;
    };
    using S = cycle_switch_signals;
    // Each row raises a source and the next one in the order x, p, res, ext, alt, and expects the
    // earlier to win. alt is last, so it is paired with itself.
    const row rows[] = {
        {&S::sw_a_from_x, &S::sw_a_from_p, 0x111111},   {&S::sw_a_from_p, &S::sw_a_from_res, 0x222222},
        {&S::sw_a_from_res, &S::sw_a_from_ext, 0x333333}, {&S::sw_a_from_ext, &S::sw_a_from_alt, 0x444444},
        {&S::sw_a_from_alt, &S::sw_a_from_alt, 0x555555},
    };
    for (const row &r : rows) {
        // Loaded afresh for each row because a pass can rewrite some of these latches, such as
        // bfu_result.
        l.x_data_in = 0x111111;
        l.dec.pdb = 0x222222;
        w.bfu_result = 0x333333;
        w.alu_imm = 0x444444;
        l.alt_data_in = 0x555555;
        clear_selects();
        s.*r.first = s.*r.second = 1;
        // A selected source arrives with all 24 bits although sw_a_full is clear. The cut to 16
        // bits below is seen on a bus with no source selected.
        pass(2);
        EXPECT_EQ(w.sw_bus_a, r.want);
    }
    clear_selects();
    w.sw_bus_a = 0xabcdef;
    pass(2);
    EXPECT_EQ(w.sw_bus_a, 0xcdefu) << "16 bits unless full";
    w.sw_bus_a = 0xabcdef;
    s.sw_a_full = 1;
    pass(2);
    EXPECT_EQ(w.sw_bus_a, 0xabcdefu);

    // The pins fill the low part with the carry and the high byte.
    clear_selects();
    s.sw_a_full = 1;
    s.sw_a_lo_pins = s.sw_a_hi_pins = 1;
    // Bit 0 of this word is 0, so the final 1 in 0x98fff1 can only come from the carry; 0xfff0
    // gives the rest of the low part and 0x98 the high byte.
    l.gdb_word = 0x98fff0;
    s.bop_carry = 1;
    w.sw_bus_a = 0;
    w.bop_mask = 0;
    pass(2);
    EXPECT_EQ(w.sw_bus_a, 0x98fff1u);

    clear_selects();
    // One pass carries the word all the way: alt to bus A, then bus A to x and y.
    s.sw_a_from_alt = s.sw_x_from_a = s.sw_y_from_a = 1;
    l.y_data_in = 0;
    l.alt_data_in = 0x123456;
    pass(2);
    EXPECT_EQ(l.x_data_in, 0x123456u);
    EXPECT_EQ(l.y_data_in, 0x123456u);
}

TEST_F(Switch, BusBHalvesAndTheTransfersOfTheSecondHalf) {
    l.x_data_in = 0x11aaaa;
    l.y_data_in = 0x22bbbb;
    l.alt_data_in = 0x33cccc;
    w.sw_bus_a = 0x44dddd;
    s.sw_b_full = 1;
    // The low half is bits 0-15 and the high half bits 16-23, so x gives 0xaaaa and y gives 0x22.
    s.sw_b_lo_from_x = s.sw_b_hi_from_y = 1;
    w.sw_bus_b = 0;
    pass(1); // first half: y is not taken
    EXPECT_EQ(w.sw_bus_b, 0x00aaaau);
    pass(8); // second half, phase 0x10200
    EXPECT_EQ(w.sw_bus_b, 0x22aaaau);

    clear_selects();
    s.sw_b_full = 1;
    s.sw_b_lo_from_a = s.sw_b_hi_from_a = 1;
    w.sw_bus_b = 0;
    pass(8);
    EXPECT_EQ(w.sw_bus_b, 0u) << "bus A only in the pass of phase 0x4200";
    // Loaded again so that the high byte 0x44 is there to be dropped: bus B gets 0x00dddd, not
    // 0x44dddd.
    w.sw_bus_a = 0x44dddd;
    pass(4);
    EXPECT_EQ(w.sw_bus_b, 0x00ddddu) << "bus A at 16 bits unless full";
    s.sw_b_lo_from_alt = 1;
    pass(4);
    EXPECT_EQ(w.sw_bus_b, 0x00ccccu) << "alt after bus A";
}

TEST_F(Switch, TheBitUnit) {
    s.sw_b_full = 1;
    w.sw_bus_b = 0x000100;
    s.bop_bit = 1;
    w.bop_mask = 0;
    // These two selects work inverted: 1 holds off the clear or the change. Both at 1 leave only
    // the bit test active.
    s.bop_no_clr = s.bop_no_chg = 1;
    pass(2);
    EXPECT_EQ(s.bop_bit, 1) << "a zero mask leaves the tested bit";
    // The tested bit tells whether bus B has a bit under the mask: 0x100 with mask 0x200 gives 0,
    // with mask 0x100 it gives 1.
    w.bop_mask = 0x000200;
    pass(2);
    EXPECT_EQ(s.bop_bit, 0);
    w.bop_mask = 0x000100;
    pass(2);
    EXPECT_EQ(s.bop_bit, 1);

    struct row {
        uint8_t set, no_clr, no_chg, active;
        uint32_t want;
    };
    // The mask covers bit 8, which is set in 0x000f00, and bit 0, which is not, so set, clear and
    // change each give a different word.
    const row rows[] = {
        {1, 0, 0, 1, 0x000f01},                          // set
        {0, 0, 1, 1, 0x000e00},                          // clear
        {0, 1, 0, 1, 0x000e01},                          // change
        {0, 1, 1, 1, 0x777777},                          // none: the result stays
        {0, 1, 1, 0, 0x000f00},                          // no operation: the result is bus B
    };
    for (const row &r : rows) {
        w.sw_bus_b = 0x000f00;
        w.bop_mask = 0x000101;
        // A marker unrelated to bus B, which tells a result that was kept from one that was
        // computed.
        w.bfu_result = 0x777777;
        s.bop_set = r.set;
        s.bop_no_clr = r.no_clr;
        s.bop_no_chg = r.no_chg;
        s.bop_active = r.active;
        pass(2);
        EXPECT_EQ(w.bfu_result, r.want) << &r - rows;
    }

    // The carry into bus A: the tested bit when both selects, else gdb bit 0.
    l.gdb_word = 0;
    // The zero mask below keeps this bit at 1 through the passes, and gdb bit 0 is 0, so the carry
    // shows which of the two was chosen.
    s.bop_bit = 1;
    s.bop_carry_sel = 1;
    w.bop_mask = 0;
    pass(2);
    EXPECT_EQ(s.bop_carry, 0);
    s.bop_carry_sel2 = 1;
    pass(2);
    EXPECT_EQ(s.bop_carry, 1);
}

TEST_F(Switch, TheResultGoesToPdbAndAltInTheFirstHalfOnly) {
    s.sw_b_full = 1;
    // With bop_active at 0 the result is simply bus B, so 0x5a5a5a is the word to look for at
    // every destination.
    s.bop_no_clr = s.bop_no_chg = 1;
    w.sw_bus_b = 0x5a5a5a;
    s.sw_p_from_res = s.sw_alt_from_res = s.sw_x_from_res = s.sw_y_from_res = 1;
    l.dec.pdb = l.alt_data_in = 0;
    // x and y take the result in this pass as well, while pdb and alt keep their zeros until the
    // first half.
    pass(4);
    EXPECT_EQ(l.dec.pdb, 0u);
    EXPECT_EQ(l.alt_data_in, 0u);
    EXPECT_EQ(l.x_data_in, 0x5a5a5au);
    EXPECT_EQ(l.y_data_in, 0x5a5a5au);
    pass(1);
    EXPECT_EQ(l.dec.pdb, 0x5a5a5au);
    EXPECT_EQ(l.alt_data_in, 0x5a5a5au);
}

TEST_F(Switch, TheBytePacker) {
    // Three bytes in, one word out: c1 puts a byte in bits 8-15, c2 ORs
    // the next into 16-23 and clears 0-7.
    w.sw_word_c = 0x0000ff;
    // The byte 0x12 goes to bits 8-15 and the old 0xff stays below it, giving 0x0012ff.
    l.alt_data_in = 0x12;
    s.sw_c1_from_alt = 1;
    pass(8);
    EXPECT_EQ(w.sw_word_c, 0x0012ffu);
    clear_selects();
    l.alt_data_in = 0x34;
    s.sw_c2_from_alt = 1;
    pass(8);
    EXPECT_EQ(w.sw_word_c, 0x341200u) << "bits 0-7 cleared";

    // Out again: alt takes the bytes of c, d and e the words in turn.
    clear_selects();
    // Only the low byte of alt is replaced, so 0xabcd stays in place above the byte that comes
    // back.
    l.alt_data_in = 0xabcd00;
    s.sw_alt0_from_c1 = 1;
    pass(8);
    EXPECT_EQ(l.alt_data_in, 0xabcd12u);
    clear_selects();
    // Three transfers share one pass, and their order matters: d receives 0xabcd34, so it takes
    // alt after the new byte is in. The e of the select names is the latch xfer_word.
    s.sw_alt0_from_c2 = s.sw_d_from_alt = s.sw_e_from_c = 1;
    pass(8);
    EXPECT_EQ(l.alt_data_in, 0xabcd34u);
    EXPECT_EQ(w.sw_word_d, 0xabcd34u);
    EXPECT_EQ(w.xfer_word, 0x341200u);
    clear_selects();
    // Overwritten so that c can get this value only from e, not by keeping its own 0x341200.
    w.xfer_word = 0x777777;
    s.sw_c_from_e = s.sw_p_from_d = 1;
    pass(8);
    EXPECT_EQ(w.sw_word_c, 0x777777u);
    EXPECT_EQ(l.dec.pdb, 0xabcd34u);
}

TEST(SwitchPins, TheBareCoreDrivesItsDataBusPins) {
    headless_install(false);
    // There is no fixture here, so the test removes devices left by others itself. Unlike the
    // tests above it needs a real device, because the pins belong to the device state.
    dev_delete_all();
    ASSERT_EQ(dev_create(0, "dogwood"), 1);
    ASSERT_GE(dev_select(0), 0);
    cycle_ctx *c = cycle_ctx_of(cur_dev_state->reg_blocks[0]);
    memset(&c->sig.sw, 0, sizeof c->sig.sw);
    c->sig.sw.sw_b_full = 1;
    c->sig.sw.bop_no_clr = c->sig.sw.bop_no_chg = 1;
    c->sig.sw.sw_pins_from_res = 1;
    c->lat.sw.sw_bus_b = 0x654321;
    // A zero mask and no active operation pass bus B through unchanged, so the same word must
    // reach gdb_word and the pins.
    c->lat.sw.bop_mask = 0;
    c->half_mask = 2;
    pipe_write_back(c);
    EXPECT_EQ(c->lat.gdb_word, 0x654321u);
    // Pin group 11 receives the word in mode_a, and mode_b has all 24 bits set, one for each bit
    // of the word.
    const pin_group &g = dev_pins_edit(cur_dev_state)[11].cur;
    EXPECT_EQ(g.mode_a, 0x654321u);
    EXPECT_EQ(g.mode_b, 0xffffffu);
    dev_delete_all();
}

} // namespace
