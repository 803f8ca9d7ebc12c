// The terminal's key sequences as the line editor's key codes, and the
// key wait of the console: partial sequences, a lone Escape, polling of
// running devices between looks at the keyboard, and its guard.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "console/con_screen.h"
#include "fe/fe_output.h"
#include "kernel/device.h"
#include "hwtarget/hw_kernel.h"
#include "hwtarget/hw_stop.h"
#include "platform/term_screen.h"

namespace {

struct key_case {
    const char *name;
    std::string bytes;
    bool more_may_come;
    int key;      // -1: wait for more
    size_t used;
};

const key_case key_cases[] = {
    {"plain letter", "a", true, 'a', 1},
    {"delete byte is backspace", "\x7f", true, 8, 1},
    {"carriage return", "\r", true, 13, 1},
    {"tab", "\t", true, 9, 1},
    {"csi up", "\x1b[A", true, 20, 3},
    {"csi down", "\x1b[B", true, 22, 3},
    {"csi right", "\x1b[C", true, 18, 3},
    {"csi left", "\x1b[D", true, 12, 3},
    {"ss3 up (application cursor keys)", "\x1bOA", true, 20, 3},
    {"ss3 left", "\x1bOD", true, 12, 3},
    {"page up", "\x1b[5~", true, 21, 4},
    {"page down", "\x1b[6~", true, 14, 4},
    {"insert", "\x1b[2~", true, 15, 4},
    {"delete key", "\x1b[3~", true, 11, 4},
    {"keypad 5 (xterm)", "\x1b[E", true, 1, 3},
    {"keypad 5 (linux console)", "\x1b[G", true, 1, 3},
    {"keypad 5 ss3", "\x1bOE", true, 1, 3},
    {"ctrl-up keeps its key", "\x1b[1;5A", true, 20, 6},
    {"home has no code", "\x1b[H", true, 0, 3},
    {"f5 has no code", "\x1b[15~", true, 0, 5},
    {"sequence then a letter", "\x1b[Cx", true, 18, 3},
    {"escape then a letter", "\x1bx", true, 27, 1},
    {"lone escape may still grow", "\x1b", true, -1, 0},
    {"lone escape after the wait", "\x1b", false, 27, 1},
    {"half a csi may still grow", "\x1b[1;", true, -1, 0},
    {"half a csi after the wait", "\x1b[1;", false, 27, 1},
    {"half an ss3 after the wait", "\x1bO", false, 27, 1},
    {"csi broken by a control", "\x1b[1\x01", true, 27, 1},
};

TEST(ConKeys, SequencesGiveTheEditorsCodes)
{
    for (const key_case &c : key_cases) {
        size_t used = 99;
        int key = term_decode_key(reinterpret_cast<const unsigned char *>(c.bytes.data()),
                                  c.bytes.size(), c.more_may_come, &used);
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_EQ(used, c.used) << c.name;
    }
}

// The console's key reader on a pty: what the test writes on the master
// side arrives as keys.
class ConKeyWait : public ::testing::Test {
protected:
    int master = -1, slave = -1;

