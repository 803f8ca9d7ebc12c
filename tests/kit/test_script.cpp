// Driver scripts: a script drives the demo application as a user would,
// and its transcript (echoed actions, box defaults, dumps) matches the
// expected text in demo.out.
#include <fstream>
#include <sstream>

#include "kit_demo.h"

#include "platform/kit/kit_script.h"

namespace {

// Plays driver scripts against the demo windows on the headless kit and checks the transcript, the
// logged item events and the error messages. The fixture clears this string, routes transcript
// lines into it, opens the windows, registers the commands and posts a clock event. A test then
// loads a script and calls kit_run, which plays it among the pending events. Tests that would be
// disturbed by the clock cancel it first.
std::string transcript;

// Ends each piece with a newline unless it has one, so "a" and "a\n" are stored alike. The empty
// check comes first because back() is undefined on an empty string.
void to_transcript(const std::string &line)
{
    transcript += line;
    if (line.empty() || line.back() != '\n')
        transcript += '\n';
}

// The script demo's commands: Open asks a modal question, Log picks a
// file, Quit confirms; a clock ticks on the status bar three times.
const char *const script_commands[] = {"Cmd_Open", "Cmd_Log_On", "Cmd_Log_Off", "Cmd_Quit", "Cmd_Tile", "Pal_Go", "Pal_Stop"};

// The event is posted by address, so it lives in a global that outlasts SetUp and the wait between
// ticks.
struct clock_state {
    kit_event ev;
    int ticks = 0;
} status_clock;

// Posts itself again while the count is below 3: SetUp's post gives tick 1, two reposts give ticks
// 2 and 3, and then the loop can become idle.
int clock_tick(kit_event *ev)
{
    status_clock.ticks++;
    kit_set_text(kit_find(kit_find_window("DemoMain"), "Status"), "tick " + std::to_string(status_clock.ticks));
    if (status_clock.ticks < 3)
        kit_post(ev, 2, 0);
    return 1;
}

// Accepts a path only if it ends in ".log". The length is tested first because size() - 4 would
// wrap for a shorter path and compare would throw.
int take_log_files(kit_window *, const char *path)
{
    std::string p = path;
    if (p.size() < 4 || p.compare(p.size() - 4, 4, ".log") != 0)
        return 0;
    kit_set_text(kit_find(kit_find_window("DemoMain"), "Status"), "log " + p);
    return 1;
}

// The id indexes script_commands, the same table that SetUp registers, so the names and ids cannot
// drift apart. A name without a branch, such as Cmd_Log_Off, does nothing and still returns 1.
int script_command(int id)
{
    kit_window *main = kit_find_window("DemoMain");
    std::string name = script_commands[id];
    if (name == "Cmd_Open" || name == "Cmd_Quit") {
        kit_window *box = name == "Cmd_Open" ? kit_box_new(kit_box_ok_cancel, "Open the demo file?")
                                             : kit_box_new(kit_box_ok_other, "Are you sure you want to quit?", "", "Zuzdemo");
        kit_item *b = kit_run_modal(box);
        kit_window_destroy(box);
        kit_set_text(kit_find(main, "Status"), name + " answered " + (b ? b->name : std::string("nothing")));
    } else if (name == "Cmd_Log_On") {
        kit_window *ch = kit_chooser_new(kit_chooser_save, "Open Log File");
        kit_chooser_set_dir(ch, "/logs");
        // The directory and the callback are set before kit_run_modal, which does not return until
        // the dialog is over.
        kit_chooser_set_apply(ch, take_log_files, nullptr);
        kit_run_modal(ch);
        kit_window_destroy(ch);
    } else if (name == "Cmd_Tile") {
        kit_mdi_tile(kit_find(main, "View"));
    }
    return 1;
}

class KitScript : public KitTest {
  protected:
    void SetUp() override
    {
        KitTest::SetUp();
        transcript.clear();
        kit_set_transcript(to_transcript);
        demo_open();
        demo_open_main();
        kit_commands_register(script_commands, int(std::size(script_commands)), script_command);
        // The global keeps its count from the previous test, so it is reset first. This also wipes
        // the callback, which therefore has to be set afterwards and before the post.
        status_clock = {};
        status_clock.ev.callback = clock_tick;
        kit_post(&status_clock.ev, 2, 0);
    }
    void TearDown() override
    {
        // A test may end with a tick still pending, so the event is withdrawn before the base
        // fixture tears down.
        kit_cancel(&status_clock.ev);
        KitTest::TearDown();
    }
    // A file that cannot be opened reads as an empty string, so a missing demo.out shows up as a
    // transcript difference.
    std::string read(const std::string &path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(KitScript, DemoScriptTranscriptMatchesExpectedText)
{
    std::string dir = std::string(DSP_SOURCE_DIR) + "/tests/kit/";
    std::string err;
    ASSERT_TRUE(kit_headless_load_script(dir + "demo.ui", &err)) << err;
    EXPECT_EQ(kit_run(), kit_run_idle);
    EXPECT_FALSE(kit_headless_script_failed());
    std::string expected = read(dir + "demo.out");
    if (transcript != expected) {
        // The full text goes to the build directory, where it can be compared with demo.out.
        std::ofstream(std::string(DSP_BINARY_DIR) + "/demo.actual") << transcript;
        FAIL() << "transcript differs; written to " << DSP_BINARY_DIR << "/demo.actual";
    }
    EXPECT_EQ(kit_fault_count(), faults_at_start);
}

TEST_F(KitScript, FailingActionEndsTheScriptWithItsLine)
{
    struct row {
        const char *script;
        const char *line;
    };
    static constexpr row rows[] = {
        {"click Demo Nothing\n", "ui: line 1: no item \"Nothing\" in \"Demo\""},
        {"\n# c\nclick Nowhere Run\n", "ui: line 3: no open window \"Nowhere\""},
        {"select Demo Radix Binary\n", "ui: line 1: \"Radix/Binary\" is disabled"},
        {"answer OK\n", "ui: line 1: no box to answer"},
        {"wait text \"never\"\n", "ui: line 1: waiting, but nothing is pending"},
        {"type Demo Caption x\n", "ui: line 1: \"Caption\" is a label"},
        {"key Demo Name Hyper\n", "ui: line 1: unknown key \"Hyper\""},
    };
    // The row that waits for "never" expects nothing to be pending, which a ticking clock would
    // spoil.
    kit_cancel(&status_clock.ev);
    for (const row &r : rows) {
        transcript.clear();
        std::string err;
        // The added echo is a marker: if "after" is missing from the transcript, the script
        // stopped at the failing action.
        ASSERT_TRUE(kit_headless_set_script_text(std::string(r.script) + "echo after\n", &err)) << err;
        kit_run();
        EXPECT_TRUE(kit_headless_script_failed()) << r.script;
        EXPECT_NE(transcript.find(std::string(r.line) + "\n"), std::string::npos) << transcript;
        EXPECT_EQ(transcript.find("after"), std::string::npos) << r.script;
    }
}

TEST_F(KitScript, UnreadableScriptsAreRefusedWithTheirLine)
{
    struct row {
        const char *script;
        const char *error;
    };
    static constexpr row rows[] = {
        {"jump Demo\n", "line 1: unknown action \"jump\""},
        {"type Demo \"unclosed\n", "line 1: unterminated quote"},
        {"\nclick\n", "line 2: \"click\" takes 2 to 6 arguments"},
        {"wait forever x\n", "line 1: wait for events, text or gone"},
    };
    for (const row &r : rows) {
        kit_script s;
        std::string err;
        EXPECT_FALSE(kit_script_parse(r.script, &s, &err));
        EXPECT_EQ(err, r.error);
    }
    std::string err;
    // A file that cannot be read has no line to blame, so the message gives the path alone.
    EXPECT_FALSE(kit_headless_load_script("/nonexistent/x.ui", &err));
    EXPECT_EQ(err, "cannot read /nonexistent/x.ui");
}

TEST_F(KitScript, KeysWithoutAFocusedItemGoToTheWindow)
{
    kit_cancel(&status_clock.ev);
    std::string err;
    // The first two keys find no focused item and are logged with an empty item name. Typing x
    // leaves the focus on Name, so the later c goes there although the action names no item, and
    // the text becomes "xc".
    ASSERT_TRUE(kit_headless_set_script_text("key Demo - a b\ntype Demo Name x\nkey Demo - c\n", &err)) << err;
    kit_run();
    EXPECT_FALSE(kit_headless_script_failed());
    EXPECT_EQ(demo_log, (std::vector<std::string>{" key 97", " key 98", "Name key 120", "Name key 99"}));
    EXPECT_EQ(kit_text(kit_find(kit_find_window("Demo"), "Name")), "xc");
}

TEST_F(KitScript, ActionsLandBetweenEventsOfARunningLoop)
{
    // A poll that posts itself immediately (like run polling) until the
    // user breaks; the script's break lands while it runs.
    static int polls;
    // Lambdas without captures can serve as plain callbacks but cannot reach locals, hence the
    // statics. They outlive the test body and so are reset by hand.
    static bool broke;
    polls = 0;
    broke = false;
    kit_set_break_hook([] { broke = true; });
    static kit_event poll;
    poll.callback = [](kit_event *ev) {
        polls++;
        if (!broke)
            kit_post(ev, 0, 1);
        return 1;
    };
    // Without the clock, the 50 events that the script waits for are all polls.
    kit_cancel(&status_clock.ev);
    kit_post(&poll, 0, 1);
    std::string err;
    ASSERT_TRUE(kit_headless_set_script_text("wait events 50\nbreak\n", &err));
    EXPECT_EQ(kit_run(), kit_run_idle);
    // Polls 1 to 50 each post the next one; then the break sets the flag. Poll 51, already posted,
    // sees it and does not repost, so the loop becomes idle.
    EXPECT_EQ(polls, 51);
}

} // namespace
