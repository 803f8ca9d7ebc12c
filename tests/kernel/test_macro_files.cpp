// Macro files run through the interpreter: nesting and resuming the
// caller, the last line without a newline, errors that end every macro,
// skipped interactive forms, DOS line ends, over-long lines and a user
// break.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fe/fe_output.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_macro.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

namespace fs = std::filesystem;

namespace {

// Writes small macro files into a private directory, starts them as typed lines and compares the
// session transcript, which holds the echoed lines, their results and errors in braces. Starting a
// macro only opens it; cmd_macro_run_all() then runs its lines and those of the macros it calls.
// Device 0 is kept from one test to the next, so SetUp() points its working directory at the new
// files and clears the transcript, and TearDown() closes macros left open and takes the directory
// back.
class MacroFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        headless_install(false);
        gui_active = 0;
        quit_on_error = 0;
        if (!dev_states[0]) dev_create(0, "dogwood-a");
        dev_select(0);
        cur_dev_debug->default_radix = 3;
        dir = fs::temp_directory_path() /
              ("macro_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // Macro names are looked up in the device's working directory, so this makes the files
        // written by a test callable by their bare names.
        snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s", dir.c_str());
        headless_clear();
    }
    void TearDown() override {
        // A test that stopped early may leave macros open; they are closed before their files are
        // removed and before the next test counts the depth.
        cmd_macro_close_all();
        fs::remove_all(dir);
        // The device outlives the test, so it must not keep a path to the directory just removed.
        snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, ".");
    }
    void write(const std::string &name, const std::string &text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    // Starts a macro as a typed line would and runs it to its end.
    void run(const std::string &line) {
        cmd_run_line(0, line.c_str());
        // The call above leaves the macro open at its first line; without this one only the typed
        // line would reach the transcript.
        cmd_macro_run_all();
    }
    std::vector<std::string> session() { return headless_transcript(); }
    fs::path dir;
};

using lines = std::vector<std::string>;

TEST_F(MacroFiles, NestedMacroResumesItsCaller) {
    write("outer.cmd", "evaluate h `1\nevaluate h `2\ninner\nevaluate h `4\n");
    write("inner.cmd", "\n\n   evaluate h `3\n");
    run("outer");
    // The blank lines of inner.cmd leave no echo, and its indented line is echoed without the
    // indent. The result 4 comes after 3 because outer goes on behind the call.
    EXPECT_EQ(session(), (lines{"outer", "evaluate h `1", " Hex:0001", "evaluate h `2", " Hex:0002", "inner",
                                "evaluate h `3", " Hex:0003", "evaluate h `4", " Hex:0004"}));
    EXPECT_EQ(cmd_macro_depth, 0);
    // The newest history entry is still the typed line, not a line that ran from a macro.
    EXPECT_STREQ(cmd_history[0], "outer");
}

// Macros that call themselves, directly or through each other, stop at the
// nesting limit with one error that closes every macro file.
TEST_F(MacroFiles, EndlessNestingStopsAtTheLimit) {
    // The lines after the calls would run only if a caller were resumed, so their results, 2 and
    // 3, show whether all levels were really closed.
    write("self.cmd", "evaluate h `1\nself\nevaluate h `2\n");
    write("ping.cmd", "pong\n");
    write("pong.cmd", "ping\nevaluate h `3\n");
    for (const char *start : {"self", "ping"}) {
        SCOPED_TRACE(start);
        headless_clear();
        run(start);
        EXPECT_EQ(cmd_macro_depth, 0);
        const auto &s = session();
        std::string err = "{Error opening macro file: macro files nested more than " +
                          std::to_string(cmd_macro_depth_max) + " deep}";
        EXPECT_EQ(std::count(s.begin(), s.end(), err), 1);
        EXPECT_EQ(s.back(), err);
        // Nothing after the calls ran: every file was closed at the limit.
        EXPECT_EQ(std::count(s.begin(), s.end(), " Hex:0002"), 0);
        EXPECT_EQ(std::count(s.begin(), s.end(), " Hex:0003"), 0);
    }
}

TEST_F(MacroFiles, LastLineRunsWithoutNewline) {
    write("last.cmd", "evaluate h `1\nevaluate h `2");
    run("last");
    EXPECT_EQ(session(), (lines{"last", "evaluate h `1", " Hex:0001", "evaluate h `2", " Hex:0002"}));
}

