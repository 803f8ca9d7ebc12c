// The console's screen: its size limits, the painted bytes as a terminal
// reads them (rows, reverse video, cursor, nothing outside the window),
// the session scrolling above the fixed bottom rows, and "More" paging on
// a pty with a key and with a break.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "console/con_screen.h"
#include "fe/fe_output.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"
#include "platform/term_screen.h"

namespace {

// A small terminal that understands what the console writes: cursor
// position, SGR 0 and 7, erase to the end of the row and of the screen,
// cursor visibility.  Any write outside its window fails the test.
struct mini_term {
    int cols, rows;
    std::vector<std::string> text;
    std::vector<std::string> attr; // '7' reverse, '.' normal
    int row = 0, col = 0;
    bool reverse = false;

    // Cells start as '#' and '?', so a cell the paint never reached differs from one painted
    // blank. The erase sequences change text but not attr, so a '.' in attr shows that a character
    // was really written there.
    mini_term(int c, int r) : cols(c), rows(r), text(size_t(r), std::string(size_t(c), '#')),
                              attr(size_t(r), std::string(size_t(c), '?')) {}

    // An ASSERT here returns from this call only: a failure inside csi() fails the test, but
    // feed() carries on with the next byte.
    void feed(const std::string &s)
    {
        for (size_t i = 0; i < s.size(); i++) {
            unsigned char b = static_cast<unsigned char>(s[i]);
            if (b == 0x1b) {
                ASSERT_LT(i + 1, s.size());
                ASSERT_EQ(s[i + 1], '[');
                size_t j = i + 2;
                std::string params;
                // Collects parameter bytes up to the final byte, which lies in 0x40 to 0x7e; a
                // sequence cut off by the end of the paint fails below.
                while (j < s.size() && (s[j] < 0x40 || s[j] > 0x7e))
                    params += s[j++];
                ASSERT_LT(j, s.size());
                csi(params, s[j]);
                // Leaves i on the final byte, which the loop's own increment then passes.
                i = j;
                continue;
            }
            ASSERT_GE(b, 0x20) << "control byte in the paint";
            ASSERT_LT(row, rows) << "written below the window";
            ASSERT_LT(col, cols) << "written right of the window";
            text[size_t(row)][size_t(col)] = char(b);
            attr[size_t(row)][size_t(col)] = reverse ? '7' : '.';
            // There is no wrap. After the last cell col equals cols, which is allowed until
            // another character is written without moving the cursor first.
            col++;
        }
    }
    // Final bytes not handled here, such as those for cursor visibility, change nothing.
    void csi(const std::string &p, char final)
    {
        if (final == 'H') {
            int r = 1, c = 1;
            // A bare H goes to the top left; coordinates are 1-based on the wire and 0-based in
            // row and col.
            if (!p.empty())
                sscanf(p.c_str(), "%d;%d", &r, &c);
            ASSERT_GE(r, 1);
            ASSERT_LE(r, rows);
            ASSERT_LE(c, cols);
            row = r - 1, col = c - 1;
        } else if (final == 'm') {
            reverse = p == "7";
        } else if (final == 'K') {
            for (int c = col; c < cols; c++)
                text[size_t(row)][size_t(c)] = ' ';
        } else if (final == 'J') {
            for (int r = row; r < rows; r++)
                for (int c = (r == row ? col : 0); c < cols; c++)
                    text[size_t(r)][size_t(c)] = ' ';
        }
    }
    std::string trimmed(int r) const
    {
        std::string s = text[size_t(r)];
        size_t e = s.find_last_not_of(' ');
        return e == std::string::npos ? "" : s.substr(0, e + 1);
    }
};

class ConScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_install(false);
        headless_clear();
        screen_grid.fixed_rows = 0;
        gui_screen_reset(24, 80, 21);
        con_size_console(80, 24);
        // Paging stays off here, since these tests print more than 20 lines with no key to answer
        // "More".
        more_enabled = 0;
        more_line_count = 0;
        user_break_flag = 0;
        cmd_macro_depth = 0;
        ASSERT_TRUE(dev_create(0, "dogwood-a"));
        dev_select(0);
    }
    void TearDown() override
    {
        for (int d = 0; d < dev_max; d++)
            dev_delete(d);
        screen_grid.fixed_rows = 0;
        gui_screen_reset(24, 80, 21);
        headless_install(false);
    }
    // Each call paints into a fresh terminal, so the paint can't lean on what an earlier one left.
    // cols and rows are the terminal's size and may differ from the grid's.
    static mini_term painted(int cols, int rows)
    {
        std::string out;
        con_paint_rows(&out, cols, rows);
        mini_term t(cols, rows);
        t.feed(out);
        return t;
    }
};

