// The Source, Watch and Calls windows on the headless back end, with a
// call stack of the test's own in place of the C debugger's: the rows of
// the Calls window, the pc of a selected frame in the Source window, the
// Source window's flag on its own device, and the splitting of C values
// over Watch rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui_cdb_frames.h"
#include "gui/gui_watch_window.h"
#include "kernel/dev_access.h"
#include "platform/kit/kit_cells.h"
#include "tests/gui/windowed_fixture.h"

// The test's call stack: frames are indexes into a text list.
struct cdb_frame {
    int index;
};

namespace {

struct fake_stack {
    std::vector<std::string> texts;
    std::vector<cdb_frame> frames;
    int selected = -1;   // -1: no frame selected
    uint32_t pc = 0;     // the selected frame's pc
    int builds = 0;
    void set(std::vector<std::string> t)
    {
        texts = std::move(t);
        frames.clear();
        for (size_t i = 0; i < texts.size(); i++)
            frames.push_back({int(i)});
    }
} fake;

const gui_frame_source fake_source = {
    .view_pc = [] { return fake.selected >= 0 ? fake.pc : cur_dev_state->pc; },
    .build_backtrace =
        [] {
            fake.builds++;
            fake.selected = fake.frames.empty() ? -1 : 0;
        },
    .selected = []() -> const cdb_frame * { return fake.selected >= 0 ? &fake.frames[size_t(fake.selected)] : nullptr; },
    .innermost = []() -> const cdb_frame * { return fake.frames.empty() ? nullptr : &fake.frames[0]; },
    .text = [](const cdb_frame *f) { return fake.texts[size_t(f->index)].c_str(); },
    .outer = [](const cdb_frame *f) -> const cdb_frame * {
        return size_t(f->index) + 1 < fake.frames.size() ? &fake.frames[size_t(f->index) + 1] : nullptr;
    },
};

class CodeWindows : public WindowedSession {
  protected:
    void SetUp() override
    {
        WindowedSession::SetUp();
        fake = {};
        gui_frames = &fake_source;
    }
    void TearDown() override
    {
        gui_frames = &gui_cdb_frame_source;
        WindowedSession::TearDown();
    }
    static std::vector<std::string> column(kit_item *list, int col)
    {
        std::vector<std::string> out;
        for (int r = 0; r < kit_cells_rows(list); r++)
            out.push_back(kit_cells_text(list, r, col));
        return out;
    }
    // The recent session lines, newest first.
    static std::vector<std::string> recent_lines(int n)
    {
        std::vector<std::string> out;
        for (int age = 0; age < n; age++)
            if (const char *l = session_ring_line(cur_dev_debug->ring, age))
                out.push_back(l);
        return out;
    }
    static int windows_of_kind(int kind)
    {
        int n = 0;
        for (const gui_window_entry &e : gui_list_windows())
            n += e.rec->kind == kind;
        return n;
    }
    // The text runs the Source canvas drew, with their colours.
    std::vector<kit_draw_op> source_rows(const char *title)
    {
        kit_flush_paints();
        std::vector<kit_draw_op> out;
        for (const kit_draw_op &op : kit_canvas_ops(item(title, "Source_Text")))
            if (op.kind == kit_draw_text)
                out.push_back(op);
        return out;
    }
};

TEST_F(CodeWindows, CallsRowsFollowTheFramesAndADoubleClickSelectsOne)
{
    fake.set({"#0  inner (x=1) at main.c:12", "#1  middle () at main.c:20", "#2  main () at main.c:30"});
    run("wcalls");
    kit_item *list = item("Dv00 Calls", "Calls_List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(fake.builds, 1);
    EXPECT_EQ(column(list, 0), fake.texts);
    int wide = kit_cells_width(list, 0);

    // Fewer frames: the surplus rows go; the column keeps its width.
    fake.set({"#0  main () at main.c:30"});
    run("display pc");
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{"#0  main () at main.c:30"}));
    EXPECT_EQ(kit_cells_width(list, 0), wide);

    // No frames at all: the rows stay as they were.
    fake.set({});
    fake.selected = -1;
    run("display pc");
    EXPECT_EQ(kit_cells_rows(list), 1);

    fake.set({"#0  a ()", "#1  b ()", "#2  c ()"});
    fake.selected = 0;
    run("display pc");
    ASSERT_EQ(kit_cells_rows(list), 3);
    ASSERT_TRUE(kit_drive_double_click_cell(list, 2, 0));
    std::vector<std::string> lines = recent_lines(6);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "frame #`2"), lines.end());
}

TEST_F(CodeWindows, TheSourceWindowShowsTheSelectedFramesLine)
{
    run("path " DSP_SOURCE_DIR "/tests/e2e");
    run("load " DSP_SOURCE_DIR "/tests/e2e/win_source");
    fake.set({"#0  start", "#1  caller"});
    fake.selected = 1;
    fake.pc = 0x108;   // line 14 of the main file
    run("wsource");
    std::vector<kit_draw_op> rows = source_rows("Dv00 Source");
    ASSERT_GE(rows.size(), 5u);
    EXPECT_NE(rows[0].text.find("pc=win_source_main.asm@14 pi:$108 <loop+3>"), std::string::npos) << rows[0].text;
    EXPECT_EQ(rows[4].text, "    14 main line 14");
    EXPECT_EQ(rows[4].colour, kit_red);
    // The device's own pc (line 10) is no row's red.
    for (const kit_draw_op &op : rows) {
        if (op.text.find("    10 ") == 0) {
            EXPECT_NE(op.colour, kit_red);
        }
    }
}

TEST_F(CodeWindows, TheSourceFlagBelongsToTheWindowsOwnDevice)
{
    ASSERT_TRUE(dev_create(1, "dogwood-a"));
    run("device dv1");
    run("wsource");
    run("wsource");   // raises the open window
    EXPECT_EQ(windows_of_kind(win_source), 1);
    run("device dv0");
    // Refreshes run while dv0 is current; the flags stay with their devices.
    run("display pc");
    EXPECT_EQ(dev_debugs[0]->source_window_open, 0);
    EXPECT_EQ(dev_debugs[1]->source_window_open, 1);
    run("wsource");
    EXPECT_EQ(dev_debugs[0]->source_window_open, 1);
    // Closing dv1's window from dv0 leaves dv0's flag set.
    kit_window *w = kit_find_window("Dv01 Source");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(kit_drive_close(w));
    EXPECT_EQ(dev_debugs[1]->source_window_open, 0);
    EXPECT_EQ(dev_debugs[0]->source_window_open, 1);
    run("wsource off");
    EXPECT_EQ(dev_debugs[0]->source_window_open, 0);
}

TEST(WatchValueRows, CValuesSplitAfterCommasOutsideQuotes)
{
    struct {
        const char *text;
        int width;
        std::vector<std::string> rows;
    } cases[] = {
        {"{x=1, y=2}", 80, {"{x=1,", "y=2}"}},
        {"{s=\"a, b\", n=3}", 80, {"{s=\"a, b\",", "n=3}"}},
        {"{s=\"a\\\", b\", n=3}", 80, {"{s=\"a\\\", b\",", "n=3}"}},
        {"{lo=5, arr={{1, 2},\n{3, 4}}}", 80, {"{lo=5,", "arr={{1,", "2},", "{3,", "4}}}"}},
        {"one two three four", 10, {"one two", "three", "four"}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {"", 80, {""}},
        {",", 80, {","}},
        {"  lead", 80, {"lead"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(gui_watch_split_value(c.text, c.width), c.rows) << c.text;
}

} // namespace
