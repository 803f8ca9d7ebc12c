// The main window and its neighbours on the headless back end: the
// command table against the layout and the command interpreter, the
// dispatcher, the greying while busy, the banner and titles, the chooser
// actions, the List window's text against its file, and the Input and
// Output windows' rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "fe/fe_output.h"
#include "gui/fe_windowed.h"
#include "gui/gui_choose_actions.h"
#include "gui/gui_exec.h"
#include "gui/gui_iof_windows.h"
#include "gui/gui_main.h"
#include "gui/gui_registry.h"
#include "gui/gui_resources.h"
#include "gui/gui_start.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_macro.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/iof.h"
#include "platform/kit/kit_box.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_contract.h"
#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_layout.h"
#include "platform/kit/kit_menu.h"
#include "platform/kit/kit_model.h"

namespace fs = std::filesystem;

namespace {

class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The document setting is handed over when the kit starts, so mdi must have its final
        // value before this point.
        kit_settings settings;
        settings.mdi = mdi;
        kit_headless_start("dspsim", settings);
        gui_register_resources();
        fe_windowed_install(false);
        // These flags are global and may hold values from an earlier test, such as gui_quitting
        // after the close box test.
        gui_active = 1;
        gui_quitting = 0;
        gui_wait_pending = 0;
        dev_type_build_maps();
        ASSERT_TRUE(dev_create(0, "dogwood-a"));
        // The device exists and is selected before the main window opens, because the window's
        // title carries the device's family word.
        dev_select(0);
        gui_open_main_window();
        ASSERT_NE(gui_main_window(), nullptr);
        // The process number keeps test programs running at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("main_window_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // Some tests hang iof_file records from their own stack into these lists. Those records
        // are gone by now, so the pointers are cleared before closing windows or deleting devices
        // could follow them.
        if (dev_debugs[0]) {
            dev_debugs[0]->iof_in_untimed = dev_debugs[0]->iof_in_timed = nullptr;
            dev_debugs[0]->iof_out_untimed = dev_debugs[0]->iof_out_timed = nullptr;
        }
        // Windows are closed and polling is cancelled while the kit still runs. The devices go
        // last, after everything that displays them.
        gui_close_windows(-2);
        gui_cancel_polling();
        kit_shutdown();
        cmd_macro_close_all();
        dev_delete_all();
        gui_active = 0;
        fe_install_backend(nullptr);
        // With an error code the removal reports a failure through ec instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    int id(const char *name) { return kit_command_id(name); }
    kit_item *item(const char *command) { return kit_find_command(gui_main_window(), command); }
    bool mdi = true;
    fs::path dir;
};

class SingleDocument : public MainWindow {
  protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which copies mdi into the kit's settings.
        mdi = false;
        MainWindow::SetUp();
    }
};

// The text of the newest box shown ("" when none since the last clear):
// a command's error survives the prompt that follows it only there.
std::string last_box()
{
    return kit_boxes_shown().empty() ? "" : kit_boxes_shown().back().text;
}

// Every menu item and palette button of the layout, by command.
void collect_commands(const kit_item_def *rows, size_t n, std::set<std::string> *out)
{
    // Buttons count at depth 1 only, and other kinds of item are passed over. A row without a
    // command of its own is entered under its name.
    for (size_t i = 0; i < n; i++)
        if (rows[i].kind == kit_menu_item || (rows[i].kind == kit_button && rows[i].depth == 1))
            out->insert(rows[i].command ? rows[i].command : rows[i].name);
}

