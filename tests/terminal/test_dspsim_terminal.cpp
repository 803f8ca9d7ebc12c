// dspsim in text mode at a terminal: the prompt names the current device,
// a typed line shows once (as typed, not echoed again), lines are edited
// and recalled, and questions are answered at the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pty_session.h"

namespace fs = std::filesystem;

namespace {

class DspsimTerminal : public ::testing::Test {
protected:
    fs::path dir;
    pty_session term;

    void TearDown() override { fs::remove_all(dir); }
    void SetUp() override
    {
        dir = fs::path(DSP_BINARY_DIR) / "terminal_scratch" /
              (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    void start()
    {
        ASSERT_TRUE(term.start({DSP_BINARY_DIR "/dspsim", "--headless"}, dir.string()));
        ASSERT_TRUE(term.wait_for("0> ")) << term.shown();
    }

    // Types a line and waits until the terminal shows `text` `nth` times in
    // all.
    void line(const std::string &typed, const std::string &text, int nth)
    {
        term.type(typed + "\r");
        ASSERT_TRUE(term.wait_for(text, nth)) << term.shown();
    }
};

TEST_F(DspsimTerminal, PromptOneEchoAndRecalledLines)
{
    start();
    line("evaluate `7", "Hex:0007", 1);
    // The terminal shows the line as typed; the session does not print it
    // a second time.
    EXPECT_EQ(term.occurrences("evaluate `7"), 1) << term.shown();
    ASSERT_TRUE(term.wait_for("0> ", 2)) << term.shown();
    // The up arrow recalls it (the terminal shows it again, once) ...
    term.type("\x1b[A");
    line("", "Hex:0007", 2);
    EXPECT_EQ(term.occurrences("evaluate `7"), 2) << term.shown();
    // ... and a recalled line can be edited before it runs.
    term.type("\x1b[A\x7f" "9");
    line("", "Hex:0009", 1);
    // Enter alone runs the last command again, shown as it runs.
    line("", "Hex:0009", 2);
    // The prompt follows the device the commands address.
    term.type("device dv1 dogwood-g\r");
    line("device dv1", "1> ", 1);
    // An error shows after the line as typed, which is not repeated.
    line("bogus 1 2", "{Too many parameters}", 1);
    EXPECT_EQ(term.occurrences("bogus 1 2"), 1) << term.shown();
    term.type("\x04");
    EXPECT_EQ(term.wait_exit(), 0) << term.shown();
}

TEST_F(DspsimTerminal, QuestionsAreAnsweredAtTheTerminal)
{
    std::ofstream(dir / "old.io") << "old\n";
    start();
    term.type("output x:$10 old\r");
    ASSERT_TRUE(term.wait_for("c = cancel command :}")) << term.shown();
    // A line that is no answer is asked again, naming the answers.
    term.type("yes\r");
    ASSERT_TRUE(term.wait_for("c = cancel command :}", 2)) << term.shown();
    EXPECT_NE(term.shown().find("\"yes\" is no answer: please type a, o or c"), std::string::npos)
        << term.shown();
    term.type("a\r");
    ASSERT_TRUE(term.wait_for("0> ", 2)) << term.shown();
    line("output", "0> ", 3);
    EXPECT_NE(term.shown().find("Untimed writes of x:$10 to   ./old.io"), std::string::npos)
        << term.shown();
    // The answer shows once, as typed.
    size_t q = term.shown().find("c = cancel command :}\n", term.shown().find("is no answer"));
    ASSERT_NE(q, std::string::npos);
    EXPECT_EQ(term.shown().substr(q + 22, 2), "a\n") << term.shown();
    EXPECT_EQ(term.shown().find("a\na\n", q), std::string::npos) << term.shown();
    term.type("quit\r");
    EXPECT_EQ(term.wait_exit(), 0) << term.shown();
}

} // namespace
