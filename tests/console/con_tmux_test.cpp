// tbdebugcon on a real terminal: tmux runs it against relaysim, the test
// types with send-keys and reads the screen (and its attributes) with
// capture-pane.  Each test has a tmux server of its own socket and ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <csignal>
#include <unistd.h>
#include <vector>

#include "platform/relay/relaysim_child.h"

namespace fs = std::filesystem;

namespace {

std::string quote(const std::string &s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

std::string run(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

std::string rtrim(std::string s)
{
    size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? "" : s.substr(0, e + 1);
}

class ConTmux : public ::testing::Test {
protected:
    relaysim_child relay;
    std::string sock;
    fs::path dir;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(relaysim_child_start(relay, DSP_BINARY_DIR "/relaysim", {}, &error)) << error;
        sock = "con_test_" + std::to_string(getpid());
        dir = fs::temp_directory_path() / sock;
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        tmux("kill-server");
        relaysim_child_stop(relay);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string tmux(const std::string &args)
    {
        return run(std::string(DSP_TMUX) + " -L " + sock + " -f /dev/null " + args + " 2>&1");
    }
    std::string program() const
    {
        return std::string(DSP_BINARY_DIR "/tbdebugcon -d SERVER:127.0.0.1:") +
               std::to_string(relay.port);
    }
    // Starts `shell_line` in a detached 80 x 24 session, in the test's
    // directory.
    void start(const std::string &shell_line)
    {
        std::string line = "cd " + quote(dir.string()) + " && " + shell_line;
        tmux("new-session -d -s t -x 80 -y 24 " + quote(line));
        tmux("set-option -t t remain-on-exit on");
    }
    void start_program()
    {
        start("exec " + program());
        ASSERT_TRUE(wait_row(21, "0>")) << screen_text();
    }
    void keys(const std::string &args) { tmux("send-keys -t t " + args); }
    void type(const std::string &text) { tmux("send-keys -t t -l " + quote(text)); }

    std::vector<std::string> screen(bool attributes = false)
    {
        std::istringstream is(tmux(std::string("capture-pane -p -t t") + (attributes ? " -e" : "")));
        std::vector<std::string> rows;
        std::string line;
        while (std::getline(is, line))
            rows.push_back(attributes ? line : rtrim(line));
        return rows;
    }
    std::string screen_text()
    {
        std::string s;
        for (const std::string &r : screen())
            s += r + "\n";
        return s;
    }
    std::string row(int r)
    {
        std::vector<std::string> rows = screen();
        return size_t(r) < rows.size() ? rows[size_t(r)] : "";
    }
    bool wait_until(const std::function<bool()> &ok)
    {
        for (int i = 0; i < 400; i++) {
            if (ok())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool wait_row(int r, const std::string &text)
    {
        return wait_until([&] { return row(r) == text; });
    }
    bool wait_text(const std::string &text)
    {
        return wait_until([&] { return screen_text().find(text) != std::string::npos; });
    }
};

TEST_F(ConTmux, BannerPromptHighlightAndPodHeader)
{
    start_program();
    EXPECT_EQ(tmux("display-message -p -t t '#{pane_title}'"), "Quillon DSP\n");
    // The session fills from its bottom row up.
    EXPECT_EQ(row(20), "QUILLON DOGCOREF Testbed: VERSION 6.4.0 02-26-2002");
    EXPECT_EQ(row(0), "");
    // A word that names no command runs a macro file: its error is
    // printed between braces, in reverse video.
    type("nosuchfile");
    keys("Enter");
    ASSERT_TRUE(wait_text("Error opening macro file")) << screen_text();
    std::string attrs;
    for (const std::string &r : screen(true))
        attrs += r + "\n";
    EXPECT_NE(attrs.find("\x1b[7mError opening macro file"), std::string::npos) << attrs;
    EXPECT_EQ(attrs.find("{Error opening"), std::string::npos);
    // Output for device 2 after device 0 comes under its header.
    type("display dv2 r0");
    keys("Enter");
    ASSERT_TRUE(wait_text("Pod #2")) << screen_text();
    std::vector<std::string> rows = screen();
    size_t at = 0;
    while (at < rows.size() && rows[at] != "Pod #2")
        at++;
    ASSERT_LT(at + 1, rows.size());
    EXPECT_EQ(rows[at + 1], "display dv2 r0");
    EXPECT_EQ(row(21), "0>");
}

TEST_F(ConTmux, MorePagesAtTheTwentyFirstLine)
{
    start_program();
    type("more");
    keys("Enter");
    type("help");
    keys("Enter");
    ASSERT_TRUE(wait_row(22, "More: Type any key to continue.")) << screen_text();
    // The command's echo and 20 lines of its output are on the screen.
    EXPECT_EQ(row(0), "help");
    keys("x");
    ASSERT_TRUE(wait_until([&] { return row(22) != "More: Type any key to continue." ||
                                        row(0) != "help"; }));
    // Ctrl-\\ (Ctrl-Break) and Ctrl-C at More are breaks, not the end of
    // the program.
    const char *breaks[] = {"C-\\\\", "C-c"};
    for (int i = 0, n = 0; i < 100 && row(21) != "0>"; i++) {
        if (row(22) == "More: Type any key to continue.")
            keys(breaks[n++ % 2]);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(wait_row(21, "0>")) << screen_text();
    type("more off");
    keys("Enter");
    ASSERT_TRUE(wait_text("more off")) << screen_text();
    EXPECT_EQ(row(21), "0>");
}

TEST_F(ConTmux, LineEditingCompletionAndHistory)
{
    start_program();
    type("disp ");
    ASSERT_TRUE(wait_row(21, "0>display")) << screen_text();
    // The hint row shows the command's syntax.
    EXPECT_NE(row(23).find("ISPLAY"), std::string::npos) << row(23);
    type("r0");
    keys("Enter");
    ASSERT_TRUE(wait_text("r0=")) << screen_text();
    ASSERT_TRUE(wait_row(21, "0>"));
    // ^B recalls the line; the arrows move in it; ^A cuts at the cursor.
    keys("C-b");
    ASSERT_TRUE(wait_row(21, "0>display r0")) << screen_text();
    keys("Left Left C-a");
    ASSERT_TRUE(wait_row(21, "0>display")) << screen_text();
    type("x0");
    keys("Left BSpace");
    ASSERT_TRUE(wait_row(21, "0>display 0")) << screen_text();
    keys("Escape");
    ASSERT_TRUE(wait_row(21, "0>")) << screen_text();
}

TEST_F(ConTmux, AResizedPaneGivesAtMost255By99)
{
    start_program();
    tmux("resize-window -t t -x 300 -y 120");
    ASSERT_TRUE(wait_row(96, "0>")) << screen_text();
    // The banner is still the newest session line above the prompt rows.
    EXPECT_EQ(row(95), "QUILLON DOGCOREF Testbed: VERSION 6.4.0 02-26-2002");
    type(std::string(300, 'x'));
    // 255 columns less the prompt and the cursor's column.
    ASSERT_TRUE(wait_row(96, "0>" + std::string(253, 'x'))) << row(96).size();
    for (int r = 99; r < 120; r++)
        EXPECT_EQ(row(r), "") << r;
    tmux("resize-window -t t -x 80 -y 24");
    ASSERT_TRUE(wait_until([&] { return row(21).rfind("0>x", 0) == 0; })) << screen_text();
}

TEST_F(ConTmux, SystemGivesAShellAndQuitRestoresTheTerminal)
{
    start("stty -a > before.txt; " + program() + "; stty -a > after.txt; echo finished");
    ASSERT_TRUE(wait_row(21, "0>")) << screen_text();
    type("system");
    keys("Enter");
    ASSERT_TRUE(wait_text("To return to the Testbed program, type EXIT")) << screen_text();
    type("echo in-the-shell");
    keys("Enter");
    ASSERT_TRUE(wait_text("in-the-shell")) << screen_text();
    type("exit");
    keys("Enter");
    ASSERT_TRUE(wait_row(21, "0>")) << screen_text();
    type("system echo one-command");
    keys("Enter");
    ASSERT_TRUE(wait_text("Type return to continue:")) << screen_text();
    EXPECT_NE(screen_text().find("one-command"), std::string::npos);
    keys("Enter");
    ASSERT_TRUE(wait_row(21, "0>")) << screen_text();
    type("quit");
    keys("Enter");
    ASSERT_TRUE(wait_text("finished")) << screen_text();
    std::ifstream b(dir / "before.txt"), a(dir / "after.txt");
    std::stringstream before, after;
    before << b.rdbuf();
    after << a.rdbuf();
    EXPECT_FALSE(before.str().empty());
    EXPECT_EQ(before.str(), after.str());
}

} // namespace

namespace {

// The shell's child in the pane: the program it runs in the foreground.
pid_t pane_child(const std::string &pane_pid)
{
    std::ifstream f("/proc/" + pane_pid + "/task/" + pane_pid + "/children");
    pid_t child = 0;
    f >> child;
    return child;
}

TEST_F(ConTmux, AFatalSignalRestoresTheTerminal)
{
    start("stty -a > before.txt; " + program() + "; stty -a > after.txt; echo finished");
    ASSERT_TRUE(wait_row(21, "0>")) << screen_text();
    std::string pane = tmux("display-message -p -t t '#{pane_pid}'");
    pane.erase(pane.find_last_not_of("\n") + 1);
    pid_t child = pane_child(pane);
    ASSERT_GT(child, 0);
    ASSERT_EQ(kill(child, SIGTERM), 0);
    ASSERT_TRUE(wait_text("finished")) << screen_text();
    std::ifstream b(dir / "before.txt"), a(dir / "after.txt");
    std::stringstream before, after;
    before << b.rdbuf();
    after << a.rdbuf();
    EXPECT_FALSE(before.str().empty());
    EXPECT_EQ(before.str(), after.str());
}

} // namespace

TEST_F(ConTmux, RunningDevicesAreServedBetweenKeys)
{
    start_program();
    const char *setup[] = {"asm p:$100 nop", "asm p:$101 nop", "asm p:$102 jmp $100",
                           "break al p:$101"};
    for (const char *line : setup) {
        type(line);
        keys("Enter");
    }
    ASSERT_TRUE(wait_text("break al p:$101")) << screen_text();
    // The stop is reported by the key wait's service pass: no key is
    // pressed after the line that starts the chip.
    type("go $100");
    keys("Enter");
    // The stop shows the registers (the "Break #1" line scrolls away) and
    // the line at the stop.
    ASSERT_TRUE(wait_text("p:$0101 000000        = nop")) << screen_text();
    EXPECT_TRUE(wait_text("pc=       $0101")) << screen_text();
    EXPECT_TRUE(wait_row(21, "0>")) << screen_text();

    // Without a breakpoint the chip runs on; keys typed meanwhile reach the
    // command line, and Ctrl-C ends a `wait b`.
    type("break off");
    keys("Enter");
    type("go $100");
    keys("Enter");
    ASSERT_TRUE(wait_text("go $100\n")) << screen_text();
    type("abc");
    EXPECT_TRUE(wait_row(21, "0>abc")) << screen_text();
    keys("BSpace BSpace BSpace");
    ASSERT_TRUE(wait_row(21, "0>")) << screen_text();
    type("wait b");
    keys("Enter");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    type("xyz");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // While the wait goes on, the typed text waits in the terminal.
    EXPECT_NE(row(21), "0>xyz") << screen_text();
    keys("C-c");
    EXPECT_TRUE(wait_until([&] { return row(21).rfind("0>", 0) == 0; })) << screen_text();
}

TEST_F(ConTmux, ConverterChangeEditsStepsAndEnds)
{
    start_program();
    // The field is edited on the command line, after the prompt.
    type("cchange");
    keys("Enter");
    ASSERT_TRUE(wait_row(21, "0>cchange flag= ;Hex:$0  Dec:0")) << screen_text();
    EXPECT_NE(screen_text().find("=change   ^U=previous flag  ^N=next flag  ESC=exit flag change"),
              std::string::npos)
        << screen_text();
    type("$12");
    keys("Enter");
    ASSERT_TRUE(wait_row(21, "0>cchange xptr= ;Hex:$0  Dec:0")) << screen_text();
    EXPECT_TRUE(wait_text("cchange flag $12 ;Dec:18")) << screen_text();
    keys("C-n");
    ASSERT_TRUE(wait_row(21, "0>cchange yptr= ;Hex:$0  Dec:0")) << screen_text();
    keys("C-u");
    keys("C-u");
    ASSERT_TRUE(wait_row(21, "0>cchange flag= ;Hex:$12  Dec:18")) << screen_text();
    keys("Escape");
    ASSERT_TRUE(wait_row(21, "0>")) << screen_text();

    // Memory words: CR writes and moves on, ^U goes back over $0000.
    type("cchange x:$ffff");
    keys("Enter");
    ASSERT_TRUE(wait_row(21, "0>cchange dv0 x:$ffff=  ;Hex 0")) << screen_text();
    type("$66");
    keys("Enter");
    ASSERT_TRUE(wait_row(21, "0>cchange dv0 x:$0000=  ;Hex 12")) << screen_text();
    keys("C-u");
    ASSERT_TRUE(wait_row(21, "0>cchange dv0 x:$ffff=  ;Hex 66")) << screen_text();
    keys("Escape");
    ASSERT_TRUE(wait_row(21, "0>")) << screen_text();
    EXPECT_TRUE(wait_text("cchange dv0 x:$ffff 66")) << screen_text();
}