TEST_F(MainWindow, TheCommandTableHoldsItsRowsInOrderAndTheLayoutOffersEach)
{
    ASSERT_EQ(gui_menu_row_count(), 109);
    const char *prefixes[] = {"M_File_", "M_Disp_", "M_Mod_", "M_Exec_", "M_Win_", "M_Help_", "Palette_"};
    // The counts add up to the 109 rows checked above. Since row runs on across the groups, File
    // takes rows 0 to 29, Disp 30 to 59, and Palette the last eight, 101 to 108. Adding a row
    // means changing both the group's count and the total.
    const int counts[] = {30, 30, 9, 16, 15, 1, 8};
    int row = 0;
    for (int g = 0; g < 7; g++)
        for (int k = 0; k < counts[g]; k++, row++)
            EXPECT_EQ(strncmp(gui_menu_rows()[row].name, prefixes[g], strlen(prefixes[g])), 0) << gui_menu_rows()[row].name;
    EXPECT_STREQ(gui_menu_rows()[0].name, "M_File_Path_Set");
    EXPECT_STREQ(gui_menu_rows()[108].name, "Palette_Reset");

    const kit_resource *res = kit_find_resource("Main");
    ASSERT_NE(res, nullptr);
    std::set<std::string> offered;
    collect_commands(res->items.data(), res->items.size(), &offered);
    std::set<std::string> names;
    // First direction: each table row must have a name of its own and an item in the layout. The
    // command's identifier must equal its row index, because gui_menu_dispatch is called with that
    // identifier.
    for (int i = 0; i < gui_menu_row_count(); i++) {
        const gui_menu_row &r = gui_menu_rows()[i];
        EXPECT_TRUE(names.insert(r.name).second) << "twice: " << r.name;
        EXPECT_EQ(kit_command_id(r.name), i) << r.name;
        EXPECT_TRUE(offered.count(r.name)) << "not in the layout: " << r.name;
        // A row may carry a fixed line, a chooser or a function, but not two of them. None at all
        // is allowed, as for a row that does nothing.
        int actions = (r.line != nullptr) + (r.choose != nullptr) + (r.act != nullptr);
        EXPECT_LE(actions, 1) << r.name;
    }
    // Second direction: each command in the layout needs a table row, apart from the exceptions
    // named in the loop.
    for (const std::string &c : offered) {
        // The converter menu belongs to the hardware debugger's rows.
        bool removed_by_preparation =
            c == "M_Exec_Break_SW" || c == "M_Exec_Break_HW" || c.compare(0, 5, "M_CC_") == 0;
        EXPECT_TRUE(removed_by_preparation || names.count(c)) << "no row for " << c;
    }
}

TEST_F(MainWindow, LayoutsKeepTheirContract)
{
    // The checks return what they object to, so an empty result means the layout passed.
    EXPECT_TRUE(kit_contract_check(gui_main_contract_items(), {}).empty());
    for (const char *name : {"Main", "About", "List", "Input", "Output"}) {
        const kit_resource *res = kit_find_resource(name);
        ASSERT_NE(res, nullptr) << name;
        EXPECT_TRUE(kit_check_resource(*res).empty()) << name;
    }
}

TEST_F(MainWindow, EveryFixedLinePassesTheInterpreter)
{
    int lines = 0;
    for (int i = 0; i < gui_menu_row_count(); i++) {
        const gui_menu_row &r = gui_menu_rows()[i];
        if (!r.line)
            continue;
        lines++;
        // cmd_dispatch returns null for a line it rejects. cmd_error_msg may be null as well, so
        // it is tested before it goes into the message.
        EXPECT_NE(cmd_dispatch(r.line), nullptr) << r.name << ": " << r.line << ": " << (cmd_error_msg ? cmd_error_msg : "");
    }
    // Without this count the test would still pass if rows lost their lines, because rows without
    // one are skipped.
    EXPECT_EQ(lines, 41);
}

