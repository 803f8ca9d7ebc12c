// The device access layer: name compares, register lookup by name with
// instance suffixes, register writes routed over the bus, the bus
// broadcasts, and the memory wrappers by device number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "platform/headless.h"

namespace {

// A fake type of three groups that record what reaches them.
struct call {
    std::string what;
    int group;
    // The bus address for reads and writes, but the register number for a "set" entry.
    uint32_t addr;
    uint32_t value;
    int flag;
};
// Kept in order of arrival. SetUp() empties it, and tests clear it between steps so that their
// counts start from zero.
std::vector<call> calls;

int fake_get(int g, int r, uint32_t *out) {
    // Encodes where the value came from: register 1 of group 2 reads as 201.
    out[0] = uint32_t(g * 100 + r);
    return 1;
}
int fake_set(int g, int r, const uint32_t *v) {
    calls.push_back({"set", g, uint32_t(r), v[0], 0});
    return 1;
}
void fake_read_x(int g, uint32_t addr, uint32_t *out, int flag) {
    calls.push_back({"read_x", g, addr, 0, flag});
    // Each group answers one address of its own, so group 1 gives 0x1001 at 0xffc1. For other
    // addresses out is left alone, which keeps an earlier group's answer or the caller's default.
    if (addr == 0xffc0 + uint32_t(g)) *out = 0x1000 + uint32_t(g);
    if (addr == 0xffee) // claimed by every group: the last one wins
        *out = uint32_t(g);
}
// Records the write whatever the address. The 0 it returns does not stop the broadcast: the
// register write test still sees all three groups called.
int fake_write_x(int g, uint32_t addr, uint32_t value, int flag) {
    calls.push_back({"write_x", g, addr, value, flag});
    return 0;
}
void fake_read_y(int g, uint32_t addr, uint32_t *out, int flag) {
    calls.push_back({"read_y", g, addr, 0, flag});
    *out = 0x7;
}

// pcrc is the one register here with attributes and an offset; a write to it is expected on the
// bus, at the group's base plus 3.
constexpr reg_desc plain_regs[] = {
    {.name = "sr", .writable = 0xffff},
    {.name = "x1", .writable = 0xffffff},
    {.name = "pcrc", .writable = 0xff, .offset = 3, .attrs = 0x400000e1},
};
// Shared by both timers. What tells them apart is the base and the suffix of their group.
constexpr reg_desc timer_regs[] = {
    {.name = "tcsr", .writable = 0xffff, .offset = 0},
    {.name = "tlr", .writable = 0xffff, .offset = 1},
};
// read_y is not set, so it is null and the core group is left out of the alternate reads.
constexpr periph_ops plain_ops = {.get_reg = fake_get,
                                  .set_reg = fake_set,
                                  .read_x = fake_read_x,
                                  .write_x = fake_write_x,
                                  .reg_count = 3,
                                  .reg_table = plain_regs};
constexpr periph_ops timer_ops = {.get_reg = fake_get,
                                  .set_reg = fake_set,
                                  .read_x = fake_read_x,
                                  .write_x = fake_write_x,
                                  .reg_count = 2,
                                  .reg_table = timer_regs,
                                  .read_y = fake_read_y};
// The suffix completes a register's name: tcsr1 is tcsr in the group with suffix "1". The core
// group has none, so its registers go by their plain names.
constexpr reg_group fake_groups[] = {
    {.name = "core", .base = 0xff00, .ops = &plain_ops},
    {.name = "timer0", .base = 0xff8c, .ops = &timer_ops, .suffix = "0"},
    {.name = "timer1", .base = 0xff88, .ops = &timer_ops, .suffix = "1"},
};
int32_t fake_map[mem_space_count];
const dev_type fake_type = {
    .name = "fake", .group_count = 3, .groups = fake_groups, .space_map = fake_map};

struct AccessLayer : ::testing::Test {
    void SetUp() override {
        headless_install(false);
        calls.clear();
    }
    void TearDown() override {
        dev_delete_all();
        // Some tests point this at fake_type without creating a device, so it is cleared here to
        // keep it from reaching the next test.
        cur_dev_type = nullptr;
    }
};

TEST_F(AccessLayer, NameCompares) {
    EXPECT_EQ(dbg_name_cmp("TCSR1", "tcsr1"), 0);
    EXPECT_LT(dbg_name_cmp("abc", "abd"), 0);
    // Of two names with the same start, the longer one sorts after.
    EXPECT_GT(dbg_name_cmp("abc", "ab"), 0);
    EXPECT_EQ(dbg_name_cmp("", ""), 0);
    EXPECT_EQ(dbg_name_ncmp("PIx", "piy", 2), 0);
    EXPECT_NE(dbg_name_ncmp("PIx", "piy", 3), 0);
    EXPECT_EQ(dbg_name_ncmp("a", "b", 0), 0);
    // A limit beyond both names is harmless, as the compare ends at the terminator.
    EXPECT_EQ(dbg_name_ncmp("ab", "AB", 10), 0);
    EXPECT_EQ(dev_space_name_cmp("XI", "xi"), 0);
    // An array and not a literal, because the text is changed in place.
    char text[] = "MiXeD1";
    EXPECT_EQ(dbg_str_lower(text), 1);
    EXPECT_STREQ(text, "mixed1");
}

TEST_F(AccessLayer, RegisterLookupBySuffix) {
    // The group and register columns count only where found is 1. tcsr fails because its groups
    // need a suffix, tcsr2 because no group has that one, and tcsr11 because the whole rest of the
    // name must equal the suffix, so "11" does not match "1".
    struct {
        const char *name;
        int found, group, reg;
    } cases[] = {
        {"sr", 1, 0, 0},     {"SR", 1, 0, 0},   {"x1", 1, 0, 1}, // a plain name wins in the first
                                                                 // pass
        {"tcsr1", 1, 2, 0},  {"TLR0", 1, 1, 1}, {"tcsr", 0, 0, 0}, {"tcsr2", 0, 0, 0},
        {"tcsr11", 0, 0, 0}, {"", 0, 0, 0},     {"pcrc", 1, 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int g = -1, r = -1;
        EXPECT_EQ(dev_reg_find_in(&fake_type, c.name, &g, &r), c.found);
        if (c.found) {
            EXPECT_EQ(g, c.group);
            EXPECT_EQ(r, c.reg);
        }
    }
}

TEST_F(AccessLayer, MemoryMappedRegisterWriteGoesOverTheBus) {
    // Set directly, without a device: the calls below need the type's groups and no device state.
    cur_dev_type = &fake_type;
    uint32_t v = 0x5a;
    // Register 2 of the core group is pcrc, so the address is 0xff00 + 3 = 0xff03. Its own set_reg
    // is not called; the write reaches the register as a bus write.
    EXPECT_EQ(dev_reg_write_cur(0, 2, &v), 1);
    ASSERT_EQ(calls.size(), 3u); // offered to every group
    for (int g = 0; g < 3; g++) {
        EXPECT_EQ(calls[g].what, "write_x");
        EXPECT_EQ(calls[g].group, g);
        EXPECT_EQ(calls[g].addr, 0xff03u);
        EXPECT_EQ(calls[g].value, 0x5au);
        EXPECT_EQ(calls[g].flag, 1);
    }
    calls.clear();
    // tlr has an offset too, but no attributes, so the offset alone does not send a write to the
    // bus. It goes straight to set_reg of its group, with the register number in place of an
    // address.
    EXPECT_EQ(dev_reg_write_cur(1, 1, &v), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, "set");
    EXPECT_EQ(calls[0].group, 1);
    EXPECT_EQ(calls[0].addr, 1u);
}

TEST_F(AccessLayer, BusBroadcasts) {
    cur_dev_type = &fake_type;
    // Starts as all ones, so that neither 0x1001 nor the later 0 can be a value left in place.
    uint32_t v = 0xffffffff;
    dev_bus_read(0xffc1, &v, 0);
    EXPECT_EQ(v, 0x1001u);
    EXPECT_EQ(calls.size(), 3u);
    dev_bus_read(0x1234, &v, 0);
    EXPECT_EQ(v, 0u); // nobody answers: 0
    dev_bus_read(0xffee, &v, 1);
    // The groups are called in order 0, 1, 2 and each overwrites the answer before it.
    EXPECT_EQ(v, 2u); // the last group that answers wins
    calls.clear();
    dev_bus_read_alt(0x10, &v, 0);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(calls.size(), 2u); // groups without read_y are skipped
    calls.clear();
    dev_bus_write_alt(0x10, 1, 0);
    // Neither ops table has a write for this bus, so nothing is called.
    EXPECT_TRUE(calls.empty());
}

TEST_F(AccessLayer, MemoryWrappersRestoreTheCurrentDevice) {
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    ASSERT_EQ(dev_create(4, "dogwood-q"), 1);
    ASSERT_EQ(dev_select(0), 0);
    uint32_t v = 0x1234;
    // Device 4 is of another type than the current device 0, so both the state and the type have
    // to be switched for the write and put back after it.
    EXPECT_EQ(dev_mem_write(4, space_x, 0x10, &v), 1);
    EXPECT_EQ(cur_dev_state, dev_states[0]);
    EXPECT_EQ(cur_dev_type, dev_types[type_dogwood_a]);
    uint32_t r = 0;
    EXPECT_EQ(dev_mem_read(4, space_x, 0x10, &r), 1);
    EXPECT_EQ(r, 0x1234u);
    // The same address on device 0 still reads 0: the write reached device 4 alone.
    EXPECT_EQ(dev_mem_read(0, space_x, 0x10, &r), 1);
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(dev_mem_read(9, space_x, 0x10, &r), 0); // empty slot
    EXPECT_EQ(dev_mem_write(9, space_x, 0x10, &v), 0);
    EXPECT_EQ(dev_mem_read_any(4, space_x, 0x10, &r), 1);
    EXPECT_EQ(r, 0x1234u);
    EXPECT_EQ(cur_dev_state, dev_states[0]);
}

TEST_F(AccessLayer, BlockWriteStrideFollowsTheSpace) {
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    // Wider than 16 bits, to show what a space keeps: e1 returns 0x123456, while e0 and x return
    // 0x3456.
    uint32_t v = 0x123456;
    // The count is in words and the result is the step between them. Four words from 0x100 in e0
    // start at 0x100, 0x102, 0x104 and 0x106; in e1 they are 3 apart and in x 1 apart.
    EXPECT_EQ(dev_mem_write_block(0, space_e0, 0x100, 4, &v), 2);
    EXPECT_EQ(dev_mem_write_block(0, space_e1, 0x200, 4, &v), 3);
    EXPECT_EQ(dev_mem_write_block(0, space_x, 0x20, 4, &v), 1);
    uint32_t r = 0;
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(dev_mem_read(0, space_e0, 0x100 + 2 * i, &r), 2);
        EXPECT_EQ(r, 0x3456u);
        EXPECT_EQ(dev_mem_read(0, space_e1, 0x200 + 3 * i, &r), 3);
        EXPECT_EQ(r, 0x123456u);
        EXPECT_EQ(dev_mem_read(0, space_x, 0x20 + i, &r), 1);
        EXPECT_EQ(r, 0x3456u);
    }
    // 0x108 is 0x100 + 4 * 2, the first address after the e0 block. One word too many in the fill
    // would show here.
    EXPECT_EQ(dev_mem_read(0, space_em, 0x108, &r), 1);
    EXPECT_EQ(r, 0u); // the fill stopped after four words
}

TEST_F(AccessLayer, SpaceByName) {
    ASSERT_EQ(dev_create(1, "dogwood-f"), 1);
    int32_t s = -1;
    EXPECT_EQ(dev_space_find(1, "PI", &s), 1);
    EXPECT_EQ(s, space_pi);
    EXPECT_EQ(dev_space_find(1, "pd", &s), 1);
    EXPECT_EQ(s, space_pd);
    EXPECT_EQ(dev_space_find(1, "zz", &s), 0);
    // Slot 2 is empty, so even a name that device 1 knows is not found.
    EXPECT_EQ(dev_space_find(2, "pi", &s), 0); // no device
}

TEST_F(AccessLayer, RegisterReadSelectsTheDevice) {
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    ASSERT_EQ(dev_create(3, "dogwood-g"), 1);
    ASSERT_EQ(dev_select(0), 0);
    uint32_t v[3] = {9, 9, 9};
    // Unlike the memory wrappers, this does not go back to the earlier device. The state and type
    // now belong to device 3 while the debug pointer is still that of device 0, so a caller that
    // needs device 0 again has to select it.
    EXPECT_EQ(dev_reg_read(3, 0, 0, v), 1);
    EXPECT_EQ(cur_dev_state, dev_states[3]);
    EXPECT_EQ(cur_dev_type, dev_types[type_dogwood_g]);
    EXPECT_EQ(cur_dev_debug, dev_debugs[0]); // left unchanged
    EXPECT_EQ(dev_reg_read(7, 0, 0, v), 0);
}

} // namespace

