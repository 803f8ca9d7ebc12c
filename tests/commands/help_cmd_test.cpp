// The help command: the summary, command topics by name, abbreviation and
// topic name, device-type and fixed topics, the register bit display, the
// stack listing (sp left unchanged) and the device tables.
#include <gtest/gtest.h>

#include <string>

#include "kernel/cmd_table.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

namespace {

// Runs help lines through the interpreter against a device in slot 0 and searches the captured
// transcript for telltale text. Each call of run starts from an empty transcript, so a match can
// only come from the line just given. The register and stack tests first write a known value
// through the dev_reg calls, so that the listing has something definite to show.
struct HelpCmd : ::testing::Test {
    void SetUp() override {
        headless_install(false);
        headless_clear();
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        dev_select(0);
    }
    void TearDown() override { dev_delete_all(); }
    std::vector<std::string> run(const std::string &line) {
        headless_clear();
        cmd_run_line(0, line.c_str());
        return headless_transcript();
    }
    // Looks for the text within single lines, so text that the output splits over two lines is not
    // found. Braces in the expected text are matched literally.
    static bool has(const std::vector<std::string> &t, const std::string &text) {
        for (const auto &l : t)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(HelpCmd, CommandHelpByNameAbbreviationAndTopic) {
    for (const char *line : {"help asm", "help a", "help assemble", "h as"}) {
        auto t = run(line);
        EXPECT_TRUE(has(t, "ASM: Single Line Assembler")) << line;
        EXPECT_TRUE(has(t, "{asm b p:$c000}")) << line;
    }
    EXPECT_TRUE(has(run("help copy"), "COPY: Copy a Memory Block"));
}

TEST_F(HelpCmd, SummaryListsEveryCommandAndTheTopics) {
    auto t = run("help");
    EXPECT_TRUE(has(t, "DSP SIMULATOR COMMANDS"));
    EXPECT_TRUE(has(t, "{CO}PY (from) addr[_block] (to) addr"));
    EXPECT_TRUE(has(t, "{WH}ERE [[+/-]n]"));
    EXPECT_TRUE(has(t, " {sym}   : display of debug symbol information"));
}

// Examples show paths as the user types them: one backslash, never an
// escaped pair left in the text.
TEST_F(HelpCmd, ExamplesShowPathsAsTyped) {
    // Both lists end with a null entry and either may be absent, hence the test of `lines` itself.
    // In C++ source "\\\\" is two backslashes and "\\" is one, so the loop rejects doubled ones
    // while the example below expects single ones.
    for (int i = 0; i < cmd_table_count; i++)
        for (const char *const *lines : {cmd_table[i]->syntax, cmd_table[i]->help})
            for (; lines && *lines; lines++)
                EXPECT_EQ(std::string(*lines).find("\\\\"), std::string::npos)
                    << cmd_table[i]->name << ": " << *lines;
    EXPECT_TRUE(has(run("help log"), "{log s \\debugger\\session1}"));
}

TEST_F(HelpCmd, FixedAndDeviceTopics) {
    EXPECT_TRUE(has(run("help tio"), "Terminal Input Examples"));
    EXPECT_TRUE(has(run("help macros"), "Macro Commands"));
    EXPECT_TRUE(has(run("help nosuchtopic"), "{Help topic not found}"));
    auto t = run("help port");
    EXPECT_TRUE(has(t, "port:"));
}

TEST_F(HelpCmd, RegisterBitsBetweenRulers) {
    int g, r;
    // Fatal because g and r are set only by a successful lookup.
    ASSERT_TRUE(dev_reg_find(0, "r0", &g, &r));
    // 0x12 is 10010 in binary. The bits print from high to low, so the row ends in 1 0 0 1 0, with
    // bit 0 next to the label.
    uint32_t v[3] = {0x12, 0, 0};
    dev_reg_write(0, g, r, v);
    auto t = run("help r0");
    EXPECT_TRUE(has(t, "register"));
    EXPECT_TRUE(has(t, "1 0 0 1 0 < Bit States"));
    EXPECT_TRUE(has(t, " < Bit Number"));
}

TEST_F(HelpCmd, StackMarksTheLevelAndKeepsSp) {
    int g, r;
    // A device without this register skips the test; the macro returns at once, before g and r are
    // used.
    if (!dev_reg_find(0, "sp", &g, &r)) GTEST_SKIP() << "no stack pointer";
    uint32_t v[3] = {3, 0, 0};
    dev_reg_write(0, g, r, v);
    auto t = run("help stack");
    EXPECT_TRUE(has(t, "{  >"));
    EXPECT_TRUE(has(t, "level 03}"));
    // Starts at zero, so a read that delivers nothing cannot pass for the expected 3. Only the low
    // six bits are compared, which ignores whatever the register holds above them.
    uint32_t after[3] = {0, 0, 0};
    dev_reg_read(0, g, r, after);
    EXPECT_EQ(after[0] & 0x3f, 3u);
}

// Looks only for fixed wording in each table, not for its entries. For io the check is just that
// more than one line was printed.
TEST_F(HelpCmd, DeviceTables) {
    EXPECT_TRUE(has(run("help reg"), "peripheral index:0, name:"));
    EXPECT_TRUE(has(run("help periph"), "port mask:0x"));
    EXPECT_TRUE(has(run("help mem"), ".."));
    EXPECT_TRUE(has(run("help map"), " from $"));
    auto io = run("help io");
    EXPECT_TRUE(io.size() > 1);
    EXPECT_TRUE(has(run("help pin"), "pin_index port_index:bit_number"));
    auto sym = run("help sym");
    EXPECT_TRUE(has(sym, "Symbol Table Dump"));
}

} // namespace