TEST_F(MainWindow, DispatchRunsLinesIntoTheHistoryAndRepeatsTheNewest)
{
    EXPECT_EQ(gui_menu_dispatch(id("M_Disp_Version")), 1);
    // Index 0 of the history is the newest line, and older lines follow.
    EXPECT_STREQ(cmd_history[0], "display v");
    ASSERT_EQ(gui_execute_command("change r0 $1"), 1);
    // Repeat runs "change r0 $1" again without entering it a second time: "display v" is still at
    // index 1, where a second copy would have pushed it to 2.
    EXPECT_EQ(gui_menu_dispatch(id("Palette_Repeat")), 1);
    EXPECT_STREQ(cmd_history[0], "change r0 $1");
    EXPECT_STREQ(cmd_history[1], "display v");
    // The two reset items that do nothing, and identifiers out of range.
    EXPECT_EQ(gui_menu_dispatch(id("M_Exec_Reset_System")), 0);
    EXPECT_EQ(gui_menu_dispatch(id("M_Exec_Reset_CC")), 0);
    // Valid identifiers run from 0 to 108, so -1 and 109 are the nearest ones outside on either
    // side.
    EXPECT_EQ(gui_menu_dispatch(-1), 0);
    EXPECT_EQ(gui_menu_dispatch(109), 0);
}

TEST_F(MainWindow, DialogRowsReachTheirOpeners)
{
    // Each pair joins a command to the resource of the window it opens. The two names need not
    // resemble each other: saving ELF opens "Save_Mem".
    for (auto [name, resource] : {std::pair{"M_File_Load_COFF", "Load_COFF"}, std::pair{"M_File_Save_ELF", "Save_Mem"}, std::pair{"M_Exec_Go", "Go"}, std::pair{"M_Win_Watch", "Watch_Win"}, std::pair{"Palette_Device", "Set_Device"}}) {
        EXPECT_EQ(gui_menu_dispatch(id(name)), 1) << name;
        EXPECT_NE(kit_find_window(resource), nullptr) << name;
    }
}

TEST_F(MainWindow, StopFromTheMenuOrThePaletteSetsTheUserBreak)
{
    for (const char *name : {"M_Exec_Stop", "Palette_Stop"}) {
        // Cleared for each command, so the palette button cannot pass on the break set by the menu
        // item.
        user_break_flag = 0;
        EXPECT_EQ(gui_menu_dispatch(id(name)), 1);
        EXPECT_EQ(user_break_flag, 1) << name;
    }
    // The flag is global; left set, it would look like a user break to whatever runs next.
    user_break_flag = 0;
}

TEST_F(MainWindow, BusyLeavesOnlyStopAndQuitLive)
{
    gui_set_windows_busy(1, -2);
    struct probe {
        const char *command;
        bool live;
    };
    const probe busy[] = {
        {"M_Exec_Stop", true},   {"M_File_Quit", true},     {"Palette_Stop", true},
        {"M_Exec_Go", false},    {"M_File_Macro", false},   {"M_File_Log_Cmd", false},
        {"M_Disp_Active", false}, {"M_Win_Session", false}, {"M_Help_Help", false},
        {"Palette_Go", false},   {"Palette_Repeat", false}, {"M_Exec_Reset_State", false},
    };
    for (const probe &p : busy)
        EXPECT_EQ(kit_item_enabled(item(p.command)), p.live) << p.command;
    std::string why;
    // Greying must also block the command, not just change its look: invoking a disabled item
    // returns 0.
    EXPECT_EQ(kit_invoke_command(gui_main_window(), "M_Disp_Version", &why), 0);
    gui_set_windows_busy(0, -2);
    // Ending the busy state has to bring back each probed item, including those that stayed live
    // throughout.
    for (const probe &p : busy)
        EXPECT_TRUE(kit_item_enabled(item(p.command))) << p.command;
}