struct size_case {
    int width, height;
    int cols, rows, session_rows;
};

TEST_F(ConScreen, TheWindowSizeIsCappedAndFloored)
{
    // Width is held to 10..255 and height to 4..99; three rows are fixed, so 120 becomes 99 with
    // 96 for the session, and 2 becomes 4 with 1.
    const size_case cases[] = {
        {80, 24, 80, 24, 21},
        {300, 120, 255, 99, 96},
        {255, 99, 255, 99, 96},
        {5, 2, 10, 4, 1},
        {10, 4, 10, 4, 1},
        {132, 3, 132, 4, 1},
    };
    for (const size_case &c : cases) {
        con_size_console(c.width, c.height);
        EXPECT_EQ(screen_grid.cols, c.cols) << c.width << "x" << c.height;
        EXPECT_EQ(screen_grid.rows, c.rows) << c.width << "x" << c.height;
        EXPECT_EQ(screen_grid.session_rows, c.session_rows) << c.width << "x" << c.height;
        // The painted screen stays inside the terminal, whatever its size.
        painted(c.width, c.height);
    }
}

TEST_F(ConScreen, SessionScrollsAboveThePromptStatusAndHintRows)
{
    // The last argument picks the style: here 2 comes out in reverse video and 3 reads brace
    // markup.
    fe_write_text_at(21, 0, "0>", 2);
    fe_write_text_at(22, 0, "status", 3);
    fe_write_text_at(23, 0, "{^U}=ln-up", 3);
    for (int i = 0; i < 30; i++)
        gui_printf("line %d", i);
    mini_term t = painted(80, 24);
    EXPECT_EQ(t.trimmed(0), "line 9");
    EXPECT_EQ(t.trimmed(20), "line 29");
    EXPECT_EQ(t.trimmed(21), "0>");
    // Two reversed cells for "0>", then a normal blank that was written, not erased.
    EXPECT_EQ(t.attr[21].substr(0, 3), "77.");
    EXPECT_EQ(t.trimmed(22), "status");
    EXPECT_EQ(t.trimmed(23), "^U=ln-up");
    EXPECT_EQ(t.attr[23].substr(0, 4), "77..");
    // A larger window keeps the bottom rows and shows more of the session.
    con_size_console(100, 30);
    gui_show_device_session(0);
    t = painted(100, 30);
    EXPECT_EQ(t.trimmed(0), "line 3");
    EXPECT_EQ(t.trimmed(26), "line 29");
    EXPECT_EQ(t.trimmed(27), "0>");
    EXPECT_EQ(t.trimmed(29), "^U=ln-up");
}

TEST_F(ConScreen, BracesHighlightAndDollarShowsABrace)
{
    // "$}" yields one literal brace and the pair around c vanishes, which puts c in column 5, the
    // only reversed cell.
    gui_print_line("a $}b {c} d", 1);
    gui_set_cursor(21, 2);
    mini_term t = painted(80, 24);
    EXPECT_EQ(t.trimmed(20), "a }b c d");
    EXPECT_EQ(t.attr[20].substr(0, 8), ".....7..");
    // The paint must end by putting the cursor where gui_set_cursor() left it, not after the last
    // row painted.
    EXPECT_EQ(t.row, 21);
    EXPECT_EQ(t.col, 2);
}

// The command line is shown as typed; the status and hint rows take
// markup.
TEST_F(ConScreen, TheTypedLineKeepsItsDollarBeforeABrace)
{
    // Style 0 takes no markup, so the dollar and both braces must survive.
    fe_write_text_at(21, 2, "change x:0 ${1}", 0);
    fe_write_text_at(22, 0, "{a} $}", 3);
    mini_term t = painted(80, 24);
    EXPECT_EQ(t.trimmed(21).substr(2), "change x:0 ${1}");
    EXPECT_EQ(t.trimmed(22), "a }");
    EXPECT_EQ(t.attr[22].substr(0, 3), "7..");
}

TEST_F(ConScreen, ANarrowTerminalSeesOnlyItsPart)
{
    // Each 100-character line takes one row, cut and not wrapped: 25 lines in 21 rows lose a to d,
    // so row 0 shows 'e'.
    for (int i = 0; i < 25; i++)
        gui_print_line(std::string(100, char('a' + i)).c_str(), 1);
    // The grid is 80 x 24; the terminal shows its top-left 20 x 6, all of
    // it painted.
    mini_term t = painted(20, 6);
    for (int r = 0; r < 6; r++)
        EXPECT_EQ(t.text[size_t(r)], std::string(20, char('e' + r))) << r;
}

