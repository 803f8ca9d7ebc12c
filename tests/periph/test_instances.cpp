// The peripheral instances of every device type: each group row names the
// right model at the right place, devices of every type instantiate their
// groups from the tables, registers are found by name (with the instance
// suffix) at group indexes that differ per type, and no two registers of a
// type answer the same program address.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "periph/count.h"
#include "periph/per_models.h"
#include "platform/headless.h"

namespace {

// One expected group row of a device type. `group` is the index in the type's `groups` array and
// the other fields are compared with that row, so an edit to the device tables needs the same edit
// here.
struct inst {
    int group;
    // `name` belongs to the instance and `model` to the code behind it. They differ where one
    // model is used more than once: "dma1" and "dma2" both name the model "dma".
    const char *name, *model;
    uint32_t base, vector, prio_mask;
    // Right shift that brings the field under `prio_mask` down to bit 0; 0xc000 goes with 14. Rows
    // without a priority field have 0 in both.
    int prio_shift;
    // Null means that the row must hold a null pointer; an empty string would fail the check.
    const char *suffix;
    int y_space;
};

// clang-format off
const inst family_a[] = {
    {2, "host", "host", 0xffc2, 0x60, 0x3, 0, nullptr, 0},
    {3, "rsi0", "rsi", 0xffb6, 0x30, 0xc, 2, "0", 0},
    {4, "rsi1", "rsi", 0xffa6, 0x40, 0x30, 4, "1", 0},
    {5, "portb", "portb", 0xffc2, 0, 0, 0, nullptr, 0},
    {6, "portc", "portc", 0xffbd, 0, 0, 0, nullptr, 0},
    {7, "portd", "portd", 0xffad, 0, 0, 0, nullptr, 0},
    {8, "porte", "porte", 0xff9d, 0, 0, 0, nullptr, 0},
    {9, "count", "count", 0, 0, 0, 0, nullptr, 0},
    {10, "prescaler", "prescaler", 0xff82, 0, 0, 0, nullptr, 0},
    {11, "timer0", "timer", 0xff8c, 0x24, 0x300, 8, "0", 0},
    {12, "timer1", "timer", 0xff88, 0x28, 0x300, 8, "1", 0},
    {13, "timer2", "timer", 0xff84, 0x2c, 0x300, 8, "2", 0},
};
const inst bare[] = {
    {2, "count", "count", 0, 0, 0, 0, nullptr, 0},
};
const inst type_g[] = {
    {2, "count", "count", 0, 0, 0, 0, nullptr, 0},
    {3, "viac", "viac", 0xff90, 0x1c, 0x3000, 12, nullptr, 0},
    {4, "enc", "enc", 0xffc8, 0x4e, 0xc000, 14, nullptr, 0},
    {5, "sap", "sap", 0xffb2, 0x40, 0x30, 4, nullptr, 0},
    {6, "bbp", "bbp", 0xffa4, 0x50, 0xc, 2, nullptr, 0},
    {7, "dpd", "dpd", 0xffda, 0x6a, 0xc00, 10, nullptr, 0},
};
// The same rows as type_g, with ddm added as group 8 in Y space.
const inst type_h[] = {
    {2, "count", "count", 0, 0, 0, 0, nullptr, 0},
    {3, "viac", "viac", 0xff90, 0x1c, 0x3000, 12, nullptr, 0},
    {4, "enc", "enc", 0xffc8, 0x4e, 0xc000, 14, nullptr, 0},
    {5, "sap", "sap", 0xffb2, 0x40, 0x30, 4, nullptr, 0},
    {6, "bbp", "bbp", 0xffa4, 0x50, 0xc, 2, nullptr, 0},
    {7, "dpd", "dpd", 0xffda, 0x6a, 0xc00, 10, nullptr, 0},
    {8, "ddm", "ddm", 0xffe5, 0, 0, 0, nullptr, 1},
};
// The single dma has no suffix here, so its registers are found by their plain names, such as
// "dcra".
const inst type_f[] = {
    {2, "count", "count", 0, 0, 0, 0, nullptr, 0},
    {3, "prescaler", "prescaler", 0xff82, 0, 0, 0, nullptr, 0},
    {4, "sap", "sap", 0xffc2, 0x40, 0xc0, 6, nullptr, 0},
    {5, "viac", "viac", 0xffb0, 0x1c, 0xc000, 14, nullptr, 0},
    {6, "bbp", "bbp", 0xffa4, 0x50, 0x30, 4, nullptr, 0},
    {7, "dma", "dma", 0xff99, 0xba, 0x3000, 12, nullptr, 0},
    {8, "ddm", "ddm", 0xffe5, 0, 0, 0, nullptr, 1},
};
// dma2's level comes from its own two-bit field (bits 10-11).
const inst type_ijk[] = {
    {2, "count", "count", 0, 0, 0, 0, nullptr, 0},
    {3, "prescaler", "prescaler", 0xff82, 0, 0, 0, nullptr, 0},
    {4, "sap", "sap", 0xffc2, 0x40, 0xc0, 6, nullptr, 0},
    {5, "viac", "viac", 0xffb0, 0x1c, 0xc000, 14, nullptr, 0},
    {6, "bbp", "bbp", 0xffa4, 0x50, 0x30, 4, nullptr, 0},
    {7, "dma1", "dma", 0xff99, 0xba, 0x3000, 12, "1", 0},
    {8, "dma2", "dma", 0xff99, 0xc8, 0xc00, 10, "2", 1},
    {9, "ddm", "ddm", 0xffe5, 0, 0, 0, nullptr, 1},
};
// The three timers and rsi share the priority field 0xc0, so one level applies to all four. The
// count group comes last, at 12, instead of at 2 or 9 as in the other tables.
const inst type_q[] = {
    {2, "prescaler", "prescaler", 0xff92, 0, 0, 0, nullptr, 0},
    {3, "timer0", "timer", 0xff9c, 0x54, 0xc0, 6, "0", 0},
    {4, "timer1", "timer", 0xff98, 0x58, 0xc0, 6, "1", 0},
    {5, "timer2", "timer", 0xff94, 0x5c, 0xc0, 6, "2", 0},
    {6, "rsi", "rsi", 0xffd6, 0x40, 0xc0, 6, nullptr, 0},
    {7, "viac", "viac", 0xffb0, 0x70, 0x300, 8, nullptr, 0},
    {8, "dsc", "dsc", 0xffe8, 0x24, 0x30, 4, nullptr, 0},
    {9, "xint", "xint", 0xffcf, 0x60, 0x3, 0, nullptr, 0},
    {10, "bbif", "bbif", 0xffa1, 0x30, 0xc, 2, nullptr, 0},
    {11, "enc", "enc", 0xffa8, 0x28, 0xc00, 10, nullptr, 0},
    {12, "count", "count", 0, 0, 0, 0, nullptr, 0},
};
// clang-format on

struct type_rows {
    const char *type;
    const inst *rows;
    int count;
};
// The row count is taken with sizeof, so `r` must be the array itself; a pointer would give a
// wrong count.
#define ROWS(t, r)                                                                                 \
    { t, r, int(sizeof r / sizeof r[0]) }
// Types with identical groups share one table. The order is free because the test looks each type
// up by name, but a type left out of this list is not checked by EveryTypeHasItsInstances.
const type_rows all_types[] = {
    ROWS("dogwood-a", family_a), ROWS("dogwood-d", family_a), ROWS("dogwood-p", family_a),
    ROWS("dogwood-m", family_a), ROWS("dogwood", bare),       ROWS("dogwood-c", family_a),
    ROWS("dogwood-e", family_a), ROWS("dogwood-b", family_a), ROWS("dogwood-g", type_g),
    ROWS("dogwood-j", type_ijk), ROWS("dogwood-f", type_f),   ROWS("dogwood-q", type_q),
    ROWS("dogwood-h", type_h),   ROWS("dogwood-i", type_ijk), ROWS("dogwood-k", type_ijk),
};
#undef ROWS

const dev_type *type_named(const char *name) {
    for (const dev_type *t : dev_types_sim)
        if (std::strcmp(t->name, name) == 0) return t;
    // A name missing from dev_types_sim ends as null, which the caller must test before use.
    return nullptr;
}

TEST(PeriphInstances, EveryTypeHasItsInstances) {
    for (const type_rows &tr : all_types) {
        SCOPED_TRACE(tr.type);
        const dev_type *t = type_named(tr.type);
        ASSERT_NE(t, nullptr);
        // The tables leave out groups 0 and 1, hence the 2: family_a has 12 rows, so its types
        // must have 14 groups. This is an ASSERT because the lines below index `groups` and must
        // not run past its end.
        ASSERT_EQ(t->group_count, tr.count + 2);
        EXPECT_STREQ(t->groups[0].name, "core");
        EXPECT_STREQ(t->groups[1].name, "csim");
        for (int i = 0; i < tr.count; i++) {
            const inst &want = tr.rows[i];
            const reg_group &row = t->groups[want.group];
            SCOPED_TRACE(want.name);
            EXPECT_STREQ(row.name, want.name);
            // The row holds only a pointer to its operations; the model is looked up from that
            // pointer. The next line stops the test on null, before `model->name` is read.
            const per_model_row *model = per_model_of(row.ops);
            ASSERT_NE(model, nullptr) << "the row names no peripheral model";
            EXPECT_STREQ(model->name, want.model);
            EXPECT_EQ(row.base, want.base);
            EXPECT_EQ(row.vector, want.vector);
            EXPECT_EQ(row.prio_mask, want.prio_mask);
            // The mask must be exactly two adjacent bits starting at the shift: 0x300 >> 8 is 3. A
            // mask of 0 would give 0 and fail, so rows without a priority field skip this.
            if (want.prio_mask) {
                EXPECT_EQ(row.prio_mask >> row.prio_shift, 3u) << "a two-bit field";
            }
            EXPECT_EQ(row.prio_shift, want.prio_shift);
            if (want.suffix) {
                EXPECT_STREQ(row.suffix, want.suffix);
            } else {
                EXPECT_EQ(row.suffix, nullptr);
            }
            EXPECT_EQ(row.y_space, want.y_space);
            // Clock-edge operations exactly on the models built on a
            // generated hardware model.
            bool edges = !std::strcmp(want.model, "enc") || !std::strcmp(want.model, "viac");
            EXPECT_EQ(row.ops->edge_ops != nullptr, edges);
            // The pin map goes with the clock-edge operations: a row has both or neither.
            EXPECT_EQ(row.pin_map != nullptr, edges);
        }
    }
}

// No two program-visible registers of a type at one address of one space.
TEST(PeriphInstances, NoTwoRegistersShareAnAddress) {
    for (const dev_type *t : dev_types_sim) {
        SCOPED_TRACE(t->name);
        struct seen {
            // The space is part of the key. In type_ijk, dma1 and dma2 both have base 0xff99, but
            // one is in X and the other in Y, so they don't clash.
            int y;
            uint32_t address;
            std::string who;
        };
        std::vector<seen> all;
        // Starts after the core and csim groups, which take no part in this check.
        for (int g = 2; g < t->group_count; g++) {
            const reg_group &row = t->groups[g];
            const periph_ops *ops = row.ops;
            for (uint32_t r = 0; r < ops->reg_count; r++) {
                const reg_desc &d = ops->reg_table[r];
                // A register that the program can neither read nor write occupies no address, so
                // its offset is not compared.
                if (!(d.attrs & (per_attr_read | per_attr_write))) continue;
                seen s = {row.y_space, row.base + d.offset, std::string(row.name) + "." + d.name};
                for (const seen &o : all)
                    EXPECT_FALSE(o.y == s.y && o.address == s.address)
                        << s.who << " and " << o.who << " at " << std::hex << s.address;
                // Added only after the comparison, otherwise each register would clash with
                // itself. Each pair is thus compared once.
                all.push_back(s);
            }
        }
    }
}

class PeriphDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override { headless_install(false); }
    void TearDown() override {
        // Goes over every slot, so a test may leave its devices behind in any slot, even when an
        // ASSERT ends it early.
        for (int d = 0; d < dev_max; d++)
            dev_delete(d);
    }
};

