// Block transfers by word count through the access layer (the
// simulator's instances loop one value at a time, with the stride of each
// space) and the rules an installed table set brings with it: register
// writes always through set_reg, and the region search's first-row answer.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"
#include "platform/headless.h"

namespace {

struct BlockAccess : ::testing::Test {
    void SetUp() override { headless_install(false); }
    void TearDown() override {
        dev_props_install(nullptr);
        dev_delete_all();
        cur_dev_type = nullptr;
    }
};

TEST_F(BlockAccess, WordCountTransfersMatchSingleAccesses) {
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    // One value a word, two in L (Y first), and the em strides of e0/e1.
    struct row {
        int32_t space;
        uint32_t addr, stride;
        int words;
    };
    const row rows[] = {{space_x, 0x20, 1, 1}, {space_p, 0x40, 1, 1}, {space_l, 0x60, 1, 2},
                        {space_e0, 0x100, 2, 1}, {space_e1, 0x200, 3, 1}};
    for (const row &r : rows) {
        std::vector<uint32_t> in = {0x1234, 0x5678, 0x0ABC, 0x0DEF, 0x1111, 0x2222};
        ASSERT_EQ(dev_mem_write_words(0, r.space, r.addr, uint32_t(6 / r.words), in.data()), 1)
            << r.space;
        std::vector<uint32_t> out(6, 0xDEAD);
        ASSERT_EQ(dev_mem_read_block(0, r.space, r.addr, uint32_t(6 / r.words), out.data()), 1);
        EXPECT_EQ(out, in) << r.space;
        uint32_t one[2] = {};
        ASSERT_GT(dev_mem_read(0, r.space, r.addr + r.stride, one), 0);
        EXPECT_EQ(one[0], in[size_t(r.words)]) << r.space;
    }
    uint32_t l[2] = {};
    ASSERT_EQ(dev_mem_read(0, space_y, 0x61, l), 1);
    EXPECT_EQ(l[0], 0x0ABCu); // the Y word of the second L value
    // An absent device moves nothing.
    uint32_t out[2];
    EXPECT_EQ(dev_mem_read_block(5, space_x, 0, 1, out), 0);
    EXPECT_EQ(dev_mem_write_words(5, space_x, 0, 1, out), 0);
}

TEST_F(BlockAccess, HardwareRulesSendRegisterWritesToSetRegAndFindFirstRows) {
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    dev_make_current(0);
    // pi's first row has no continuation flag: 0 in the simulator, the
    // first pi row under the hardware rules.
    int first = cur_dev_type->space_map[space_pi];
    dev_region_gen++;
    EXPECT_EQ(dev_region_find(space_pi, 0x8000), 0);
    static const dev_table_props hw = {.name = "test", .set_reg_always = 1, .region_first_row = 1};
    dev_props_install(&hw);
    EXPECT_EQ(dev_region_find(space_pi, 0x8000), first);
    // pcrc is memory-mapped: the simulator writes it over the bus, these
    // rules through its group's set_reg; both keep the value.
    int g, r;
    ASSERT_TRUE(dev_reg_find(0, "pcrc", &g, &r));
    uint32_t v[3] = {0x2A, 0, 0}, back[3] = {};
    EXPECT_EQ(dev_reg_write(0, g, r, v), 1);
    EXPECT_EQ(dev_reg_read(0, g, r, back), 1);
    EXPECT_EQ(back[0], 0x2Au);
    dev_props_install(nullptr);
    EXPECT_EQ(dev_region_find(space_pi, 0x8000), 0);
}

} // namespace
