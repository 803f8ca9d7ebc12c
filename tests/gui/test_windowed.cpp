// The windowed front end on the kit's headless back end: the command seam
// (long lines, the wait notice and its timer), the preference store as
// untrusted input, and a whole run whose quit writes the store that jq
// then reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "fe/fe_output.h"
#include "gui/fe_windowed.h"
#include "gui/gui_exec.h"
#include "gui/gui_main.h"
#include "gui/gui_modal.h"
#include "gui/gui_prefs.h"
#include "gui/gui_registry.h"
#include "gui/gui_resources.h"
#include "gui/gui_session.h"
#include "gui/gui_start.h"
#include "kernel/cmd_macro.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_font.h"
#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_model.h"

namespace fs = std::filesystem;

namespace {

// The front end's pieces without its start-up chain: kit, resources,
// output hooks and device 0.
class Windowed : public ::testing::Test {
  protected:
    // Front-end state is global and outlives a test, so each test starts by resetting it. The kit
    // must run before resources and hooks are installed, and device 0 exists and is selected
    // before a test body issues commands.
    void SetUp() override
    {
        kit_headless_start("dspsim");
        gui_register_resources();
        fe_windowed_install(false);
        gui_active = 1;
        gui_quitting = 0;
        gui_wait_pending = 0;
        quit_on_error = 0;
        exit_code = 0;
        dev_type_build_maps();
        ASSERT_TRUE(dev_create(0, "dogwood-a"));
        dev_select(0);
    }
    // Undoes SetUp from the windows inwards: a pending wait, the windows and the polling end while
    // the kit still runs, and the devices go only once nothing on screen can refer to them.
    void TearDown() override
    {
        gui_wait_end();
        gui_close_windows(-2);
        gui_cancel_polling();
        kit_shutdown();
        cmd_macro_close_all();
        dev_delete_all();
        gui_active = 0;
        fe_install_backend(nullptr);
    }
};

// Without the multiple-document setting the windows open over the main
// window's view area, not over its menus.
TEST(WindowedTopLevel, WindowsOpenBelowTheMainWindowsMenus)
{
    // The fixture's SetUp starts the kit with default settings, so this test stands outside it and
    // repeats the set-up and tear-down itself.
    kit_headless_start("dspsim", {.mdi = false});
    gui_register_resources();
    fe_windowed_install(false);
    gui_active = 1;
    gui_quitting = 0;
    dev_type_build_maps();
    ASSERT_TRUE(dev_create(0, "dogwood-a"));
    dev_select(0);
    gui_open_main_window();
    kit_window *main = gui_main_window();
    kit_item *view = gui_main_view();
    ASSERT_TRUE(main && view);
    ASSERT_EQ(gui_execute_command("wsession"), 1);
    ASSERT_EQ(gui_execute_command("wcommand"), 1);
    kit_window *session = gui_session_window(), *command = kit_find_window("Command");
    ASSERT_TRUE(session && command);
    for (kit_window *w : {session, command}) {
        // With no mdi parent a window's rect is compared directly with the main window's. The
        // view's rect is relative to the main window, so the two origins are added below.
        EXPECT_EQ(w->mdi, nullptr);
        EXPECT_GE(w->rect.y, main->rect.y + view->rect.y) << w->title;
        EXPECT_GE(w->rect.x, main->rect.x) << w->title;
    }
    // The Command window at the top right of the view area.
    EXPECT_EQ(command->rect.x + command->rect.w, main->rect.x + view->rect.w);
    EXPECT_EQ(command->rect.y, main->rect.y + view->rect.y);
    gui_close_windows(-2);
    kit_shutdown();
    dev_delete_all();
    gui_active = 0;
    fe_install_backend(nullptr);
}

TEST_F(Windowed, ALineOver255CharactersIsRefusedWhole)
{
    // "evaluate " is 9 characters, so 246 digits bring the line to exactly 255, the longest one
    // accepted.
    std::string at_limit = "evaluate " + std::string(246, '1');
    ASSERT_EQ(at_limit.size(), 255u);
    EXPECT_EQ(gui_execute_command(at_limit.c_str()), 1);
    std::string over = at_limit + "1";
    // Emptied first, so that the text compared below can only come from the refused 256-character
    // line.
    gui_last_error[0] = 0;
    EXPECT_EQ(gui_execute_command(over.c_str()), 0);
    EXPECT_STREQ(gui_last_error, "Command line too long (255 characters at most)");
}

TEST_F(Windowed, AnEndedWaitsTimerCannotEndALaterWait)
{
    ASSERT_EQ(gui_execute_command("wait 3"), 1);
    EXPECT_EQ(gui_wait_pending, 1);
    gui_wait_end();   // Cancel
    EXPECT_EQ(gui_wait_pending, 0);
    // A wait without a count sets no timer of its own, so only a timer left over from the
    // cancelled "wait 3" could clear the flag during kit_run.
    ASSERT_EQ(gui_execute_command("wait"), 1);
    EXPECT_EQ(gui_wait_pending, 1);
    // Nothing is due any more: the first wait's 3 seconds never come.
    EXPECT_EQ(kit_run(), kit_run_idle);
    EXPECT_EQ(gui_wait_pending, 1);
}

TEST_F(Windowed, AWaitWithACountEndsItselfThatManySecondsLater)
{
    // The clock counts in nanoseconds: the wait has to last at least 3 s and end less than 0.1 s
    // late.
    int64_t start = kit_headless_now();
    ASSERT_EQ(gui_execute_command("wait 3"), 1);
    EXPECT_EQ(kit_run(), kit_run_idle);
    EXPECT_EQ(gui_wait_pending, 0);
    EXPECT_GE(kit_headless_now() - start, int64_t(3000000000));
    EXPECT_LT(kit_headless_now() - start, int64_t(3100000000));
}

// An error box while devices run holds them until it is answered, then
// the run goes on.
uint32_t cycles_before_box, cycles_after_box;

// Runs as a kit event in the middle of the run. gui_report_error returns only once the box is
// answered, so the two readings bracket the time it was up, and equal counts mean no device ran
// meanwhile.
int report_during_run(kit_event *)
{
    cycles_before_box = dev_states[0]->cycle_count;
    gui_report_error("boom");
    cycles_after_box = dev_states[0]->cycle_count;
    return 1;
}

int stop_run(kit_event *)
{
    gui_user_break();
    return 1;
}

TEST_F(Windowed, AnErrorBoxDuringARunHoldsTheDevices)
{
    ASSERT_EQ(gui_execute_command("go"), 1);
    ASSERT_TRUE(gui_polling_pending());
    // Both events are posted by address from this stack frame, so they have to be delivered before
    // it ends; kit_run coming back idle shows that nothing is left in the queue.
    kit_event box_event, stop_event;
    box_event.callback = report_during_run;
    stop_event.callback = stop_run;
    // The delay is given as seconds and nanoseconds: the box comes after 0.5 s and the break after
    // 2 s, which leaves time in between for the run to go on.
    kit_post(&box_event, 0, 500000000);
    kit_post(&stop_event, 2, 0);
    EXPECT_EQ(kit_run(), kit_run_idle);
    // A count above zero shows the run was under way when the box came up; otherwise the equality
    // below would hold trivially as 0 == 0.
    EXPECT_GT(cycles_before_box, 0u);
    EXPECT_EQ(cycles_after_box, cycles_before_box);
    EXPECT_GT(dev_states[0]->cycle_count, cycles_after_box);
    EXPECT_EQ(dev_debugs[0]->running, 0);
}

// The paging notice: a box after a screenful of lines, kept for reuse;
// never while a macro file runs.
TEST_F(Windowed, PagingAsksOutsideMacrosOnly)
{
    ASSERT_EQ(gui_execute_command("wsession"), 1);
    more_enabled = 1;
    more_line_count = 0;
    // Counts the windows without a gui_window_rec. The Session window has one and a notice box
    // does not, so the result is the number of boxes.
    auto boxes = [] {
        int n = 0;
        for (kit_window *w : kit_windows())
            n += !gui_window_record(w);
        return n;
    };
    // A nonzero depth is enough to stand for a running macro; no file has to be opened. The same
    // 60 lines are then printed at depth 0, so the depth is what decides.
    cmd_macro_depth = 1;
    for (int i = 0; i < 60; i++)
        gui_print_line("line", 1);
    cmd_macro_depth = 0;
    EXPECT_EQ(boxes(), 0);
    for (int i = 0; i < 60; i++)
        gui_print_line("line", 1);
    EXPECT_EQ(boxes(), 1);
    // SetUp does not reset this flag, so leaving it on would let the notice appear in later tests.
    more_enabled = 0;
}

TEST_F(Windowed, UntrustedPreferenceEntriesAreSkipped)
{
    // Only device 2 and the first window entry are usable. The rest have faults such as a number
    // out of range, an unknown type, a string for a number, a bare 12 in place of an object, or a
    // zero width.
    nlohmann::json store = nlohmann::json::parse(R"({
        "Devices": [{"DevNum": 2, "DevType": 0}, {"DevNum": 32, "DevType": 0}, {"DevNum": -1, "DevType": 0},
                    {"DevNum": 5, "DevType": 99999}, {"DevNum": "7", "DevType": 0}, 12],
        "WinPos": [
            {"Rect": {"x": 1, "y": 2, "w": 300, "h": 200}, "WinType": 13, "WinNum": 0, "DevNum": -1},
            {"Rect": {"x": 1, "y": 2, "w": 300, "h": 200}, "WinType": 8, "WinNum": 1, "DevNum": 0},
            {"Rect": {"x": 1, "y": 2, "w": 300, "h": 200}, "WinType": 99, "WinNum": 1, "DevNum": 0},
            {"Rect": {"x": 1, "y": 2, "w": 300, "h": 200}, "WinType": 7, "WinNum": 0, "DevNum": 0, "MemNum": 0},
            {"Rect": {"x": 1, "y": 2, "w": 300, "h": 200}, "WinType": 7, "WinNum": 1, "DevNum": 0, "MemNum": 4000},
            {"Rect": {"x": 1, "y": 2, "w": 300, "h": 200}, "WinType": 11, "WinNum": 1, "DevNum": 0, "PeriphNum": -3},
            {"Rect": {"x": 1, "y": 2, "w": 0, "h": 200}, "WinType": 13, "WinNum": 0, "DevNum": -1}
        ]})");
    // Devices load before windows because a window entry refers to its device by number. Device 0
    // is already there from SetUp, hence the two devices expected.
    gui_load_device_prefs(store);
    for (int d = 0; d < dev_max; d++)
        EXPECT_EQ(dev_states[d] != nullptr, d == 0 || d == 2) << "device " << d;
    gui_load_window_prefs(store);
    ASSERT_NE(gui_session_window(), nullptr);
    EXPECT_EQ(gui_session_window()->rect, (kit_rect{1, 2, 300, 200}));
    // One listed window means that none of the other six entries opened anything, including the
    // second one of type 13.
    EXPECT_EQ(gui_list_windows().size(), 1u);
}

