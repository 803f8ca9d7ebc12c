// The shared steps of the peripheral framework: the register update step,
// the routed and direct debugger writes, the address broadcast, the
// simulation-mode gate, the plain register-file model and the delivery of
// input-file values.
#include <gtest/gtest.h>

#include <vector>

#include "fake_device.h"
#include "fixture_model.h"
#include "periph/per_generic.h"
#include "periph/per_models.h"

namespace {

// A stand-in of dma1/dma2: one register table, one X and one Y instance at
// the same base address.
constexpr const char *help_plain[] = {"Plain", nullptr};
constexpr reg_desc plain_regs[] = {
    {.name = "pa",
     .writable = 0xff,
     .offset = 0,
     .init_flags = per_init_hex,
     .attrs = per_attr_rw16,
     .help = help_plain},
    {.name = "pb",
     .writable = 0xffff,
     .offset = 1,
     .init_flags = per_init_hex,
     .attrs = per_attr_ro16,
     .help = help_plain},
    {.name = "pc",
     .writable = 0xffff,
     .offset = 2,
     .init_flags = per_init_hex,
     .attrs = per_attr_int16,
     .help = help_plain},
};
constexpr periph_ops plain_ops = per_generic_ops(plain_regs, 3, 4, 0x24);

constexpr reg_group groups[] = {
    {.name = "core", .ops = &fixture_empty_ops},
    {.name = "csim", .ops = &fixture_empty_ops},
    {.name = "fix",
     .pin_group = 2,
     .pin_mask = 0x0f0,
     .base = 0xfff0,
     .vector = 0x20,
     .prio_mask = 0x30,
     .ops = &fixture_ops,
     .prio_shift = 4},
    {.name = "px", .base = 0xff99, .ops = &plain_ops, .suffix = "1"},
    {.name = "py", .base = 0xff99, .ops = &plain_ops, .suffix = "2", .y_space = 1},
    {.name = "nopins", .base = 0xff80, .ops = &plain_ops},
};
constexpr int fix = 2, px = 3, py = 4, nopins = 5;
constexpr int group_count = sizeof groups / sizeof groups[0];

std::vector<std::pair<int, int>> watched;
std::vector<uint32_t> touched;
void record_watch(int g, int r) {
    watched.emplace_back(g, r);
}
void record_touch(uint32_t a) {
    touched.push_back(a);
}

class FrameworkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        watched.clear();
        touched.clear();
        saved_watch_ = per_watch_output;
        saved_touch_ = per_touch_memory;
        per_watch_output = record_watch;
        per_touch_memory = record_touch;
    }
    void TearDown() override {
        per_watch_output = saved_watch_;
        per_touch_memory = saved_touch_;
    }
    // The kernel's broadcasts: the out word is cleared once, then every
    // group is asked in order.
    uint32_t bus_read(uint32_t address, bool y = false) {
        uint32_t v = 0;
        for (int g = 0; g < group_count; g++) {
            const periph_ops *ops = groups[g].ops;
            auto fn = y ? ops->read_y : ops->read_x;
            if (fn) fn(g, address, &v, 0);
        }
        return v;
    }
    void bus_write(uint32_t address, uint32_t value, bool y = false) {
        for (int g = 0; g < group_count; g++) {
            const periph_ops *ops = groups[g].ops;
            auto fn = y ? ops->write_y : ops->write_x;
            if (fn) fn(g, address, value, 0);
        }
    }
    uint32_t *st(int g) { return per_state(g); }
    uint32_t fl(int g, int r) { return per_reg_flags(g)[r]; }

    fake_device dev{groups, group_count};
    void (*saved_watch_)(int, int) = nullptr;
    void (*saved_touch_)(uint32_t) = nullptr;
};