// Registers are found by their names (with the instance's suffix) at the
// group index of their type.
TEST_F(PeriphDeviceTest, RegistersFoundByNameAtTheirTypesGroups) {
    struct item {
        const char *type, *reg;
        int group, index;
    };
    // `index` is the position within the group, not an address. "FAST_MODE" in capitals must find
    // the same register as "fast_mode".
    const item items[] = {
        {"dogwood-a", "fast_mode", 9, count_fast_mode},
        {"dogwood", "fast_mode", 2, count_fast_mode},
        {"dogwood-g", "cyc", 2, count_cyc},
        {"dogwood-q", "FAST_MODE", 12, count_fast_mode},
        {"dogwood-a", "tcsr1", 12, 0},
        {"dogwood-q", "tcsr1", 4, 0},
        {"dogwood-a", "cra0", 3, 0},
        {"dogwood-a", "tx1", 4, 6},
        {"dogwood-q", "cra", 6, 0},
        {"dogwood-a", "pcrd", 7, 0},
        {"dogwood-a", "hsr", 2, 1},
        {"dogwood-i", "dcra2", 8, 6},
        {"dogwood-f", "dcra", 7, 6},
        {"dogwood-h", "pcr", 8, 0},
        {"dogwood-q", "iwc", 10, 6},
        {"dogwood-q", "xctrl", 9, 0},
        {"dogwood-g", "vcsr", 3, 4},
        {"dogwood-g", "encadr", 4, 7},
    };
    for (const item &it : items) {
        SCOPED_TRACE(testing::Message() << it.type << " " << it.reg);
        // Slot 1 is created again for each item without a delete in between, so this also needs
        // dev_create to succeed on a slot already in use.
        ASSERT_EQ(dev_create(1, it.type), 1);
        // Start at -1 so that a find which reports success without setting the outputs fails
        // below.
        int group = -1, index = -1;
        ASSERT_EQ(dev_reg_find(1, it.reg, &group, &index), 1);
        EXPECT_EQ(group, it.group);
        EXPECT_EQ(index, it.index);
    }
    ASSERT_EQ(dev_create(1, "dogwood"), 1);
    int group, index;
    // The bare type has no timer group, so a name found on other types must give 0 here.
    EXPECT_EQ(dev_reg_find(1, "tcsr1", &group, &index), 0);
}