TEST_F(Windowed, ARemovedDevicesWindowsClose)
{
    ASSERT_EQ(gui_execute_command("device dv1 dogwood"), 1);
    kit_window *w = kit_window_new("probe", "probe", 100, 100);
    auto *rec = new gui_window_rec;
    rec->kind = win_register;
    rec->device = 1;
    rec->number = 1;
    gui_attach_window(w, rec);
    // Numbers are counted per device and kind: device 1 already has Register window 1, so its next
    // is 2, while device 0 has none and starts at 1.
    EXPECT_EQ(gui_next_window_number(1, win_register), 2);
    EXPECT_EQ(gui_next_window_number(0, win_register), 1);
    ASSERT_EQ(gui_execute_command("device dv1 x"), 1);
    EXPECT_EQ(gui_find_window(win_register, 1, 1), nullptr);
    // The closed window may already be freed, so w is only compared as an address and never
    // dereferenced.
    bool listed = false;
    for (kit_window *open : kit_windows())
        listed = listed || open == w;
    EXPECT_FALSE(listed);
}

TEST_F(Windowed, TheSessionTitleNamesTheCurrentDevice)
{
    ASSERT_EQ(gui_execute_command("wsession"), 1);
    // The pointer is fetched once and kept, so the checks also show that the open window is
    // retitled, not replaced by another.
    kit_window *session = gui_session_window();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->title, "Dv00 Session");
    ASSERT_EQ(gui_execute_command("device dv1 dogwood-a"), 1);
    ASSERT_EQ(gui_execute_command("device dv1"), 1);
    EXPECT_EQ(session->title, "Dv01 Session");
    ASSERT_EQ(gui_execute_command("device dv0"), 1);
    EXPECT_EQ(session->title, "Dv00 Session");
}