TEST_F(FrameworkTest, UpdateStepCutsMarksWatchesAndTouches) {
    st(fix)[fix_fdat] = 0xabcd;
    per_reg_flags(fix)[fix_fdat] |= 0x800000;
    per_reg_update(fix, fix_fdat);
    EXPECT_EQ(st(fix)[fix_fdat], 0x0bcdu); // writable mask 0x0fff
    EXPECT_EQ(fl(fix, fix_fdat) & per_flag_changed, per_flag_changed);
    EXPECT_EQ(watched, (std::vector<std::pair<int, int>>{{fix, fix_fdat}}));
    EXPECT_EQ(touched, (std::vector<uint32_t>{0xfff2}));

    // Without a watch bit nothing is written; a register without an
    // address is not touched.
    watched.clear();
    touched.clear();
    per_reg_update(px, 2);
    EXPECT_TRUE(watched.empty());
    EXPECT_TRUE(touched.empty());
    EXPECT_TRUE(fl(px, 2) & per_flag_changed);

    // An index beyond the table skips the step.
    st(px)[3] = 0xffffffff;
    per_reg_update(px, 3);
    EXPECT_EQ(st(px)[3], 0xffffffffu);
    per_reg_update(px, -1);
}

TEST_F(FrameworkTest, RoutedWriteHasTheSideEffectsOfAProgramWrite) {
    // Program write of fctl: requests raised, fsta counts.
    bus_write(0xfff0, 0x3);
    EXPECT_EQ(st(fix)[fix_pending], 3u);
    EXPECT_EQ(st(fix)[fix_fsta], 1u);

    // The debugger's set_reg of fctl runs the same path.
    st(fix)[fix_pending] = 0;
    uint32_t v[3] = {0x1, 0, 0};
    fixture_ops.set_reg(fix, fix_fctl, v);
    EXPECT_EQ(st(fix)[fix_pending], 1u);
    EXPECT_EQ(st(fix)[fix_fsta], 2u);

    // fsta is not program-writable: the word takes the value, no side effect.
    uint32_t w[3] = {0x12345, 0, 0};
    fixture_ops.set_reg(fix, fix_fsta, w);
    EXPECT_EQ(st(fix)[fix_fsta], 0x2345u); // cut by the update step
    EXPECT_EQ(st(fix)[fix_pending], 1u);

    // A private word beyond the table takes the value unchanged.
    uint32_t p[3] = {0x87654321, 0, 0};
    fixture_ops.set_reg(fix, fix_polls, p);
    EXPECT_EQ(st(fix)[fix_polls], 0x87654321u);
    // Beyond the state block nothing is written.
    fixture_ops.set_reg(fix, 99, p);
}

TEST_F(FrameworkTest, DirectWriteCutsAndHasNoSideEffects) {
    uint32_t v[3] = {0x1234567, 0, 0};
    EXPECT_EQ(per_set_reg_direct(px, 0, v, 0xffffff), 1);
    EXPECT_EQ(st(px)[0], 0x67u); // 24 bits, then the writable mask 0xff
    EXPECT_TRUE(fl(px, 0) & per_flag_changed);
    EXPECT_EQ(per_set_reg_direct(px, 4, v, 0xffffff), 1); // beyond the block: ignored
}

TEST_F(FrameworkTest, BroadcastDecodesByInstanceAndSpace) {
    st(px)[0] = 0x11;
    st(px)[1] = 0x22;
    st(py)[0] = 0x33;
    st(fix)[fix_fdat] = 0x44;
    EXPECT_EQ(bus_read(0xff99), 0x11u);
    EXPECT_EQ(bus_read(0xff9a), 0x22u);
    EXPECT_EQ(bus_read(0xff99, true), 0x33u);
    EXPECT_EQ(bus_read(0xff9b), 0u); // pc has no address
    EXPECT_EQ(bus_read(0xfff2), 0u); // write-only
    EXPECT_EQ(bus_read(0x1234), 0u); // nobody's
    EXPECT_EQ(bus_read(0xfff0 - 1), 0u);
    bus_write(0xff99, 0x1ff, true);
    EXPECT_EQ(st(py)[0], 0xffu);
    EXPECT_EQ(st(px)[0], 0x11u);
    bus_write(0xff9a, 0x55); // read-only: unchanged
    EXPECT_EQ(st(px)[1], 0x22u);
    EXPECT_EQ(st(fix)[fix_fsta], 0u);
}

