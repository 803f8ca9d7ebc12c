// The command line with scripted keys: completion and syntax hints,
// clearing a completed word, history (no repeats, ten entries, recall,
// Enter on an empty line), parse errors on the status line, the hint
// cycle, the field editor and the overwrite question.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "fe/fe_output.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/device.h"
#include "platform/headless.h"

namespace {

constexpr int ctrl_b = 2, ctrl_h = 8, enter = 13, ctrl_o = 15, ctrl_l = 12;

class CmdLine : public ::testing::Test {
  protected:
    void SetUp() override {
        headless_install(false);
        gui_active = 0;
        if (!dev_states[0]) dev_create(0, "dogwood-a");
        dev_select(0);
        cur_dev_debug->default_radix = 3;
        for (auto &h : cmd_history)
            h[0] = 0;
        cmd_overwrite = 0;
    }
    std::string edit(const std::string &keys) {
        headless_push_keys(keys);
        char out[256] = "";
        int r = cmd_line_editor(0, out, sizeof out);
        return r ? std::string(out) : std::string("<none>");
    }
};

TEST_F(CmdLine, HistoryKeepsTenDistinctLines) {
    cmd_history_add("one");
    cmd_history_add("one");
    EXPECT_STREQ(cmd_history[0], "one");
    EXPECT_STREQ(cmd_history[1], "");
    for (int i = 0; i < 11; i++)
        cmd_history_add(("line " + std::to_string(i)).c_str());
    EXPECT_STREQ(cmd_history[0], "line 10");
    EXPECT_STREQ(cmd_history[9], "line 1");
    // A line longer than an entry is kept cut, never written past.
    std::string longer(400, 'z');
    cmd_history_add(longer.c_str());
    EXPECT_EQ(strlen(cmd_history[0]), 255u);
}

TEST_F(CmdLine, SpaceCompletesThenBackspaceClearsTheLine) {
    headless_push_keys("b ");
    headless_push_key(ctrl_h);
    headless_push_keys("q");
    headless_push_key(enter);
    EXPECT_EQ(edit(""), "quit");
    EXPECT_STREQ(cmd_history[0], "quit");
    // Keys that run dry end the editor without a line.
    headless_push_keys("b ");
    EXPECT_EQ(edit(""), "<none>");
    EXPECT_STREQ(cmd_edit_line, "");
}

TEST_F(CmdLine, CompletionShowsFirstSyntaxLineOfBreak) {
    headless_push_keys("b ");
    headless_push_key(27); // Esc clears the completed line
    edit("");
    // After "b " the hint was the first syntax line of break; Esc restored
    // the command summary.  Check completion directly:
    snprintf(cmd_edit_line, sizeof cmd_edit_line, "b");
    EXPECT_STREQ(cmd_show_syntax(cmd_edit_line), "break");
    EXPECT_STREQ(cmd_edit_line, "break");
    EXPECT_STREQ(cmd_hint_current(), cmd_row_break.syntax[0]);
    cmd_hint_next(1);
    EXPECT_STREQ(cmd_hint_current(), cmd_row_break.syntax[1]);
    // "as" completes to asm, whose topic is "assemble"; ";x" is a comment.
    snprintf(cmd_edit_line, sizeof cmd_edit_line, "as");
    EXPECT_STREQ(cmd_show_syntax(cmd_edit_line), "assemble");
    EXPECT_STREQ(cmd_show_syntax(";x"), "comments");
    EXPECT_STREQ(cmd_hint_current(), "{;}comment string entry");
    EXPECT_STREQ(cmd_show_syntax("mymacro"), "macros");
    EXPECT_STREQ(cmd_hint_current(), "{Macro filename}");
}

TEST_F(CmdLine, HintCycleWalksSyntaxThenKeys) {
    cmd_prompt();
    EXPECT_EQ(std::string(fe_screen_row(screen_grid.session_rows)).substr(0, 2), "0>");
    EXPECT_EQ(std::string(cmd_hint_current()).substr(0, 6), "{a}sm ");
    for (int i = 0; i < 8; i++)
        cmd_hint_next(1);
    EXPECT_STREQ(cmd_hint_current(),
                 "{^U}=ln-up    {^N}=ln-dn    {^T}=pg-up    {^V}=pg-dn    {^R}=right    {^L}=left");
    for (int i = 0; i < 4; i++)
        cmd_hint_next(1);
    EXPECT_EQ(std::string(cmd_hint_current()).substr(0, 6), "{a}sm ");
    // Space at column 0 shows the next hint line and types nothing.
    headless_push_key(' ');
    headless_push_keys("q");
    headless_push_key(enter);
    EXPECT_EQ(edit(""), "quit");
}

TEST_F(CmdLine, TypingAfterCompletionAndBackspaceInsideTheWord) {
    // "e" + space completes to "evaluate "; typing continues after it.
    headless_push_keys("e 1+2");
    headless_push_key(enter);
    EXPECT_EQ(edit(""), "evaluate 1+2");
    // Backspace after the completed word deletes one character.
    headless_push_keys("e 12");
    headless_push_key(ctrl_h);
    headless_push_key(enter);
    EXPECT_EQ(edit(""), "evaluate 1");
    // Backspace within the completed word clears the whole line.
    headless_push_keys("e ");
    headless_push_key(ctrl_h);
    headless_push_key(ctrl_h);
    headless_push_keys("q");
    headless_push_key(enter);
    EXPECT_EQ(edit(""), "quit");
    // ^L inside the completed word clears too; overwrite mode replaces.
    headless_push_keys("e 19");
    headless_push_key(ctrl_l);
    headless_push_key(ctrl_o);
    headless_push_keys("7");
    headless_push_key(enter);
    EXPECT_EQ(edit(""), "evaluate 17");
    EXPECT_EQ(cmd_overwrite, 1);
}

TEST_F(CmdLine, EnterOnEmptyLineRepeatsAndHistoryRecall) {
    cmd_history_add("evaluate 1");
    cmd_history_add("evaluate 2");
    headless_push_key(enter);
    EXPECT_EQ(edit(""), "evaluate 2");
    headless_push_key(ctrl_b);
    headless_push_key(ctrl_b);
    headless_push_key(enter);
    EXPECT_EQ(edit(""), "evaluate 1");
}

TEST_F(CmdLine, RejectedLineShowsTheErrorAndKeepsEditing) {
    headless_push_keys("e 1 2");
    headless_push_key(enter);
    EXPECT_EQ(edit(""), "<none>");
    EXPECT_STREQ(cmd_status_current(), ""); // Esc at the end restored the prompt
    // The cursor stands at the error (before "2"): ^K deletes it, then
    // ^E and ^H remove the blank.
    headless_push_keys("e 1 2");
    headless_push_key(enter);
    headless_push_key(11);
    headless_push_key(5);
    headless_push_key(ctrl_h);
    headless_push_key(enter);
    EXPECT_EQ(edit(""), "evaluate 1");
    EXPECT_STREQ(cmd_history[0], "evaluate 1");
}

TEST_F(CmdLine, ParseErrorColumnAndStatusLine) {
    snprintf(cmd_edit_line, sizeof cmd_edit_line, "e 1 2");
    EXPECT_EQ(cmd_dispatch(cmd_edit_line), nullptr);
    int col = cmd_show_parse_error(cmd_edit_line);
    EXPECT_EQ(col, 4);
    EXPECT_STREQ(cmd_status_current(), "Too many parameters");
    snprintf(cmd_edit_line, sizeof cmd_edit_line, "e");
    EXPECT_EQ(cmd_dispatch(cmd_edit_line), nullptr);
    col = cmd_show_parse_error(cmd_edit_line);
    EXPECT_EQ(col, 1);
    EXPECT_STREQ(cmd_status_current(), "Need more parameters");
}

TEST_F(CmdLine, FieldEditorEditsInPlace) {
    char text[256] = "p:$10 12";
    headless_push_keys("3");
    headless_push_key(enter);
    EXPECT_EQ(cmd_edit_field(text, sizeof text, 8, 6, "change"), 13);
    EXPECT_STREQ(text, "p:$10 123");
    // Backspace stops at the left limit; Esc leaves with the text kept.
    headless_push_key(ctrl_h);
    headless_push_key(ctrl_h);
    headless_push_key(ctrl_h);
    headless_push_key(ctrl_h);
    headless_push_key(14);
    EXPECT_EQ(cmd_edit_field(text, sizeof text, 9, 6, "change"), 14);
    EXPECT_STREQ(text, "p:$10 ");
    EXPECT_EQ(cmd_edit_field(text, sizeof text, 6, 6, "change"), 27);
}

TEST_F(CmdLine, AskOverwriteByModeAndKey) {
    char path[] = "/tmp/cmd_line_test_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(cmd_ask_overwrite(path, 1), 1);
    EXPECT_EQ(cmd_ask_overwrite(path, 2), -1);
    EXPECT_EQ(cmd_ask_overwrite(path, 3), 0);
    headless_push_keys("xa");
    EXPECT_EQ(cmd_ask_overwrite(path, 0), 1);
    headless_push_keys("o");
    EXPECT_EQ(cmd_ask_overwrite(path, 0), 0);
    headless_push_keys("c");
    EXPECT_EQ(cmd_ask_overwrite(path, 0), -1);
    unlink(path);
    EXPECT_EQ(cmd_ask_overwrite(path, 2), 0);
}

} // namespace

namespace {

TEST_F(CmdLine, RunningBannerOnTheStatusLine) {
    cur_dev_state->pc = 0x12;
    cur_dev_state->cycle_count = 77;
    cmd_show_running();
    EXPECT_STREQ(cmd_status_current(),
                 "{SIMULATION IN PROGRESS.} Enter Ctrl-C to Halt. dev:0 pc:0012 cyc:77");
}

} // namespace