// The word names no command either, which the message says.
TEST_F(MacroFiles, MissingCalledFileEndsEveryMacro) {
    write("caller.cmd", "evaluate h `1\nevaluate h `2\nnosuchfile\nevaluate h `4\n");
    run("caller");
    // The bare word is tried as a file with .cmd added. The transcript ends with the error, so the
    // caller's last line never ran.
    EXPECT_EQ(session(), (lines{"caller", "evaluate h `1", " Hex:0001", "evaluate h `2", " Hex:0002",
                                "nosuchfile",
                                "{Error opening macro file " + (dir / "nosuchfile.cmd").string() +
                                    ": No such file or directory; no command is named nosuchfile}"}));
    EXPECT_EQ(cmd_macro_depth, 0);
}

// The rejected line first, then why.
TEST_F(MacroFiles, RejectedLineEndsEveryMacroAndIsEchoed) {
    write("outer.cmd", "inner\nevaluate h `9\n");
    write("inner.cmd", "evaluate h `1\nbogus 1 2\nevaluate h `3\n");
    run("outer");
    EXPECT_EQ(session(),
              (lines{"outer", "inner", "evaluate h `1", " Hex:0001", "bogus 1 2",
                     "{Too many parameters}", "{Error in Macro}"}));
    // The status keeps the reason for the rejection, not the general "Error in Macro" that was
    // printed after it.
    EXPECT_STREQ(cmd_status_current(), "Too many parameters");
}

TEST_F(MacroFiles, InteractiveFormsAreSkippedAndCommentsRun) {
    write("forms.cmd", "asm p:$10\n; a note\nchange x:$5\nasm p:$10 nop\n\tevaluate\th `5\r\n");
    run("forms");
    // "asm p:$10" and "change x:$5" lack the instruction or value and would have to ask for it;
    // they are skipped without an echo. The last line loses its leading tab and its carriage
    // return but keeps the tab inside.
    EXPECT_EQ(session(), (lines{"forms", "; a note", "asm p:$10 nop", "evaluate\th `5", " Hex:0005"}));
}

TEST_F(MacroFiles, OverLongLineIsRefused) {
    // With the "; " in front the line has 302 characters, well over the limit of 254. Being a
    // comment does not exempt it.
    write("long.cmd", "evaluate h `1\n; " + std::string(300, 'x') + "\nevaluate h `3\n");
    run("long");
    lines s = session();
    // The indexed checks below need these five lines: the call, the first command, its result, the
    // echoed long line and the error.
    ASSERT_GE(s.size(), 5u);
    EXPECT_EQ(s[3].substr(0, 3), "; x");
    EXPECT_EQ(s[4], "{Error in Macro: line longer than 254 characters}");
    EXPECT_EQ(std::count(s.begin(), s.end(), " Hex:0003"), 0);
    EXPECT_EQ(cmd_macro_depth, 0);
}

TEST_F(MacroFiles, UserBreakStopsBeforeTheNextLine) {
    write("brk.cmd", "evaluate h `1\nevaluate h `2\n");
    cmd_run_line(0, "brk");
    ASSERT_EQ(cmd_macro_depth, 1);
    // Set between opening the macro and running it, so the break is already pending when the first
    // line is due. That is why run() is not used here.
    user_break_flag = 1;
    cmd_macro_run_all();
    EXPECT_EQ(session(), (lines{"brk"}));
    EXPECT_EQ(cmd_macro_depth, 0);
    // The next test uses the same device, so the break must not stay pending on it.
    cur_dev_state->user_break = 0;
}

TEST_F(MacroFiles, MacroMayCallItselfThroughAChainOfFrames) {
    // Twenty files, each calling the next, then lines after every call.
    for (int i = 0; i < 20; i++)
        write("m" + std::to_string(i) + ".cmd",
              (i < 19 ? "m" + std::to_string(i + 1) + "\n" : std::string()) + "evaluate h `" +
                  std::to_string(i) + "\n");
    run("m0");
    lines s = session();
    ASSERT_FALSE(s.empty());
    // m19 prints first, as Hex:0013, and each caller prints its own number once its callee has
    // ended, so m0 comes last with 0.
    EXPECT_EQ(s.back(), " Hex:0000");
    EXPECT_EQ(std::count_if(s.begin(), s.end(), [](const std::string &l) { return l.rfind(" Hex:", 0) == 0; }),
              20);
}

TEST_F(MacroFiles, PathLongerThanAFrameIsRefused) {
    std::string path = "/" + std::string(300, 'p') + ".cmd";
    // Pushed directly, without a command line. The path has 305 characters and names no file, yet
    // the error is about its length, so that is checked before the file is opened.
    EXPECT_EQ(cmd_macro_push(path.c_str()), 0);
    EXPECT_EQ(cmd_macro_depth, 0);
    EXPECT_EQ(session().back(), "{Error opening macro file: path longer than 255 characters}");
}

} // namespace
