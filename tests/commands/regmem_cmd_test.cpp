// The register and memory commands on a device through the interpreter:
// change by values (registers, ranges walked in either order, memory
// fills, fractions) on every device type, copy in both directions over
// overlapping blocks, the interactive change dialogues driven by keys,
// and the flags and lists that display and radix set.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/cmd_table.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

namespace {

struct RegMem : ::testing::Test {
    void SetUp() override { make("dogwood-a"); }
    void TearDown() override { dev_delete_all(); }
    void make(const char *type) {
        dev_delete_all();
        headless_install(false);
        headless_clear();
        ASSERT_EQ(dev_create(0, type), 1);
        dev_select(0);
    }
    void run(const std::string &line) { cmd_run_line(0, line.c_str()); }
    uint32_t reg(const char *name) {
        int g, r;
        uint32_t v[3] = {~0u, 0, 0};
        if (dev_reg_find(0, name, &g, &r)) dev_reg_read(0, g, r, v);
        return v[0];
    }
    uint32_t &flags(const char *name) {
        int g = 0, r = 0;
        EXPECT_TRUE(dev_reg_find(0, name, &g, &r)) << name;
        return cur_dev_debug->reg_flags[g].flags[r];
    }
    uint32_t mem(int32_t space, uint32_t addr) {
        uint32_t v[2] = {0, 0};
        dev_mem_read(0, space, addr, v);
        return v[0];
    }
    void poke(int32_t space, uint32_t addr, uint32_t value) {
        uint32_t v[2] = {value, 0};
        dev_mem_write(0, space, addr, v);
    }
    bool printed(const std::string &text) const {
        for (const auto &l : headless_transcript())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(RegMem, ChangeValuesOnEveryDeviceType) {
    for (int t = 0; t < dev_type_count; t++) {
        SCOPED_TRACE(dev_types[t]->name);
        make(dev_types[t]->name);
        run("change r0..r3 $12 x:0..$ff 5 y:$10 $7");
        for (const char *r : {"r0", "r1", "r2", "r3"})
            EXPECT_EQ(reg(r), 0x12u) << r;
        EXPECT_EQ(mem(space_x, 0), 5u);
        EXPECT_EQ(mem(space_x, 0xff), 5u);
        EXPECT_EQ(mem(space_x, 0x100), 0u);
        EXPECT_EQ(mem(space_y, 0x10), 7u);
        run("change r3..r0 $21"); // either order, all four
        for (const char *r : {"r0", "r1", "r2", "r3"})
            EXPECT_EQ(reg(r), 0x21u) << r;
        run("change x0 0.5"); // a fraction in the register's format
        EXPECT_TRUE(reg("x0") == 0x4000 || reg("x0") == 0x400000) << std::hex << reg("x0");
        run("display all");
        run("display");
        EXPECT_FALSE(printed("Error"));
    }
}

// On every device type, the first address of p, x and y where a debugger
// write would land nowhere (read-only memory, no memory): change, asm and
// a load of a word there are refused, each with the message naming the
// address and the type's memory map, and nothing is stored; the word
// before it, where memory is, takes the same writes.
TEST_F(RegMem, WritesThatLandNowhereAreRefusedOnEveryDeviceType) {
    const std::string dir = testing::TempDir();
    int refused_spaces = 0;
    for (int t = 0; t < dev_type_count; t++) {
        SCOPED_TRACE(dev_types[t]->name);
        make(dev_types[t]->name);
        for (const auto &[space, name] : {std::pair{space_p, "p"}, {space_x, "x"}, {space_y, "y"}}) {
            SCOPED_TRACE(name);
            uint32_t at = 0;
            if (dev_mem_find_unwritable(space, 0, 0x10000, 1, &at)) continue;
            refused_spaces++;
            char where[32], load[80];
            snprintf(where, sizeof where, "%s:$%04x", name, at);
            const std::string message =
                std::string("{") + where + " is not writable: ";
            const std::string map = std::string(" in the memory map of ") + dev_types[t]->name + "}";
            const uint32_t before = mem(space, at);
            snprintf(load, sizeof load, "_DATA %s %x 5\n_END 0\n", name, at);
            std::ofstream(dir + "/nowhere.lod") << load;
            std::vector<std::string> lines = {std::string("change ") + where + " 5",
                                              "load m " + dir + "/nowhere.lod"};
            if (space == space_p) lines.push_back(std::string("asm ") + where + " move #1,r0");
            for (const std::string &line : lines) {
                SCOPED_TRACE(line);
                headless_clear();
                run(line);
                bool named = false;
                for (const auto &l : headless_transcript())
                    named |= l.rfind(message, 0) == 0 && l.size() > map.size() &&
                             l.compare(l.size() - map.size(), map.size(), map) == 0;
                EXPECT_TRUE(named);
                EXPECT_EQ(mem(space, at), before);
            }
            // Where memory is, the same change lands.
            if (at > 0 && dev_mem_find_unwritable(space, at - 1, 1, 1, &at)) {
                snprintf(where, sizeof where, "%s:$%04x", name, at - 1);
                headless_clear();
                run(std::string("change ") + where + " 5");
                EXPECT_FALSE(printed("not writable"));
                EXPECT_EQ(mem(space, at - 1), 5u);
            }
        }
    }
    EXPECT_GT(refused_spaces, dev_type_count); // every type has such addresses
}

TEST_F(RegMem, ChangeFractionsAndBlocks) {
    run("change x:$20#4 $abc");
    EXPECT_EQ(mem(space_x, 0x23), 0xabcu);
    EXPECT_EQ(mem(space_x, 0x24), 0u);
    run("change x:$30 0.5");
    uint32_t half = mem(space_x, 0x30);
    EXPECT_TRUE(half == 0x4000 || half == 0x400000) << std::hex << half;
}

TEST_F(RegMem, CopyHandlesOverlapBothWays) {
    for (uint32_t a = 0; a <= 20; a++)
        poke(space_p, a, 0x100 + a);
    run("copy p:0..$14 p:$a"); // to a higher address: from the end downward
    for (uint32_t a = 0; a <= 20; a++)
        EXPECT_EQ(mem(space_p, 10 + a), 0x100 + a) << a;
    for (uint32_t a = 0; a <= 20; a++)
        poke(space_p, 0x40 + a, 0x200 + a);
    run("copy p:$40..$54 p:$38"); // to a lower address: upward
    for (uint32_t a = 0; a <= 20; a++)
        EXPECT_EQ(mem(space_p, 0x38 + a), 0x200 + a) << a;
    run("copy x:0#1 y:$5"); // single word across spaces
    EXPECT_EQ(mem(space_y, 5), mem(space_x, 0));
    poke(space_x, 7, 0x77);
    run("copy x:7 y:9");
    EXPECT_EQ(mem(space_y, 9), 0x77u);
}

TEST_F(RegMem, InteractiveRegisterChangeFollowsTheKeys) {
    // r0: type a value; CR writes it and moves to r1; ^N skips r1; ESC ends.
    headless_push_keys("5");
    headless_push_key(13);
    headless_push_key(14);
    headless_push_keys("7");
    headless_push_key(13);
    headless_push_key(27);
    run("change r0");
    EXPECT_EQ(reg("r0"), 5u);
    EXPECT_EQ(reg("r1"), 0u);
    EXPECT_EQ(reg("r2"), 7u);
    EXPECT_TRUE(printed("change r0 $"));
}

TEST_F(RegMem, InteractiveRegisterChangeKeepsTheLineOnABadValue) {
    headless_push_keys("zz#");
    headless_push_key(13); // does not evaluate: same register again
    for (int i = 0; i < 3; i++)
        headless_push_key(8);
    headless_push_keys("3");
    headless_push_key(13);
    headless_push_key(27);
    run("change r0");
    EXPECT_EQ(reg("r0"), 3u);
}

TEST_F(RegMem, InteractiveMemoryChangeWalksAddresses) {
    headless_push_keys("11");
    headless_push_key(13); // x:$10, then x:$11
    headless_push_key(21); // back to x:$10
    headless_push_key(21); // x:$f
    headless_push_keys("22");
    headless_push_key(13);
    headless_push_key(27);
    run("change x:$10");
    EXPECT_EQ(mem(space_x, 0x10), 0x11u);
    EXPECT_EQ(mem(space_x, 0xf), 0x22u);
    EXPECT_TRUE(printed("change x:$0010 $0011"));
}

TEST_F(RegMem, InteractiveFormsAreSkippedInMacroFiles) {
    const cmd_action *a = cmd_dispatch("change x:$10");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->flags & cmd_action_interactive);
}

TEST_F(RegMem, DisplayModesAndTheDisplaySet) {
    run("display on r0..r3");
    EXPECT_EQ(flags("r0") & 0x70, 0x10u);
    EXPECT_EQ(flags("r3") & 0x70, 0x10u);
    EXPECT_EQ(flags("r0") & 0x800, 0u); // mode only, no display-set change
    run("display r0..r3");
    EXPECT_EQ(flags("r2") & 0x800, 0x800u);
    EXPECT_EQ(flags("r4") & 0x800, 0u);
    run("display rw r5");
    EXPECT_EQ(flags("r5") & 0x70, 0x60u);
    run("display x:$10..$1f");
    EXPECT_EQ(flags("r2") & 0x800, 0u); // a new display set
    int region = dev_region_find(space_x, 0x10);
    EXPECT_EQ(dbg_range_get(cur_dev_debug->region_display[region].shown, 0x15), 1u);
    EXPECT_EQ(dbg_range_get(cur_dev_debug->region_display[region].shown, 0x20), 0u);
    run("display off");
    EXPECT_EQ(flags("r5") & 0x70, 0u);
    run("display l");
    EXPECT_EQ(cur_dev_debug->display_labels, 1);
    run("display l off");
    EXPECT_EQ(cur_dev_debug->display_labels, 0);
    run("display v");
    EXPECT_TRUE(printed("QUILLON DOGCORE SIMULATOR"));
}

// A mode set on x: or y: addresses that the memory map puts in external
// memory watches them there: a write to external Y memory is marked at
// the address, a read where writes are watched is not, and a read where
// reads are watched shows plain.
TEST_F(RegMem, DisplayModesOnExternalMemory) {
    make("dogwood-c");
    run("display rw x:$1100");
    run("display w y:$1100..$1101");
    const int xe = dev_region_find(space_xe, 0x1100), ye = dev_region_find(space_ye, 0x1100);
    ASSERT_TRUE(xe >= 0 && ye >= 0);
    EXPECT_EQ(dbg_range_get(cur_dev_debug->region_display[xe].modes, 0x1100), uint32_t{dbg_mode_rw});
    EXPECT_EQ(dbg_range_get(cur_dev_debug->region_display[ye].modes, 0x1101), uint32_t{dbg_mode_write});
    dbg_mem_access_log(space_ye, 0x1100, 0, 0);
    dbg_mem_access_log(space_ye, 0x1101, 1, 0);
    dbg_mem_access_log(space_xe, 0x1100, 1, 0);
    dbg_mem_tags_rebuild();
    EXPECT_EQ(dbg_range_get(cur_dev_debug->region_display[ye].shown, 0x1100), uint32_t{dbg_shown_marked});
    EXPECT_EQ(dbg_range_get(cur_dev_debug->region_display[ye].shown, 0x1101), uint32_t{dbg_not_shown});
    EXPECT_EQ(dbg_range_get(cur_dev_debug->region_display[xe].shown, 0x1100), uint32_t{dbg_shown_plain});
}

TEST_F(RegMem, RadixDefaultAndDisplayRadix) {
    run("radix");
    EXPECT_TRUE(printed("The current default radix is {hexadecimal}."));
    run("radix f");
    EXPECT_EQ(cur_dev_debug->default_radix, 1);
    run("radix u");
    EXPECT_EQ(cur_dev_debug->default_radix, 4);
    run("radix h");
    run("radix b x0");
    EXPECT_EQ(flags("x0") & 0xf000, 0x4000u);
    run("radix d r7..r0");
    for (const char *r : {"r0", "r3", "r7"})
        EXPECT_EQ(flags(r) & 0xf000, 0x1000u) << r;
    run("radix u x:0..10");
    EXPECT_EQ(dbg_mem_fmt_get(dev_region_find(space_x, 5), 5), 4u);
}

TEST_F(RegMem, PcAndRegistersInOneLine) {
    run("change pc $40 r0 $9");
    EXPECT_EQ(reg("pc"), 0x40u);
    EXPECT_EQ(reg("r0"), 9u);
}

// The csim rows (the pipeline's copy of the datapath registers) read as
// the core rows they copy: a whole accumulator or x/y through "_a" and
// "_x", 16-bit registers alike; the data parts, sr and omr keep the csim
// block's 24-bit words.  The rows stay hidden: display leaves them out.
TEST_F(RegMem, CsimRowsEvaluateLikeTheCoreRows) {
    auto evaluated = [&](const std::string &name) {
        headless_clear();
        run("evaluate " + name);
        const auto &t = headless_transcript();
        return t.empty() ? std::string() : t.back();
    };
    run("change a $ff12345678 b $0080000001 x $40001234 y $8000ffff");
    run("change r0 $12 n3 $34 m7 $56 sc 7 la $100 lc 9 ep $77 sz $5 sp 2 ssh $abc ssl $def");
    run("change sr $0310 omr $0306");
    run("change misc 1"); // the core registers into the csim block
    for (const char *name : {"a", "b", "x", "y", "a2", "b2", "r0", "n3", "m7", "sc", "la", "lc", "ep",
                             "sz", "sp", "ssh", "ssl"}) {
        SCOPED_TRACE(name);
        const std::string core = evaluated(name);
        EXPECT_NE(core.find("Hex:"), std::string::npos) << core;
        EXPECT_EQ(evaluated(std::string("_") + name), core);
    }
    struct wide {
        const char *name, *hex;
    };
    for (const wide &w : {wide{"_a0", "Hex:567800 "}, wide{"_a1", "Hex:123400 "}, wide{"_x1", "Hex:400000 "},
                          wide{"_y0", "Hex:ffff00 "}, wide{"_sr", "Hex:22310 "}, wide{"_omr", "Hex:30006 "}}) {
        SCOPED_TRACE(w.name);
        EXPECT_NE(evaluated(w.name).find(w.hex), std::string::npos) << evaluated(w.name);
    }
    // a whole accumulator written through its csim row lands in all three parts
    run("change _b $0112345678");
    EXPECT_EQ(reg("_b0"), 0x567800u);
    EXPECT_EQ(reg("_b1"), 0x123400u);
    EXPECT_EQ(reg("_b2"), 0x01u);
    EXPECT_EQ(reg("b1"), 0x8000u) << "the core copy is left alone";

    headless_clear();
    run("display _a1");
    run("display on _a1");
    run("display");
    EXPECT_FALSE(printed("_a1=")) << "hidden rows are never displayed";
    EXPECT_TRUE(printed("a1="));
}

} // namespace