// Through the kernel's access layer: the simulation mode is switched by its
// register on every type and a device reset returns it to 0.
TEST_F(PeriphDeviceTest, SimulationModeThroughTheAccessLayer) {
    for (const dev_type *t : dev_types_sim) {
        SCOPED_TRACE(t->name);
        ASSERT_EQ(dev_create(2, t->name), 1);
        // Selecting the device makes `cur_dev_state` point to it; the direct check of
        // `sim->fast_mode` below relies on this.
        ASSERT_GE(dev_select(2), 0);
        int group, index;
        ASSERT_EQ(dev_reg_find(2, "fast_mode", &group, &index), 1);
        // Register values pass through the access layer as three words; the mode is in the first.
        const uint32_t one[3] = {1, 0, 0};
        const uint32_t zero[3] = {0, 0, 0};
        dev_reg_write(2, group, index, one);
        uint32_t out[3] = {};
        dev_reg_read(2, group, index, out);
        EXPECT_EQ(out[0], 1u);
        EXPECT_EQ(cur_dev_state->sim->fast_mode, 1u);
        // Going back from fast to normal by a write is refused: the error text is set and the
        // register still reads 1. Only the reset below brings it to 0.
        dev_reg_write(2, group, index, zero);
        EXPECT_STREQ(gui_last_error,
                     "Failed to change simulation mode from fast to normal. Use reset.");
        dev_reg_read(2, group, index, out);
        EXPECT_EQ(out[0], 1u);
        dev_reset(2, 0);
        dev_reg_read(2, group, index, out);
        EXPECT_EQ(out[0], 0u);
    }
}

