// The page configuration register of the debug module: which page each
// upper program quadrant shows on each type, the paths that reach a page
// through its quadrant, the write that changes nothing, the resets, the
// state file (a saved mapping comes back; a damaged pcr word is cut), and
// device life cycles over mapped quadrants.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "commands/sim_state.h"
#include "kernel/reg_group.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "kernel/mem_space.h"
#include "platform/headless.h"

namespace {

constexpr uint32_t quadrant[4] = {0x8001, 0xa001, 0xc001, 0xe001};
constexpr int32_t page_space[4] = {space_pa, space_pb, space_pc, space_pd};

// The word the fixture leaves in page p at quadrant q.
constexpr uint32_t marker(int p, int q) {
    return 0x100000 * uint32_t(p + 1) + uint32_t(q);
}

struct Ddm : ::testing::Test {
    int dev = 0;

    void SetUp() override { headless_install(false); }
    void TearDown() override { dev_delete_all(); }

    void make(const char *type, int num = 0) {
        dev = num;
        ASSERT_EQ(dev_create(num, type), 1) << type;
        ASSERT_GE(dev_select(num), 0);
    }
    uint32_t mem(int32_t space, uint32_t addr) const {
        uint32_t v[2] = {0, 0};
        dev_mem_read(dev, space, addr, v);
        return v[0];
    }
    void poke(int32_t space, uint32_t addr, uint32_t value) const {
        uint32_t v[2] = {value, 0};
        ASSERT_EQ(dev_mem_write(dev, space, addr, v), 1);
    }
    void set_pcr(uint32_t value) const {
        int g = 0, r = 0;
        ASSERT_EQ(dev_reg_find(dev, "pcr", &g, &r), 1);
        uint32_t v[3] = {value, 0, 0};
        dev_reg_write(dev, g, r, v);
    }
    uint32_t pcr() const {
        int g = 0, r = 0;
        EXPECT_EQ(dev_reg_find(dev, "pcr", &g, &r), 1);
        uint32_t v[3] = {};
        dev_reg_read(dev, g, r, v);
        return v[0];
    }
    // Every page the type has gets its marker at every quadrant address
    // (a page the type lacks takes no word).
    void mark_pages() const {
        for (int p = 0; p < 4; p++)
            for (int q = 0; q < 4; q++) {
                uint32_t v[2] = {marker(p, q), 0};
                dev_mem_write(dev, page_space[p], quadrant[q], v);
            }
    }
    // The page quadrant q shows (by its marker), -1 for none.
    int shown(int q) const {
        uint32_t w = mem(space_p, quadrant[q]);
        for (int p = 0; p < 4; p++)
            if (w == marker(p, q)) return p;
        return -1;
    }
    std::string shown_pages() const {
        std::string s;
        for (int q = 0; q < 4; q++)
            s += shown(q) < 0 ? '-' : char('0' + shown(q));
        return s;
    }
};

struct page_case {
    const char *type;
    uint32_t first, then; // pcr written in turn
    const char *pages;    // the page each quadrant shows
};

// clang-format off
constexpr page_case page_cases[] = {
    {.type = "dogwood-f", .first = 0x00, .then = 0xe4, .pages = "0123"},
    {.type = "dogwood-f", .first = 0x00, .then = 0x1b, .pages = "3210"},
    {.type = "dogwood-f", .first = 0xe4, .then = 0x00, .pages = "0000"},
    // pc and pd missing: quadrants 2 and 3 stay where they were
    {.type = "dogwood-h", .first = 0x00, .then = 0xe4, .pages = "0100"},
    {.type = "dogwood-h", .first = 0x55, .then = 0xf8, .pages = "0111"},
    {.type = "dogwood-h", .first = 0x00, .then = 0x55, .pages = "1111"},
    // pd missing
    {.type = "dogwood-i", .first = 0x00, .then = 0xe4, .pages = "0120"},
    {.type = "dogwood-j", .first = 0xc0, .then = 0xe4, .pages = "0120"},
    {.type = "dogwood-k", .first = 0x40, .then = 0xe4, .pages = "0121"},
};
// clang-format on

TEST_F(Ddm, QuadrantsShowTheSelectedPagesOfTheType) {
    for (const page_case &c : page_cases) {
        SCOPED_TRACE(std::string(c.type) + " then " + std::to_string(c.then));
        make(c.type);
        mark_pages();
        EXPECT_EQ(shown_pages(), "0000") << "after reset every quadrant shows pa";
        set_pcr(c.first);
        set_pcr(c.then);
        EXPECT_EQ(shown_pages(), c.pages);
        EXPECT_EQ(pcr(), c.then);
        dev_delete_all();
    }
}

TEST_F(Ddm, EveryPathReachesThePageShown) {
    make("dogwood-f");
    poke(space_pa, 0x8001, 0x111111);
    set_pcr(1);
    poke(space_p, 0x8001, 0x222222);
    EXPECT_EQ(mem(space_pb, 0x8001), 0x222222u);
    EXPECT_EQ(mem(space_pa, 0x8001), 0x111111u);
    EXPECT_EQ(mem(space_pi, 0x8001), 0x222222u) << "the quadrant's own space shows the page";
    // a fill through the quadrant
    uint32_t five[2] = {5, 0};
    dev_mem_write_block(dev, space_p, 0x8010, 4, five);
    EXPECT_EQ(mem(space_pb, 0x8013), 5u);
    EXPECT_EQ(mem(space_pa, 0x8013), 0u);
    // the in-line assembler writes through the quadrant
    ASSERT_NE(cmd_run_line(dev, "asm p:$8020 inc a"), 0);
    EXPECT_NE(mem(space_pb, 0x8020), 0u);
    EXPECT_EQ(mem(space_pa, 0x8020), 0u);
    // a program write of y:$ffe5 is a write of pcr
    poke(space_y, 0xffe5, 0x100);
    EXPECT_EQ(pcr(), 0u) << "cut to 8 bits";
    EXPECT_EQ(mem(space_p, 0x8001), 0x111111u);
    EXPECT_EQ(mem(space_y, 0xffe5), 0u);
    poke(space_y, 0xffe5, 0x1);
    EXPECT_EQ(mem(space_y, 0xffe5), 1u);
    EXPECT_EQ(mem(space_p, 0x8001), 0x222222u);
    // nothing answers in X
    uint32_t v[2] = {7, 0};
    dev_mem_write(dev, space_x, 0xffe5, v);
    EXPECT_EQ(pcr(), 1u);
}

TEST_F(Ddm, WritingTheValueHeldChangesNothing) {
    make("dogwood-f");
    mark_pages();
    set_pcr(0xe4);
    // quadrant 0 repointed by other means
    dev_state *st = dev_states[dev];
    int quad = dev_region_find(space_pi, 0x8001), page = dev_region_find(space_pd, 0x8001);
    st->regions[quad].shown = &st->regions[page];
    dev_region_gen++;
    EXPECT_EQ(shown_pages(), "3123");
    set_pcr(0xe4);
    EXPECT_EQ(shown_pages(), "3123");
    set_pcr(0xe5);
    EXPECT_EQ(shown_pages(), "1123");
}

TEST_F(Ddm, DeviceResetsShowPageAAgainAndStopResetKeepsTheMapping) {
    make("dogwood-f");
    mark_pages();
    set_pcr(0xe4);
    int g = 0, r = 0;
    ASSERT_EQ(dev_reg_find(dev, "pcr", &g, &r), 1);
    dev_make_current(dev);
    const periph_ops *ops = cur_dev_type->groups[g].ops;
    ops->reset(g, 0, -1);
    EXPECT_EQ(pcr(), 0xe4u);
    EXPECT_EQ(shown_pages(), "0123");
    ops->reset(g, 2, -1);
    EXPECT_EQ(pcr(), 0u);
    EXPECT_EQ(shown_pages(), "0000");
    set_pcr(0x1b);
    cmd_run_line(dev, "reset d");
    EXPECT_EQ(pcr(), 0u);
    EXPECT_EQ(shown_pages(), "0000");
    set_pcr(0x1b);
    cmd_run_line(dev, "reset s");
    EXPECT_EQ(pcr(), 0u);
    poke(space_pd, 0x8001, 0x333333);
    EXPECT_EQ(mem(space_p, 0x8001), 0u) << "pa, cleared by the reset";
}

struct DdmState : Ddm {
    std::filesystem::path old_dir, dir;
    void SetUp() override {
        Ddm::SetUp();
        old_dir = std::filesystem::current_path();
        char tmpl[] = "/tmp/ddm_state_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        Ddm::TearDown();
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }
    static std::string slurp(const char *path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void marked_device() {
        make("dogwood-f");
        mark_pages();
        set_pcr(0xe4);
    }
};

TEST_F(DdmState, SavedMappingAndPagesComeBack) {
    marked_device();
    ASSERT_EQ(sim_state_save("one.sim"), 0);
    cmd_run_line(dev, "reset s");
    EXPECT_EQ(shown_pages(), "----");
    ASSERT_EQ(sim_state_read("one.sim"), 0);
    EXPECT_EQ(pcr(), 0xe4u);
    EXPECT_EQ(shown_pages(), "0123");
    for (int p = 0; p < 4; p++)
        for (int q = 0; q < 4; q++)
            EXPECT_EQ(mem(page_space[p], quadrant[q]), marker(p, q)) << p << " " << q;
    ASSERT_EQ(sim_state_save("two.sim"), 0);
    EXPECT_EQ(slurp("one.sim"), slurp("two.sim"));
}

// The ddm block's word as the file holds it, replaced.
TEST_F(DdmState, ARestoredPcrIsCutToEightBitsBeforeTheMapping) {
    marked_device();
    ASSERT_EQ(sim_state_save("one.sim"), 0);
    std::string text = slurp("one.sim");
    // the only block of one word holding e4
    size_t at = text.find("[regval]\ne4\n");
    ASSERT_NE(at, std::string::npos);
    struct {
        const char *word;
        uint32_t pcr;
        const char *pages;
    } const cases[] = {
        {"ffffff1b", 0x1b, "3210"},
        {"100", 0x00, "0000"},
        {"e4", 0xe4, "0123"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        std::string bad = text;
        bad.replace(at + 9, 2, c.word);
        std::ofstream("bad.sim", std::ios::binary) << bad;
        ASSERT_EQ(sim_state_read("bad.sim"), 0);
        dev = cur_dev_num;
        EXPECT_EQ(pcr(), c.pcr);
        EXPECT_EQ(shown_pages(), c.pages);
    }
}

// Run clean under the sanitizers: no word store leaked or freed twice.
TEST_F(DdmState, DevicesComeAndGoOverMappedQuadrants) {
    marked_device();
    ASSERT_EQ(sim_state_save("one.sim"), 0);
    for (int round = 0; round < 3; round++) {
        ASSERT_EQ(dev_create(3, "dogwood-f"), 1);
        dev = 3;
        set_pcr(0x1b);
        set_pcr(0xe4);
        dev_delete(3);
        ASSERT_EQ(sim_state_read("one.sim"), 0);
        ASSERT_EQ(sim_state_read("one.sim"), 0);
        dev = 0;
        EXPECT_EQ(shown_pages(), "0123");
    }
}

TEST_F(Ddm, HelpTopicListedAndShown) {
    make("dogwood-f");
    for (const char *line : {"help", "help ddm"}) {
        SCOPED_TRACE(line);
        headless_clear();
        cmd_run_line(dev, line);
        const char *want =
            line[4] ? "DSP Debug Module ( DDM )" : " {ddm} : DSP Debug Module ( DDM )";
        bool seen = false;
        for (const std::string &text : headless_transcript())
            seen |= text == want;
        EXPECT_TRUE(seen);
    }
}

} // namespace