TEST_F(MainWindow, PreparedMenusUnderTheMultipleDocumentSetting)
{
    EXPECT_NE(item("M_Win_Tile"), nullptr);
    EXPECT_NE(item("M_Win_Cascade"), nullptr);
    // The label depends on the document setting: "Exit" here, "Quit" in the single document test
    // below. The command name stays the same.
    EXPECT_EQ(item("M_File_Quit")->label, "Exit");
    EXPECT_EQ(item("M_File_Quit")->mnemonic, 'x');
    // These items are taken out of the loaded menu. The two reset commands still have table rows,
    // so dispatching them is valid and returns 0.
    for (const char *gone : {"M_Exec_Break_SW", "M_Exec_Break_HW", "M_Exec_Reset_System", "M_Exec_Reset_CC"})
        EXPECT_EQ(item(gone), nullptr) << gone;
    EXPECT_NE(item("M_File_Log_Profile"), nullptr);
    EXPECT_EQ(gui_main_window()->title, "Zuzdogwood");
}

TEST_F(SingleDocument, PreparedMenusWithoutTheMultipleDocumentSetting)
{
    EXPECT_EQ(item("M_Win_Tile"), nullptr);
    EXPECT_EQ(item("M_Win_Cascade"), nullptr);
    EXPECT_EQ(item("M_File_Quit")->label, "Quit");
}

TEST_F(MainWindow, TheCloseBoxAsksAndOnlyOkQuits)
{
    // The answer is scripted before the close, because the question is asked and answered inside
    // kit_drive_close.
    kit_headless_set_script_text("answer Other\n", nullptr);
    kit_drive_close(gui_main_window());
    EXPECT_EQ(gui_quitting, 0);
    EXPECT_NE(gui_main_window(), nullptr);
    kit_headless_set_script_text("answer OK\n", nullptr);
    kit_drive_close(gui_main_window());
    EXPECT_EQ(gui_quitting, 1);
}