// A new device's register flags come from the tables and its io words from
// the models.
TEST_F(PeriphDeviceTest, FlagsAndIoWordsSeededFromTheTables) {
    ASSERT_EQ(dev_create(3, "dogwood-a"), 1);
    ASSERT_GE(dev_select(3), 0);
    for (int g = 2; g < cur_dev_type->group_count; g++) {
        const periph_ops *ops = cur_dev_type->groups[g].ops;
        SCOPED_TRACE(cur_dev_type->groups[g].name);
        EXPECT_EQ(cur_dev_debug->reg_flags[g].io_flags, ops->io_flags);
        // Bits 16-19 of the live flags are masked out before the comparison. The table side is not
        // masked, so an `init_flags` with one of those bits set would fail.
        for (uint32_t r = 0; r < ops->reg_count; r++)
            EXPECT_EQ(cur_dev_debug->reg_flags[g].flags[r] & ~0xf0000u,
                      ops->reg_table[r].init_flags);
    }
}

} // namespace

namespace {

// The module of each group (layout and hooks) follows the group's model.
TEST(PeriphInstances, ModulesFollowTheGroupsModels) {
    // Walks by index because the module lookups take the type's position in `dev_types`, not its
    // name.
    for (int t = 0; t < dev_type_count; t++) {
        const dev_type *type = dev_types[t];
        SCOPED_TRACE(type->name);
        const periph_module *const *mods = per_type_modules(t);
        ASSERT_NE(mods, nullptr);
        EXPECT_EQ(mods[0], nullptr);
        EXPECT_EQ(mods[1], nullptr);
        for (int g = 2; g < type->group_count; g++) {
            EXPECT_EQ(mods[g], per_model_of(type->groups[g].ops)->module);
            // The single lookup and the per-type array must give the same module for each group.
            EXPECT_EQ(per_module(t, g), mods[g]);
        }
    }
    // Fixed points that don't depend on the loop's own lookups: count is group 9 in family_a and
    // group 12 in type_q.
    EXPECT_EQ(per_module(0, 9), &per_count_module);
    EXPECT_EQ(per_module(11, 12), &per_count_module);
    // A type index of 15 or a negative group must give null, not a read outside the tables.
    EXPECT_EQ(per_module(15, 2), nullptr);
    EXPECT_EQ(per_module(0, -1), nullptr);
}

} // namespace