// The first layout: the Session keeps its 80 columns beside the Command
// window, and a core Register window opens showing its whole grid.
TEST_F(Windowed, WindowsOpenAtTheSizeTheirContentsNeed)
{
    gui_open_main_window();
    ASSERT_EQ(gui_restore_session(nullptr), 1);
    // Drops the queued start-up steps, so that advancing the clock below brings only the relayout
    // and not the rest of the start-up chain.
    gui_cancel_start_events();
    kit_drive_advance(1500000000);   // the Session's deferred relayout
    EXPECT_GE(screen_grid.cols, 80);
    kit_item *view = gui_main_view();
    ASSERT_EQ(kit_mdi_children(view).size(), 2u);
    for (kit_window *w : kit_mdi_children(view))
        EXPECT_LE(w->rect.x + w->rect.w, view->rect.w) << w->title;
    ASSERT_EQ(gui_execute_command("wregister"), 1);
    kit_window *regs = kit_find_window("Dv00 Register Win1 core");
    ASSERT_NE(regs, nullptr);
    kit_item *grid = kit_find(regs, "Register_List");
    int w = 0, h = 0;
    kit_item_inner_size(grid, &w, &h);
    // The contents must be no larger than the grid's inner area in either direction, so nothing
    // has to be scrolled to be seen.
    EXPECT_LE(kit_cells_content_width(grid), w);
    EXPECT_LE(kit_cells_rows(grid) * kit_cells_row_height(grid), h);
    // Every name and value fits its column.
    kit_font font = kit_item_font(grid);
    for (int r = 0; r < kit_cells_rows(grid); r++)
        for (int c = 0; c < kit_cells_cols(grid); c++)
            EXPECT_LE(kit_text_width(font, kit_cells_text(grid, r, c)) + 4, kit_cells_width(grid, c))
                << kit_cells_text(grid, r, c);
}

