// Register variables of outer frames on the default core: the callee's
// prologue saved the register, so with the caller's frame selected the
// variable lives in that stack slot (saved_program.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdb/cdb_frame.h"
#include "kernel/run_cmd.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "platform/headless.h"
#include "saved_program.h"
#include "sym_fixture.h"

namespace {

struct CdbSavedTest : CdbSymTest {
    cframes::program prog;

    void SetUp() override {
        CdbSymTest::SetUp();
        prog = csaved::make();
        ASSERT_TRUE(load_bytes(cframes::build(prog), "saved.cld"));
        cmd_run_line(0, "display off");
        headless_clear();
    }

    // Single-steps from the entry until the pc reaches the label.
    void run_to(const char *label) {
        at(cframes::origin);
        for (int n = 0; n < 100 && cur_dev_state->pc != prog.at[label]; n++) {
            cmd_run_line(0, "step");
            run_poll_until_stopped();
            dev_make_current(0);
        }
        ASSERT_EQ(cur_dev_state->pc, prog.at[label]) << label;
    }
    // The frame line of leaf (#0) or main (#1) as `where` shows it.
    std::string line(int n, bool selected) {
        char text[64];
        snprintf(text, sizeof text, "%s#%d  p:0x%x in %s ()", selected ? "==> " : "    ", n,
                 n == 0 ? cur_dev_state->pc : prog.at["main_r"], n == 0 ? "leaf" : "main");
        return text;
    }
    static std::vector<std::string> evaluate(const std::vector<const char *> &lines) {
        headless_clear();
        for (const char *l : lines)
            cmd_run_line(0, l);
        dev_make_current(0);
        return headless_transcript();
    }
};

TEST_F(CdbSavedTest, OuterFrameReadsAndWritesTheSavedSlot) {
    run_to("leaf_r");
    ASSERT_EQ(reg("r1"), 9u);
    ASSERT_EQ(word(1, 0x40), 5u);
    EXPECT_EQ(evaluate({"where", "evaluate {q}", "up", "evaluate {r}", "evaluate {r = 7}", "down",
                        "evaluate {q}"}),
              (std::vector<std::string>{"where", line(0, true), line(1, false), "evaluate {q}", "int: 9", "up",
                                        line(1, true), "evaluate {r}", "int: 5", "evaluate {r = 7}", "int: 7",
                                        "down", line(0, true), "evaluate {q}", "int: 9"}));
    EXPECT_EQ(word(1, 0x40), 7u);
    EXPECT_EQ(reg("r1"), 9u);
    // The epilogue restores the new value into the register.
    run_to("main_l");
    EXPECT_EQ(reg("r1"), 7u + 9u);
}

// At the callee's first word nothing is saved yet: the caller's register
// variable is the live register.
TEST_F(CdbSavedTest, NothingSavedBeforeThePush) {
    run_to("leaf");
    cmd_run_line(0, "where");
    dev_make_current(0);
    ASSERT_NE(cdb_innermost_frame(), nullptr);
    EXPECT_EQ(cdb_innermost_frame()->saved_regs, nullptr);
    EXPECT_EQ(evaluate({"up", "evaluate {r}", "evaluate {r = 6}"}),
              (std::vector<std::string>{"up", line(1, true), "evaluate {r}", "int: 5", "evaluate {r = 6}",
                                        "int: 6"}));
    EXPECT_EQ(reg("r1"), 6u);
}

} // namespace

// The load file and source of the end-to-end case cdb_saved: checked
// against the generator, or written with DSP_WRITE_E2E_FILES=1.
TEST(CdbSavedEndToEnd, WriteOrCheckLoadFile) {
    headless_install(false);
    dev_delete_all();
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    ASSERT_GE(dev_select(0), 0);
    auto prog = csaved::make("cdb_saved.c");
    const fx::bytes b = cframes::build(prog);
    cframes::write_or_check_e2e_file("cdb_saved.cld", std::string(b.begin(), b.end()));
    cframes::write_or_check_e2e_file("cdb_saved.c", csaved::source);
    dev_delete_all();
}