TEST_F(FrameworkTest, ReadsHaveNoSideEffects) {
    st(px)[0] = 0x7f;
    uint32_t out[3] = {0, 0, 0};
    plain_ops.get_reg(px, 0, out);
    EXPECT_EQ(out[0], 0x7fu);
    EXPECT_EQ(fl(px, 0) & per_flag_changed, 0u);
    EXPECT_TRUE(watched.empty());
}

TEST_F(FrameworkTest, SimulationModeGate) {
    sim_control &sc = *dev.state.sim;
    EXPECT_FALSE(per_clock_gated());
    EXPECT_FALSE(per_fast_no_periph());
    sc.fast_mode = 1;
    EXPECT_FALSE(per_clock_gated());
    sc.fast_mode = 2;
    EXPECT_TRUE(per_clock_gated());
    EXPECT_TRUE(per_fast_no_periph());
    sc.fast_mode = 0;
    sc.stop = 1;
    EXPECT_TRUE(per_clock_gated());
    EXPECT_FALSE(per_fast_no_periph());
    sc.stop = 0;
    sc.reset_held = 1;
    EXPECT_TRUE(per_clock_gated());
    sc.reset_held = 2;
    EXPECT_FALSE(per_clock_gated());
}

TEST_F(FrameworkTest, InputValuesDriveThePinsByDefault) {
    pin_group &pins = dev_pins_edit(&dev.state)[2].cur;
    pins.levels = 0xf00f;
    pins.known = 0x0001;
    per_input_drive_pins(fix, 0x1234);
    EXPECT_EQ(pins.levels, 0xf03fu);
    EXPECT_EQ(pins.known, 0x0f0u);
    // A row without pins changes no pin group.
    pin_group before = dev_pins_edit(&dev.state)[0].cur;
    dev_pins_edit(&dev.state)[0].cur.known = 0x1f;
    per_input_drive_pins(nopins, 0xffff);
    EXPECT_EQ(dev_pins_edit(&dev.state)[0].cur.known, 0x1fu);
    EXPECT_EQ(dev_pins_edit(&dev.state)[0].cur.levels, before.levels);
}

TEST(PeriphModels, TableNamesEveryModelOnce) {
    for (int i = 0; i < per_model_count; i++) {
        const per_model_row &m = per_models[i];
        SCOPED_TRACE(m.name);
        ASSERT_NE(m.ops, nullptr);
        EXPECT_EQ(per_model_of(m.ops), &m);
        ASSERT_NE(m.module, nullptr);
        for (int j = i + 1; j < per_model_count; j++) {
            EXPECT_STRNE(m.name, per_models[j].name);
            EXPECT_NE(m.ops, per_models[j].ops);
        }
    }
    EXPECT_EQ(per_model_of(&fixture_ops), nullptr);
}