TEST_F(ConScreen, ThePodHeaderPrecedesAnotherDevicesOutput)
{
    fe_hardware_build = 1;
    ASSERT_TRUE(dev_create(2, "dogwood-a"));
    dev_select(0);
    gui_print_line("from zero", 1);
    dev_select(2);
    cur_dev_num = 2;
    gui_print_line("from two", 1);
    gui_print_line("again two", 1);
    mini_term t = painted(80, 24);
    // The header appears once, at the change of device; the second line from device 2 follows
    // without another.
    EXPECT_EQ(t.trimmed(18), "Pod #2");
    EXPECT_EQ(t.attr[18].substr(0, 7), "777777.");
    EXPECT_EQ(t.trimmed(19), "from two");
    EXPECT_EQ(t.trimmed(20), "again two");
    // Neither SetUp nor TearDown assigns these two globals, so the test puts them back itself.
    fe_hardware_build = 0;
    cur_dev_num = 0;
}

// "More" on a pty: the console's back end, the terminal in raw mode, the
// test reading what it paints.
class ConMore : public ConScreen {
protected:
    int master = -1, slave = -1;
    std::thread reader;
    std::atomic<bool> stop{false};
    // Guards seen, which the reader thread appends to while the test searches it.
    std::mutex mu;
    std::string seen;

    void SetUp() override
    {
        ConScreen::SetUp();
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        struct winsize ws = {};
        ws.ws_col = 80;
        ws.ws_row = 24;
        ioctl(slave, TIOCSWINSZ, &ws);
        term_attach(slave, slave);
        // The reader runs before the console starts, because a pty holds only a limited amount of
        // output and an undrained one would block the painting.
        reader = std::thread([this] {
            char buf[4096];
            while (!stop) {
                ssize_t n = read(master, buf, sizeof buf);
                if (n <= 0)
                    break;
                std::lock_guard<std::mutex> g(mu);
                seen.append(buf, size_t(n));
            }
        });
        ASSERT_TRUE(con_screen_install());
        con_screen_start();
        ASSERT_TRUE(term_active());
        // Set last, since the base SetUp turns paging off.
        more_enabled = 1;
    }
    void TearDown() override
    {
        // The console stops while the pty is still open and being drained. The stop flag can't
        // wake a blocked read(); closing the slave ends it, so that comes before the join, and the
        // master is closed only once the reader is gone.
        con_screen_stop();
        stop = true;
        close(slave);
        reader.join();
        close(master);
        term_attach(0, 1);
        ConScreen::TearDown();
    }
    bool saw(const std::string &s)
    {
        std::lock_guard<std::mutex> g(mu);
        return seen.find(s) != std::string::npos;
    }
};

TEST_F(ConMore, TheTwentyFirstLineWaitsForAKey)
{
    // The key is queued before anything is printed: the 21st gui_printf() waits on this same
    // thread, which could not type it then.
    ASSERT_EQ(write(master, " ", 1), 1);
    for (int i = 1; i <= 20; i++)
        gui_printf("line %d", i);
    EXPECT_FALSE(saw("More: Type any key"));
    gui_printf("line 21");
    EXPECT_EQ(user_break_flag, 0);
    // The paint arrives through the reader thread, so the test polls for up to a second (100 times
    // 10 ms).
    for (int i = 0; i < 100 && !saw("More: Type any key to continue."); i++)
        usleep(10000);
    EXPECT_TRUE(saw("\x1b[7mMore: Type any key to continue.\x1b[0m"));
    // Answering the prompt starts a new page, so the count is back at zero.
    EXPECT_EQ(more_line_count, 0);
}

TEST_F(ConMore, ABreakAtMoreSetsTheUserBreak)
{
    pthread_t self = pthread_self();
    std::thread breaker([self] {
        usleep(50000);
        // The signal goes to the thread that is printing, so that it interrupts the wait there. No
        // key is ever written, which leaves the break as the way out of "More"; the 50 ms give the
        // 21 lines time to reach it.
        pthread_kill(self, SIGINT);
    });
    for (int i = 1; i <= 21; i++)
        gui_printf("line %d", i);
    breaker.join();
    EXPECT_EQ(user_break_flag, 1);
}

} // namespace