// A whole scripted run: the saved store brings device 3 back, the start-up
// macro adds device 5 and quits, and the quit writes the store.
TEST(WindowedRun, QuitWritesTheDevicesAndWindowsThatJqReads)
{
    // The process id keeps test processes running at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("windowed_prefs_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path prefs = dir / "prefs.json";
    std::ofstream(prefs) << R"({"SavePos": 1, "Devices": [{"DevNum": 0, "DevType": 0}, {"DevNum": 3, "DevType": 0}],
        "WinPos": [{"Rect": {"x": 5, "y": 6, "w": 400, "h": 300}, "WinType": 13, "WinNum": 0, "DevNum": -1,
                    "defWinFont": 1, "WinFont": ""}]})";
    fs::path macro = dir / "run.cmd";
    std::ofstream(macro) << "device dv5 dogwood\nquit\n";

    // Replaces the step that starts the kit, so the real gui_main runs in full on the headless
    // back end without needing a display.
    gui_launch.start_kit = [](const char *app, const kit_settings &s, std::string *) {
        kit_headless_start(app, s);
        return true;
    };
    // gui_launch and argv hold bare pointers into these strings, so both must stay alive and
    // unchanged until gui_main returns.
    std::string prefs_path = prefs.string(), line = macro.string();
    gui_launch.prefs_path = prefs_path.c_str();
    gui_launch.session_to_stdout = false;
    char prog[] = "dspsim";
    char *argv[] = {prog, line.data(), nullptr};
    EXPECT_EQ(gui_main(2, argv), 0);

    // The single quotes keep the shell from acting on the brackets and pipes in a filter, so a
    // filter must not contain a single quote itself. If popen fails the loop is skipped and the
    // status check reports -1.
    auto jq = [&](const char *filter) {
        std::string cmd = std::string(DSP_JQ) + " -c '" + filter + "' '" + prefs.string() + "'";
        FILE *p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[256];
        while (p && fgets(buf, sizeof buf, p))
            out += buf;
        EXPECT_EQ(p ? pclose(p) : -1, 0) << cmd;
        return out;
    };
    // Devices 0 and 3 come from the saved store and 5 from the macro, so the list shows both that
    // the store was read and that it was rewritten at quit.
    EXPECT_EQ(jq("[.Devices[].DevNum]"), "[0,3,5]\n");
    EXPECT_EQ(jq("[.WinPos[] | [.WinType, .DevNum, .Rect.x, .Rect.y, .Rect.w, .Rect.h]]"), "[[13,-1,5,6,400,300]]\n");
    EXPECT_EQ(jq(".SavePos"), "1\n");
    fs::remove_all(dir);
}

// Without a start-up line the path search's "startup.cmd" runs (the working
// directory has a blank in its name).
TEST(WindowedRun, WithoutALineTheFoundStartupFileRuns)
{
    fs::path dir = fs::temp_directory_path() / ("windowed start " + std::to_string(getpid()));
    fs::create_directories(dir);
    // The log is the evidence that the file ran. It is closed before quit, and its relative name
    // puts it in the working directory set below.
    std::ofstream(dir / "startup.cmd") << "log s ran.log\nevaluate `5\nlog off s\nquit\n";
    fs::path back = fs::current_path();
    fs::current_path(dir);
    gui_launch.start_kit = [](const char *app, const kit_settings &s, std::string *) {
        kit_headless_start(app, s);
        return true;
    };
    // gui_launch is global, and the run above leaves this pointing into a string that no longer
    // exists, so it has to be set again here.
    gui_launch.prefs_path = nullptr;
    gui_launch.session_to_stdout = false;
    char prog[] = "dspsim";
    char *argv[] = {prog, nullptr};
    EXPECT_EQ(gui_main(1, argv), 0);
    // Goes back before the directory is removed, so the process is not left in a deleted working
    // directory.
    fs::current_path(back);
    std::ifstream log(dir / "ran.log");
    // The extra parentheses around the first argument make this a variable; without them it would
    // parse as a function declaration.
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Hex:0005"), std::string::npos) << text;
    fs::remove_all(dir);
}

} // namespace