// Every register table: unique names, 8-bit masks within 8 bits,
// state blocks that hold the registers, layouts that name real registers
// and no register twice (hidden ones never).
TEST(PeriphModels, RegisterTablesAreConsistent) {
    for (int i = 0; i < per_model_count; i++) {
        const per_model_row &m = per_models[i];
        SCOPED_TRACE(m.name);
        const periph_ops &ops = *m.ops;
        ASSERT_NE(ops.get_reg, nullptr);
        ASSERT_NE(ops.set_reg, nullptr);
        ASSERT_NE(ops.read_x, nullptr);
        ASSERT_NE(ops.write_x, nullptr);
        EXPECT_LE(ops.reg_count, ops.state_words);
        std::vector<int> shown(ops.reg_count, 0);
        for (uint32_t r = 0; r < ops.reg_count; r++) {
            const reg_desc &d = ops.reg_table[r];
            SCOPED_TRACE(d.name);
            for (uint32_t q = r + 1; q < ops.reg_count; q++)
                EXPECT_STRNE(d.name, ops.reg_table[q].name);
            ASSERT_NE(d.help, nullptr);
            EXPECT_NE(d.help[0], nullptr);
            if (d.attrs & per_attr_8bit) {
                EXPECT_EQ(d.writable & ~0xffu, 0u);
            }
            if (d.attrs & (per_attr_read | per_attr_write | per_attr_bus)) {
                EXPECT_LT(d.offset, 16u);
            }
        }
        const periph_module &mod = *m.module;
        for (int k = 0; k < mod.layout_count; k++) {
            int32_t r = mod.layout[k].reg;
            if (r == per_layout_column_end) continue;
            ASSERT_GE(r, 0);
            ASSERT_LT(static_cast<uint32_t>(r), ops.reg_count);
            shown[r]++;
        }
        if (mod.layout_count) {
            EXPECT_EQ(mod.layout[mod.layout_count - 1].reg, per_layout_column_end);
        }
        for (uint32_t r = 0; r < ops.reg_count; r++)
            EXPECT_LE(shown[r], (ops.reg_table[r].attrs & per_attr_hidden) ? 0 : 1)
                << ops.reg_table[r].name;
    }
}

} // namespace

namespace {

TEST_F(FrameworkTest, PinsDrivenReleasedAndEdgesFound) {
    pin_group_pair &pg = dev_pins_edit(&dev.state)[3];
    per_pins_drive(3, 0x0f, 0x05);
    EXPECT_EQ(pg.cur.mode_a, 0x05u);
    EXPECT_EQ(pg.cur.mode_b, 0x0fu);
    per_pins_drive(3, 0x03, 0x02);
    EXPECT_EQ(pg.cur.mode_a, 0x06u);
    per_pins_release(3, 0x0c);
    EXPECT_EQ(pg.cur.mode_a, 0x02u);
    EXPECT_EQ(pg.cur.mode_b, 0x03u);

    pg.prev.known = 0x0e; // bit 0 unknown before
    pg.prev.levels = 0x0a;
    pg.cur.known = 0x0f;
    pg.cur.levels = 0x05;
    EXPECT_EQ(per_pins_rising(3, 0xff), 0x05u);  // 1 from unknown, 4 from low
    EXPECT_EQ(per_pins_falling(3, 0xff), 0x0au); // 2 and 8 went low
    EXPECT_EQ(per_pins_rising(3, 0x04), 0x04u);
    pg.cur.known = 0x0a; // an unknown pin has no edge
    EXPECT_EQ(per_pins_rising(3, 0xff), 0u);
}

} // namespace

namespace {

TEST_F(FrameworkTest, IoWordAcceptAndDueMarks) {
    uint32_t &io = per_io_word(fix);
    EXPECT_EQ(io, 0x24u); // seeded from the model
    per_io_set_accept(fix, true);
    EXPECT_EQ(io, 0x25u);
    EXPECT_FALSE(per_io_take_due(fix));
    io |= per_io_due | per_io_due2;
    EXPECT_TRUE(per_io_take_due(fix));
    EXPECT_EQ(io, 0x25u);
    EXPECT_FALSE(per_io_take_due(fix));
    per_io_set_accept(fix, false);
    EXPECT_EQ(io, 0x24u);
}

TEST_F(FrameworkTest, ModuleHooksAreOptional) {
    // The fake type is not one of the table's types: no module, so the
    // kernel's generic handling applies and delivery drives the pins.
    EXPECT_EQ(per_parse_value(fix, "idle", nullptr), 0);
    char out[per_format_max] = "";
    uint32_t v = 1;
    EXPECT_EQ(per_format_value(fix, nullptr, &v, out), 0);
    per_input_deliver(fix, nullptr, 0x50);
    EXPECT_EQ(dev_pins_edit(&dev.state)[2].cur.levels & 0xf0, 0x50u);
}

} // namespace