// A memo of looked-up names answers exactly as the lookup does: found and
// unknown names, case, more names than it holds, names longer than a row,
// and devices of two types taking turns (a memo of one type is started
// again for the other).
TEST_F(AccessLayer, NameMemoAnswersAsTheLookup) {
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    ASSERT_EQ(dev_create(1, "dogwood-q"), 1);
    const char *names[] = {"a",   "A1",  "x0",   "cyc",  "tcsr0", "nosuch", "sr",   "omr",
                           "pc",  "r7",  "tcsr2", "b",   "ictr",  "",       "vptr", "encen",
                           "a_name_longer_than_any_row_holds"};
    dev_reg_name_memo memo{};
    for (int pass = 0; pass < 3; pass++)
        for (int dev : {0, 1})
            for (const char *name : names) {
                SCOPED_TRACE(testing::Message() << "pass " << pass << " dev " << dev << " " << name);
                // Both pairs start at -1, so the compare also covers unknown names: the memo must
                // leave or set the outputs just as the plain lookup does.
                int g0 = -1, r0 = -1, g1 = -1, r1 = -1;
                // With no memo in place the lookup gives the reference answer; the same question
                // is then put with the memo.
                dev_reg_names = nullptr;
                int want = dev_reg_find(dev, name, &g0, &r0);
                dev_reg_names = &memo;
                int got = dev_reg_find(dev, name, &g1, &r1);
                // The memo is a local of this test, so the global pointer must not be left aimed
                // at it.
                dev_reg_names = nullptr;
                EXPECT_EQ(got, want);
                EXPECT_EQ(g1, g0);
                EXPECT_EQ(r1, r0);
            }
    // There are more names than rows, so the memo ends full, and its count must stop at the number
    // of rows.
    EXPECT_EQ(memo.count, int(std::size(memo.rows)));
    // Device 1 comes last in each pass, so the memo ends up holding names of its type.
    EXPECT_EQ(memo.type, dev_types[type_dogwood_q]);
}
