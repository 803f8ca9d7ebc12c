// Output services through the headless front end: the session ring and its
// markup, the error path, output blocks, paging and user break.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "fe/fe_output.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

namespace {

// The front end keeps its state in globals, so SetUp puts each one these tests depend on back to a
// known value before making device 0 current. gui_last_error and gui_error_reported are not among
// them; a test that needs them clear must clear them itself.
class FeOutput : public ::testing::Test {
  protected:
    void SetUp() override
    {
        headless_install(false);
        headless_clear();
        gui_screen_reset(24, 80, 21);
        more_enabled = 0;
        more_line_count = 0;
        quit_on_error = 0;
        exit_code = 0;
        user_break_flag = 0;
        cmd_macro_depth = 0;
        ASSERT_TRUE(dev_create(0, "dogwood-a"));
        dev_select(0);
    }
    void TearDown() override
    {
        // Every slot is emptied, not just 0, because a test may create further devices, as the
        // user break test does with device 3.
        for (int d = 0; d < dev_max; d++)
            dev_delete(d);
        cmd_macro_depth = 0;
    }
    // Age 0 is the newest line and higher ages go back in time.
    static std::string ring_line(int age) { return session_ring_line(cur_dev_debug->ring, age); }
    // Builds the form in which the ring stores highlighted text: the braces of the markup are
    // replaced by the bytes 0x0f and 0x07.
    static std::string hl(const std::string &s) { return "\x0f" + s + "\x07"; }
};

TEST_F(FeOutput, MarkupIsTranslatedInTheRingButNotInEchoes)
{
    gui_print_line("a $}b {c}", 1);
    EXPECT_EQ(ring_line(0), "a }b " + hl("c"));
    gui_echo_line("a $}b {c}", 1);
    EXPECT_EQ(ring_line(0), "a $}b {c}");
    // The screen's bottom row shows the echo with "$" still dropped before
    // a brace, the braces kept as characters.
    std::string bottom = fe_screen_row(screen_grid.rows - 1);
    // The text is eight characters long; the ninth, a blank, shows that nothing follows it.
    EXPECT_EQ(bottom.substr(0, 9), "a }b {c} ");
    // The printed line, one row up, has "c" highlighted.
    std::string above = fe_screen_row(screen_grid.rows - 2);
    EXPECT_EQ(above.substr(0, 6), "a }b c");
    // Markup takes up no column: in "a }b c" the letter c stands in column 5 and the blank before
    // it in column 4.
    EXPECT_EQ(fe_screen_attr(screen_grid.rows - 2, 5), attr_highlight);
    EXPECT_EQ(fe_screen_attr(screen_grid.rows - 2, 4), attr_normal);
    ASSERT_EQ(headless_transcript().size(), 2u);
    // The transcript keeps a line as the caller passed it, so the "$" and the braces are still
    // there although the ring holds the translated form.
    EXPECT_EQ(headless_transcript()[0], "a $}b {c}");
}

TEST_F(FeOutput, LongLinesAreCutTo255Characters)
{
    std::string longline(400, 'x');
    gui_print_line(longline.c_str(), 1);
    EXPECT_EQ(ring_line(0).size(), 255u);
    gui_report_error(longline.c_str());
    EXPECT_EQ(strlen(gui_last_error), 255u);
}

TEST_F(FeOutput, NoCurrentDeviceMeansNothingIsStored)
{
    dev_delete(0);
    EXPECT_EQ(gui_print_line_ex("lost", 1, 0), 0);
    // Both are cleared by hand so that the checks below see only what this report does: the flag
    // is raised even without a device, but the text is not stored.
    gui_error_reported = 0;
    gui_last_error[0] = 0;
    gui_report_error("also lost");
    EXPECT_EQ(gui_error_reported, 1);
    EXPECT_STREQ(gui_last_error, "");
    EXPECT_TRUE(headless_transcript().empty());
}

TEST_F(FeOutput, ErrorOutsideMacroPrintsHighlightedAndShowsBox)
{
    // Starts from a view other than 0 to show that reporting an error brings the device back to
    // view 0.
    cur_dev_debug->view_mode = 2;
    gui_report_error("Bad thing");
    EXPECT_EQ(cur_dev_debug->view_mode, 0);
    EXPECT_STREQ(gui_last_error, "Bad thing");
    ASSERT_EQ(headless_transcript().size(), 1u);
    // One report leaves three forms: braces in the transcript, highlight bytes in the ring, and
    // bare text in the box and in gui_last_error.
    EXPECT_EQ(headless_transcript()[0], "{Bad thing}");
    EXPECT_EQ(ring_line(0), hl("Bad thing"));
    ASSERT_EQ(headless_boxes().size(), 1u);
    EXPECT_EQ(headless_boxes()[0], "Bad thing");
}

TEST_F(FeOutput, ErrorInsideMacroShowsNoBox)
{
    cmd_macro_depth = 1;
    gui_report_error("In macro");
    EXPECT_TRUE(headless_boxes().empty());
    EXPECT_EQ(exit_code, 0);
}

TEST_F(FeOutput, ErrorInsideMacroWithQuitOnErrorEndsWithStatusOne)
{
    cmd_macro_depth = 1;
    quit_on_error = 1;
    // gtest runs the statement in a child process, so the exit ends only that child. The empty
    // pattern accepts whatever is written to standard error.
    EXPECT_EXIT(gui_report_error("Fatal"), ::testing::ExitedWithCode(1), "");
}

TEST_F(FeOutput, NestedUpdateBlocksRepaintOnceAtTheOutermostEnd)
{
    screen_grid.update_depth = 0;
    // The repaint counter keeps running, so the checks compare against its value here and not
    // against zero.
    int before = headless_repaint_count();
    fe_begin_update();
    fe_begin_update();
    fe_begin_update();
    fe_end_update();
    fe_end_update();
    EXPECT_EQ(headless_repaint_count(), before);
    // Three begins less two ends leave a depth of 1, so the block is still open and nothing has
    // been painted.
    EXPECT_EQ(screen_grid.update_depth, 1);
    fe_end_update();
    EXPECT_EQ(headless_repaint_count(), before + 1);
    EXPECT_EQ(screen_grid.update_depth, 0);
}

TEST_F(FeOutput, PagingStopsAfterSessionRowsLines)
{
    more_enabled = 1;
    for (int i = 1; i <= 20; i++)
        gui_print_line("line", 1);
    EXPECT_EQ(more_line_count, 20);
    // The answer has to be queued before the print that uses it. Twenty lines have been counted,
    // so the next one asks; answer 1 continues and the count starts again at 0.
    headless_push_page_answer(1);
    gui_print_line("line 21", 1);
    EXPECT_EQ(more_line_count, 0);
    EXPECT_EQ(user_break_flag, 0);

    for (int i = 1; i <= 20; i++)
        gui_print_line("line", 1);
    // Answer 0 cancels. It only raises the global flag; the poll below clears that flag and passes
    // the break on to the current device's state.
    headless_push_page_answer(0);
    gui_print_line("cancelled here", 1);
    EXPECT_EQ(user_break_flag, 1);
    EXPECT_EQ(fe_poll_user_break(), 1);
    EXPECT_EQ(user_break_flag, 0);
    EXPECT_EQ(cur_dev_state->user_break, 1);
}

TEST_F(FeOutput, NoPagingInsideMacroFiles)
{
    more_enabled = 1;
    cmd_macro_depth = 1;
    // Sixty lines would fill several pages, yet inside a macro the lines are not even counted.
    for (int i = 0; i < 60; i++)
        gui_print_line("line", 1);
    EXPECT_EQ(more_line_count, 0);
}

TEST_F(FeOutput, UserBreakStopsTheSelectedDevice)
{
    ASSERT_TRUE(dev_create(3, "dogwood-a"));
    // Device 3 is selected once and then left, so the break must follow the current selection and
    // not the device created last.
    dev_select(3);
    dev_select(0);
    EXPECT_EQ(fe_poll_user_break(), 0);
    user_break_flag = 1;
    EXPECT_EQ(fe_poll_user_break(), 1);
    EXPECT_EQ(dev_states[3]->user_break, 0);
    EXPECT_EQ(dev_states[0]->user_break, 1);
}

TEST_F(FeOutput, CommandLogGetsTypedLinesOnlyAndSessionLogGetsAll)
{
    char cmdlog[] = "/tmp/fe_cmdlogXXXXXX";
    char devlog[] = "/tmp/fe_devlogXXXXXX";
    int fd1 = mkstemp(cmdlog), fd2 = mkstemp(devlog);
    ASSERT_GE(fd1, 0);
    ASSERT_GE(fd2, 0);
    cmd_log_file = fdopen(fd1, "w");
    cur_dev_debug->dev_log = fdopen(fd2, "w");
    // The second argument tells the two echoes apart: 0 is a typed line, which goes to both logs,
    // and 1 is a macro line, which goes to the session log only.
    gui_echo_line("typed {x}", 0);
    gui_echo_line("from macro", 1);
    gui_print_line("output", 1);
    // Closing flushes the text so that it can be read back. The pointers are then set to null,
    // because later output would otherwise go to a closed stream.
    fclose(cmd_log_file);
    cmd_log_file = nullptr;
    fclose(cur_dev_debug->dev_log);
    cur_dev_debug->dev_log = nullptr;
    auto slurp = [](const char *p) {
        std::string s;
        FILE *f = fopen(p, "r");
        for (int c; f && (c = fgetc(f)) != EOF;)
            s += static_cast<char>(c);
        if (f)
            fclose(f);
        return s;
    };
    EXPECT_EQ(slurp(cmdlog), "typed {x}\n");
    EXPECT_EQ(slurp(devlog), "typed {x}\nfrom macro\noutput\n");
    unlink(cmdlog);
    unlink(devlog);
}

TEST_F(FeOutput, ScrollingBackStopsAtTheOldestLine)
{
    for (int i = 0; i < 150; i++) {
        char buf[32];
        snprintf(buf, sizeof buf, "line %d", i);
        gui_print_line(buf, 1);
    }
    session_ring *ring = cur_dev_debug->ring;
    EXPECT_EQ(ring->below_view, 0);
    fe_scroll_session(-1000);
    // The view never shows more than the ring holds: the top row is the
    // oldest line still in the ring.
    EXPECT_EQ(ring->below_view, session_ring_size - screen_grid.rows);
    EXPECT_EQ(std::string(fe_screen_row(0)).substr(0, 8), "line 50 ");
    fe_scroll_session(1000);
    EXPECT_EQ(ring->below_view, 0);
    EXPECT_EQ(std::string(fe_screen_row(screen_grid.rows - 1)).substr(0, 9), "line 149 ");
}

TEST_F(FeOutput, WriteTextModes)
{
    // Mode 3 interprets the braces, mode 0 writes them as plain characters and mode 2 highlights
    // the whole text. A tab is dropped and takes no column, so "x\ty" shows as "xy".
    fe_write_text_at(2, 0, "a{b}c", 3);
    EXPECT_EQ(std::string(fe_screen_row(2)).substr(0, 4), "abc ");
    EXPECT_EQ(fe_screen_attr(2, 1), attr_highlight);
    EXPECT_EQ(fe_screen_attr(2, 2), attr_normal);
    fe_write_text_at(3, 0, "a{b}c", 0);
    EXPECT_EQ(std::string(fe_screen_row(3)).substr(0, 6), "a{b}c ");
    fe_write_text_at(4, 0, "hi", 2);
    EXPECT_EQ(fe_screen_attr(4, 0), attr_highlight);
    fe_write_text_at(5, 0, "x\ty", 0);
    EXPECT_EQ(std::string(fe_screen_row(5)).substr(0, 3), "xy ");
}

TEST_F(FeOutput, QuestionsTakeScriptedAnswers)
{
    headless_push_box_answer(fe_answer_ok);
    headless_push_box_answer(fe_answer_no);
    headless_push_box_answer(fe_answer_cancel);
    EXPECT_EQ(gui_ask_append_overwrite(), 'a');
    EXPECT_EQ(gui_ask_append_overwrite(), 'o');
    EXPECT_EQ(gui_ask_append_overwrite(), 'c');

    char buf[256] = "Value:";
    headless_push_input("$12");
    // The buffer goes in holding the prompt and comes out with the reply added after a blank; 6 is
    // the length of "Value:". With no input queued the call returns 27.
    EXPECT_EQ(gui_input_dialog(buf, sizeof buf, 6), 13);
    EXPECT_STREQ(buf, "Value: $12");
    EXPECT_EQ(gui_input_dialog(buf, sizeof buf, 6), 27);

    headless_push_keys("ab");
    EXPECT_EQ(gui_read_key(), 'a');
    EXPECT_EQ(gui_read_key(), 'b');
    EXPECT_EQ(gui_read_key(), 27);
}

TEST_F(FeOutput, SessionQuestionsShowAndTakeOneAnswerALine)
{
    // Queued keys first, then lines of the answer stream; a line that is
    // no answer (an empty one too) asks again, naming the answers; no input
    // left gives -1.  While a command file runs nothing is read: -1 at once.
    FILE *in = tmpfile();
    ASSERT_NE(in, nullptr);
    fputs("yes\n\n  A \n", in);
    rewind(in);
    headless_answers_from(in);
    headless_push_keys("xo");
    // The queued "x" is refused and "o" is taken, which leaves the stream untouched for the later
    // questions.
    EXPECT_EQ(gui_ask_key("Q?", "{a or o}", "ao"), 'o');
    cmd_macro_depth = 1;
    EXPECT_EQ(gui_ask_key("Q?", "{a or o}", "ao"), -1);
    cmd_macro_depth = 0;
    // Reads on through the stream: "yes" and the empty line are refused, then "  A " counts as a,
    // so outer blanks and case do not matter.
    EXPECT_EQ(gui_ask_key("Q?", "{a or o}", "ao"), 'a');
    EXPECT_EQ(gui_ask_key("Q?", "{a or o}", "ao"), -1);
    // The back end must let go of the stream before it is closed.
    headless_answers_from(nullptr);
    fclose(in);
    std::vector<std::string> want = {
        "Q?", "{a or o}", "{\"x\" is no answer: please type a or o}", "{a or o}", "o",
        "Q?", "{a or o}",
        "Q?", "{a or o}", "{\"yes\" is no answer: please type a or o}", "{a or o}",
        "{\"\" is no answer: please type a or o}", "{a or o}", "a",
        "Q?", "{a or o}"};
    EXPECT_EQ(headless_transcript(), want);
}

TEST_F(FeOutput, ProgramSessionKeepsOnlyTheRingInMemory)
{
    // Printed to standard output (here /dev/null), a long session leaves
    // no transcript and no box list behind; the device ring keeps its
    // newest lines.
    fflush(stdout);
    int saved = dup(1);
    FILE *null = fopen("/dev/null", "w");
    ASSERT_NE(null, nullptr);
    dup2(fileno(null), 1);
    headless_install(true);
    for (int i = 0; i < 5000; i++)
        gui_printf("line %d", i);
    for (int i = 0; i < 50; i++)
        gui_report_error("an error");
    size_t kept = headless_transcript().size() + headless_boxes().size();
    // Flushed again while descriptor 1 still leads to /dev/null; otherwise the tail of the session
    // would appear in the test's real output.
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    fclose(null);
    headless_install(false);
    EXPECT_EQ(kept, 0u);
    // The 50 errors take ages 0 to 49, so the last printed line has age 50.
    EXPECT_EQ(ring_line(50), "line 4999");
    EXPECT_STREQ(gui_last_error, "an error");
}

TEST_F(FeOutput, ErrorAndHelpLinesAreBounded)
{
    std::string longtext(200, 'e');
    gui_show_error_line(longtext.c_str());
    // The error line and the help line have limits of their own, 89 and 99 characters, both below
    // the 255 of a reported error.
    EXPECT_EQ(strlen(gui_last_error), 89u);
    gui_show_error_line("");
    EXPECT_STREQ(gui_last_error, "");
    gui_show_help_line(longtext.c_str());
    EXPECT_EQ(strlen(gui_help_text), 99u);
}

} // namespace