    void SetUp() override
    {
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        struct termios t;
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        term_attach(slave, slave);
        ASSERT_TRUE(dev_create(0, "dogwood-a"));
        dev_select(0);
        user_break_flag = 0;
        passes = 0;
        nested_key = -1;
    }
    void TearDown() override
    {
        con_poll_hook = nullptr;
        for (int d = 0; d < dev_max; d++)
            dev_delete(d);
        term_attach(0, 1);
        close(master);
        close(slave);
    }
    void type(const std::string &bytes)
    {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

public:
    static inline int passes;
    static inline int master_fd;
    static inline int nested_key;
};

TEST_F(ConKeyWait, ALoneEscapeIsAKeyAfterItsWait)
{
    type("\x1b");
    EXPECT_EQ(con_read_key(), 27);
    type("\x1b[A");
    EXPECT_EQ(con_read_key(), 20);
    // A sequence that arrives in two writes is still one key.
    type("\x1b[");
    std::thread later([this] {
        usleep(10000);
        type("6~");
    });
    EXPECT_EQ(con_read_key(), 14);
    later.join();
}

// A key typed while a device runs is read between service passes, and the
// passes wait for the keyboard in between rather than spinning.
int serve_then_type()
{
    if (++ConKeyWait::passes == 10) {
        ssize_t n = write(ConKeyWait::master_fd, "k", 1);
        (void)n;
    }
    return 1;
}

TEST_F(ConKeyWait, RunningDevicesAreServedWhileAKeyIsAwaited)
{
    master_fd = master;
    dev_debugs[0]->running = 1;
    con_poll_hook = serve_then_type;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(con_read_key(), 'k');
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - t0)
                  .count();
    EXPECT_EQ(passes, 10);
    // Nine waits of the poll interval at least: no busy loop.
    EXPECT_GE(ms, 9 * con_poll_interval_ms - 5);
}

// The device stops during a pass (its stop message printed by the
// service): the key wait ends with no key, so the editor shows the prompt.
int serve_until_stopped()
{
    if (++ConKeyWait::passes == 3)
        dev_debugs[0]->running = 0;
    return ConKeyWait::passes < 3 ? 1 : 0;
}

TEST_F(ConKeyWait, TheWaitEndsWithoutAKeyWhenNoDeviceRunsAnyMore)
{
    dev_debugs[0]->running = 1;
    con_poll_hook = serve_until_stopped;
    EXPECT_EQ(con_read_key(), 0);
    EXPECT_EQ(passes, 3);
    // Nothing runs now: the next read waits for a key and serves nothing.
    type("z");
    EXPECT_EQ(con_read_key(), 'z');
    EXPECT_EQ(passes, 3);
}

// The service prints, the print pages, the page waits for a key: that read
// must not serve the devices again.
int serve_and_read_nested()
{
    if (++ConKeyWait::passes > 1)
        return 0;
    ConKeyWait::nested_key = con_read_key();
    dev_debugs[0]->running = 0;
    return 1;
}

TEST_F(ConKeyWait, AKeyReadDuringAServicePassServesNothing)
{
    dev_debugs[0]->running = 1;
    con_poll_hook = serve_and_read_nested;
    type("n");
    EXPECT_EQ(con_read_key(), 0);
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(nested_key, 'n');
}

// A running device that no pass serves (no stop service yet, or its poll
// failed): the reader waits for the keyboard instead of asking again.
int serve_nothing()
{
    ++ConKeyWait::passes;
    return 0;
}

TEST_F(ConKeyWait, NothingServedMeansAPlainKeyWait)
{
    dev_debugs[0]->running = 1;
    con_poll_hook = serve_nothing;
    std::thread later([this] {
        usleep(30000);
        type("q");
    });
    EXPECT_EQ(con_read_key(), 'q');
    later.join();
    EXPECT_EQ(passes, 1);
}

} // namespace

namespace {

struct served_call {
    int dev, selected;
};
std::vector<served_call> served_calls;

int fake_stop_service(int dev)
{
    served_calls.push_back({dev, cur_dev_num});
    return dev == 3 ? -1 : 1;
}

// The service pass between key looks: running devices only, each selected
// while served, a failed poll never retried, the prompt's device selected
// again; it counts the devices still running.
TEST(ConServicePass, ServesRunningDevicesAndSkipsFailedPolls)
{
    hw_target_ext ext[4] = {};
    for (int d : {0, 1, 3}) {
        ASSERT_TRUE(dev_create(d, "dogwood-a"));
        dev_states[d]->hw = &ext[d];
    }
    dev_debugs[1]->running = 1;
    dev_debugs[3]->running = 1;
    dev_select(0);
    cur_dev_num = 0;
    served_calls.clear();
    EXPECT_EQ(hw_service_pass_with(fake_stop_service), 1);
    ASSERT_EQ(served_calls.size(), 2u);
    EXPECT_EQ(served_calls[0].dev, 1);
    EXPECT_EQ(served_calls[0].selected, 1);
    EXPECT_EQ(served_calls[1].dev, 3);
    EXPECT_EQ(served_calls[1].selected, 3);
    EXPECT_EQ(ext[3].poll_error, 1);
    EXPECT_EQ(cur_dev_num, 0);
    EXPECT_EQ(cur_dev_state, dev_states[0]);
    served_calls.clear();
    EXPECT_EQ(hw_service_pass_with(fake_stop_service), 1);
    ASSERT_EQ(served_calls.size(), 1u);
    EXPECT_EQ(served_calls[0].dev, 1);
    for (int d : {0, 1, 3}) {
        dev_states[d]->hw = nullptr;
        dev_delete(d);
    }
}

} // namespace