TEST(MainWindowWords, BannerSplitsAtItsFirstColon)
{
    struct banner_case {
        const char *in, *out;
    };
    // The first colon and the one character after it give way to two line breaks, and the rest is
    // copied unchanged. "A:B:C" therefore loses its B and becomes "A", two breaks, ":C". In the
    // version banner the lost character is the first of two spaces. A colon at the very end has
    // nothing after it to lose.
    const banner_case cases[] = {
        {"QUILLON DOGCORE SIMULATOR:  VERSION 6.3.9 11-15-2001", "QUILLON DOGCORE SIMULATOR\n\n VERSION 6.3.9 11-15-2001"},
        {"NO COLON HERE", "NO COLON HERE"},
        {"A:B:C", "A\n\n:C"},
        {"ENDS WITH:", "ENDS WITH\n\n"},
    };
    for (const banner_case &c : cases) {
        char out[128];
        gui_about_banner(c.in, out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

TEST(MainWindowWords, FamilyWordsOfTheTitles)
{
    // Both arguments pick the word: 714 gives "dogwood" with 0 and "elder" with 1. Pairs without a
    // family give an empty string, not null, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(gui_family_word(714, 0), "dogwood");
    EXPECT_STREQ(gui_family_word(714, 1), "elder");
    EXPECT_STREQ(gui_family_word(709, 0), "alder");
    EXPECT_STREQ(gui_family_word(715, 1), "ironwood");
    EXPECT_STREQ(gui_family_word(716, 0), "");
    EXPECT_STREQ(gui_family_word(0, 1), "");
}

TEST_F(MainWindow, AboutShowsTheTeamAtEveryFourthKey)
{
    gui_about();
    kit_window *about = kit_find_window("About Zuzdogwood");
    ASSERT_NE(about, nullptr);
    kit_item *version = kit_find(about, "About_Version");
    std::string banner = kit_text(version);
    // This is the device's version line after gui_about_banner has split it at the colon.
    EXPECT_EQ(banner, "QUILLON DOGCORE SIMULATOR\n\n VERSION 6.3.9 11-15-2001");
    int shown = 0;
    for (int k = 1; k <= 12; k++) {
        // The banner is put back before each key, so a team text seen afterwards was set by this
        // key and is not left from an earlier one.
        kit_set_text(version, banner);
        kit_drive_key(about, nullptr, 'k');
        bool team = kit_text(version) == "\nQuillon Testbed Development Team";
        EXPECT_EQ(team, k % 4 == 0) << "key " << k;
        shown += team;
    }
    // Twelve keys show the team at keys 4, 8 and 12.
    EXPECT_EQ(shown, 3);
    EXPECT_FALSE(kit_text(kit_find(about, "About_Credits")).empty());
}

// ---- chooser actions ----

TEST_F(MainWindow, ChooserActionsTakeOnlyTheRightKindOfEntry)
{
    // The directory name holds a space, so the expected lines also show that the path is put in
    // quotes.
    fs::path file = dir / "init.cmd", sub = dir / "lib dir";
    std::ofstream(file) << "; nothing\n";
    fs::create_directories(sub);
    // A double quote inside the path would end the quoted word of the command line too early, so
    // such a path is refused.
    std::string missing = (dir / "missing.lod").string(), quoted = (dir / "a\"b").string();
    struct choose_case {
        int (*action)(const char *);
        std::string path;
        int taken;
        std::string line;   // the newest history line afterwards ("" unchanged)
    };
    // The path actions want a directory and the macro action wants a file. Loading needs a file
    // that exists, while saving accepts a new name. Refused choices return 0 and accepted ones 1.
    const choose_case cases[] = {
        {gui_choose_path_set, file.string(), 0, ""},
        {gui_choose_path_add, sub.string(), 1, "path + \"" + sub.string() + "\""},
        {gui_choose_path_set, sub.string(), 1, "path \"" + sub.string() + "\""},
        {gui_choose_macro, sub.string(), 0, ""},
        {gui_choose_load, missing, 0, ""},
        {gui_choose_list_file, quoted, 0, ""},
        {gui_choose_save_state, quoted, 0, ""},
        {gui_choose_macro, file.string(), 1, "\"" + file.string() + "\""},
        {gui_choose_save_state, (dir / "new.sim").string(), 1, "save s \"" + (dir / "new.sim").string() + "\""},
    };
    for (const choose_case &c : cases) {
        // The marker becomes the newest line before each case. If it is still at index 0
        // afterwards, the action entered nothing, whatever earlier cases left in the history.
        cmd_history_add("marker");
        EXPECT_EQ(c.action(c.path.c_str()), c.taken) << c.path;
        EXPECT_EQ(std::string(cmd_history[0]), c.line.empty() ? "marker" : c.line) << c.path;
        kit_run();
    }
    // The save line was really run, not just entered in the history.
    EXPECT_TRUE(fs::is_regular_file(dir / "new.sim"));
}

TEST_F(MainWindow, AChosenPathIsNeverCut)
{
    // "save s " and the quotes make a line of 256 characters: refused
    // whole, where cutting the path would have written another file.
    std::string name = (dir / "").string();
    // "save s " has 7 characters and the quotes add 2, so the path must have 247 to reach 256. The
    // sizes are unsigned: a scratch path longer than 247 would wrap around instead of going
    // negative.
    name += std::string(256 - 9 - name.size(), 'n');
    ASSERT_EQ(name.size() + 9, 256u);
    cmd_history_add("marker");
    EXPECT_EQ(gui_choose_save_state(name.c_str()), 0);
    EXPECT_STREQ(cmd_history[0], "marker");
    // One character less, 246, is enough for the session log to accept the path.
    name.pop_back();
    EXPECT_EQ(gui_choose_log_session(name.c_str()), 1);
    // Ends the log that the accepted choice opened, before TearDown removes the directory it lies
    // in.
    gui_execute_command("log off s");
}

// ---- the List window ----

TEST_F(MainWindow, AListWindowHoldsItsFileWithOneBreakAfterAnOverlongPiece)
{
    // Over 8 KB, and a first line longer than a read piece (7680 bytes):
    // the piece is taken whole and gets the one line break of its own.
    std::string text = std::string(9000, 'x') + "\n";
    for (int i = 0; text.size() < 20000; i++)
        text += "line " + std::to_string(i) + "\n";
    // The file's last line has no line break, and the window must not add one.
    text += "no line break at the end";
    fs::path file = dir / "big.lst";
    std::ofstream(file, std::ios::binary) << text;
    std::string line = "wlist \"" + file.string() + "\"";
    ASSERT_EQ(gui_execute_command(line.c_str()), 1);
    gui_window_rec *rec = gui_find_window(win_list, -1, 1);
    ASSERT_NE(rec, nullptr);
    fs::path shown = dir / "shown.txt", want = dir / "want.txt";
    std::ofstream(shown, std::ios::binary) << kit_text(rec->main_item);
    // The 9000 x are split after 7680, leaving 1320 for the next line. The comparison covers the
    // whole text, so a break added at any later piece would fail it.
    std::ofstream(want, std::ios::binary) << text.substr(0, 7680) + "\n" + text.substr(7680);
    // Both streams were temporaries, closed at the end of their statements, so the files are
    // complete when cmp reads them. It returns 0 when they match byte for byte.
    std::string cmp = "cmp -s '" + shown.string() + "' '" + want.string() + "'";
    EXPECT_EQ(std::system(cmp.c_str()), 0);
    EXPECT_EQ(rec->window->title, "List Win1 " + file.string());
}

TEST_F(MainWindow, ListWindowsNumberReplaceAndClose)
{
    fs::path a = dir / "A.lst", b = dir / "b.lst";
    std::ofstream(a) << "alpha\n";
    std::ofstream(b) << "beta\n";
    std::string la = "wlist \"" + a.string() + "\"", lb = "wlist win2 \"" + b.string() + "\"";
    gui_execute_command(la.c_str());
    // The same command again does not reuse the first window; it opens a second one under the next
    // number.
    gui_execute_command(la.c_str());
    ASSERT_NE(gui_find_window(win_list, -1, 2), nullptr);
    // Kept to show that naming an open window's number loads the new file into that same window
    // instead of opening another.
    kit_window *two = gui_find_window(win_list, -1, 2)->window;
    gui_execute_command(lb.c_str());
    EXPECT_EQ(gui_find_window(win_list, -1, 2)->window, two);
    EXPECT_EQ(kit_text(gui_find_window(win_list, -1, 2)->main_item), "beta\n");
    EXPECT_EQ(two->title, "List Win2 " + b.string());
    gui_execute_command("wlist win3");
    EXPECT_EQ(gui_find_window(win_list, -1, 3)->window->title, "List Win3 ");
    gui_execute_command("wlist win2 off");
    EXPECT_EQ(gui_find_window(win_list, -1, 2), nullptr);
    EXPECT_NE(gui_find_window(win_list, -1, 1), nullptr);
    // The boxes are cleared first, so the text read next can come only from the command in
    // between.
    kit_boxes_clear();
    gui_execute_command("wlist win2 off");
    EXPECT_EQ(last_box(), "Window not found");
    kit_boxes_clear();
    // Without a number each "wlist off" closes one window. Windows 1 and 3 are open here, so two
    // calls succeed silently and the third finds none.
    gui_execute_command("wlist off");
    gui_execute_command("wlist off");
    EXPECT_EQ(last_box(), "");
    EXPECT_EQ(gui_find_window(win_list, -1, 1), nullptr);
    EXPECT_EQ(gui_find_window(win_list, -1, 3), nullptr);
    kit_boxes_clear();
    gui_execute_command("wlist off");
    EXPECT_EQ(last_box(), "Window not found");
    // Surplus words make the line invalid, so it is refused as a whole and no window is touched.
    EXPECT_EQ(cmd_dispatch("wlist win2 a b"), nullptr);
    EXPECT_EQ(cmd_dispatch("wlist off now"), nullptr);
}

// ---- the Input and Output windows ----

TEST(IofWindows, NextNumberOfAList)
{
    iof_file f5 = {}, f2 = {};
    f5.number = 5;
    f2.number = 2;
    f2.next = &f5;
    struct next_case {
        int n, want;
    };
    // For a number above 0 the answer is the smallest one in the list that is not below it: 1
    // gives 2, 3 gives 5. When there is none the answer is 0, as for 6. Asking with 0 gives the
    // last number, here 5.
    const next_case cases[] = {{0, 5}, {1, 2}, {2, 2}, {3, 5}, {5, 5}, {6, 0}};
    for (const next_case &c : cases) {
        EXPECT_EQ(gui_input_next_number(c.n, &f2), c.want) << c.n;
        EXPECT_EQ(gui_output_next_number(c.n, &f2), c.want) << c.n;
    }
    // An empty list has no number to offer, so the answer is 0 whatever was asked.
    EXPECT_EQ(gui_input_next_number(0, nullptr), 0);
    EXPECT_EQ(gui_output_next_number(3, nullptr), 0);
}

TEST_F(MainWindow, InputAndOutputRowsInNumberOrderWithTheUntimedFileFirst)
{
    auto file = [](int n, const char *target, const char *path) {
        iof_file f = {};
        f.number = n;
        snprintf(f.target, sizeof f.target, "%s", target);
        snprintf(f.path, sizeof f.path, "%s", path);
        return f;
    };
    // Untimed 2 and 5; timed 1, 5 and 9 (5 in both lists shows untimed).
    iof_file u2 = file(2, "pin1", "b.io"), u5 = file(5, "x:$5", "u5.io");
    iof_file t1 = file(1, "y:$10", "a.tio"), t5 = file(5, "x:$6", "t5.tio"),
             t9 = file(9, "x:$9 and a long target that widens the column", "t9.tio");
    // The links are set once all records stand in their final variables, as the lambda returns
    // them by value with next still null.
    u2.next = &u5;
    t1.next = &t5;
    t5.next = &t9;
    // The Input and Output windows get the same two lists, so their rows can be compared one by
    // one.
    dev_debugs[0]->iof_in_untimed = dev_debugs[0]->iof_out_untimed = &u2;
    dev_debugs[0]->iof_in_timed = dev_debugs[0]->iof_out_timed = &t1;
    gui_execute_command("winput");
    gui_execute_command("woutput");
    kit_item *in = gui_find_window(win_input, 0, 0)->main_item;
    kit_item *out = gui_find_window(win_output, 0, 0)->main_item;
    // Five files make four rows, because number 5 is shown once, from u5.io and not t5.tio.
    // "Timed" is padded to the width of "Untimed" so that the words after it line up.
    const char *in_rows[] = {
        "Input #1 Timed   reads of y:$10 from a.tio",
        "Input #2 Untimed reads of pin1 from b.io",
        "Input #5 Untimed reads of x:$5 from u5.io",
        "Input #9 Timed   reads of x:$9 and a long target that widens the column from t9.tio",
    };
    const char *out_rows[] = {
        "Output #1 Timed   writes of y:$10 to   a.tio",
        "Output #2 Untimed writes of pin1 to   b.io",
        "Output #5 Untimed writes of x:$5 to   u5.io",
        "Output #9 Timed   writes of x:$9 and a long target that widens the column to   t9.tio",
    };
    ASSERT_EQ(kit_cells_rows(in), 4);
    ASSERT_EQ(kit_cells_rows(out), 4);
    for (int r = 0; r < 4; r++) {
        EXPECT_EQ(kit_cells_text(in, r, 0), in_rows[r]);
        EXPECT_EQ(kit_cells_text(out, r, 0), out_rows[r]);
    }
    int wide = kit_cells_width(in, 0);
    // The long target of file 9 has to widen the column; the width is kept to compare after that
    // file is gone.
    EXPECT_GT(wide, 400);
    // Fewer files: rows go, the column never narrows.
    t5.next = nullptr;
    gui_refresh_windows(-2, 0);
    EXPECT_EQ(kit_cells_rows(in), 3);
    EXPECT_EQ(kit_cells_width(in, 0), wide);
    // Just the input lists are emptied here; TearDown clears the output lists.
    dev_debugs[0]->iof_in_untimed = dev_debugs[0]->iof_in_timed = nullptr;
    gui_refresh_windows(-2, 0);
    EXPECT_EQ(kit_cells_rows(in), 0);
    gui_execute_command("winput off");
    EXPECT_EQ(gui_find_window(win_input, 0, 0), nullptr);
    kit_boxes_clear();
    gui_execute_command("winput off");
    EXPECT_EQ(last_box(), "Window not found");
}

} // namespace

namespace {

// Each Input window shows its own device's files, whichever device the
// prompt addresses when the windows are refreshed.
TEST_F(MainWindow, InputWindowsOfTwoDevicesShowTheirOwnFiles)
{
    // Creating device 1 leaves device 0 selected, so the first "winput" below opens the window of
    // device 0.
    ASSERT_TRUE(dev_create(1, "dogwood-d"));
    iof_file a = {}, b = {};
    a.number = 1;
    snprintf(a.target, sizeof a.target, "x:$1");
    snprintf(a.path, sizeof a.path, "dev0.io");
    b.number = 2;
    snprintf(b.target, sizeof b.target, "y:$2");
    snprintf(b.path, sizeof b.path, "dev1.io");
    dev_debugs[0]->iof_in_untimed = &a;
    dev_debugs[1]->iof_in_untimed = &b;
    gui_execute_command("winput");
    dev_select(1);
    gui_execute_command("winput");
    gui_refresh_windows(-2, 0);
    // A refresh works through windows of both devices but must leave the prompt on the device it
    // addressed before.
    EXPECT_EQ(cur_dev_num, 1);
    kit_item *in0 = gui_find_window(win_input, 0, 0)->main_item, *in1 = gui_find_window(win_input, 1, 0)->main_item;
    EXPECT_EQ(gui_find_window(win_input, 1, 0)->window->title, "Dv01 Input");
    ASSERT_EQ(kit_cells_rows(in0), 1);
    ASSERT_EQ(kit_cells_rows(in1), 1);
    EXPECT_EQ(kit_cells_text(in0, 0, 0), "Input #1 Untimed reads of x:$1 from dev0.io");
    EXPECT_EQ(kit_cells_text(in1, 0, 0), "Input #2 Untimed reads of y:$2 from dev1.io");
    // TearDown clears these lists for device 0 alone, so device 1 must let go of the local record
    // b before it goes out of scope.
    dev_debugs[1]->iof_in_untimed = nullptr;
    dev_select(0);
}

} // namespace

namespace {

// A file that opens but fails part way (the process's memory reads fail
// at address 0) is reported; the window stays open.
TEST_F(MainWindow, AReadErrorInAListFileIsReported)
{
    kit_boxes_clear();
    // The command itself still counts as done and returns 1; the failed read is reported by a box
    // of its own.
    ASSERT_EQ(gui_execute_command("wlist win4 /proc/self/mem"), 1);
    EXPECT_EQ(last_box(), "Error reading file:/proc/self/mem");
    EXPECT_NE(gui_find_window(win_list, -1, 4), nullptr);
    kit_boxes_clear();
    ASSERT_EQ(gui_execute_command("wlist win4 no_such_file.lst"), 1);
    // A file that cannot be opened at all is not reported: window 4 stays and just becomes empty.
    EXPECT_EQ(last_box(), "");
    EXPECT_EQ(kit_text(gui_find_window(win_list, -1, 4)->main_item), "");
}

} // namespace
