// The command dialogs on the headless back end: per dialog a table of item
// settings and the exact line OK runs (accepted by the interpreter in the
// form the same line typed takes), the refusals, the list dialogs, and
// what each dialog fills and presets from the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/gui/command_dialog_fixture.h"

namespace {

// ---- lines per dialog ----

TEST_F(CommandDialogs, WindowWatchAndTypeLines)
{
    // The radix choice becomes the one-letter field between the command and the expression. With
    // no radix set the field is empty but its blanks remain, so "r2" gives "watch  r2" with two
    // blanks; the typed column then holds the single-blank spelling, which must dispatch to the
    // same form.
    run_cases(gui_open_add_watch_dialog, "Add_Watch",
              {
                  {"decimal", {{"Expression", "r0"}, {"Radix", "Decimal"}}, "watch d r0", nullptr},
                  {"fractional", {{"Expression", "x0"}, {"Radix", "Fractional"}}, "watch f x0", nullptr},
                  {"hexadecimal", {{"Expression", "r1+1"}, {"Radix", "Hexadecimal"}}, "watch h r1+1", nullptr},
                  {"unsigned", {{"Expression", "a"}, {"Radix", "Unsigned"}}, "watch u a", nullptr},
                  {"default radix: two blanks", {{"Expression", "r2"}}, "watch  r2", "watch r2"},
              });
    run_cases(gui_open_type_dialog, "Type", {{"C expression", {{"Expression", "{1+2}"}}, "type {1+2}", nullptr}});
    // The row without settings takes whatever group the dialog shows on opening, so it also pins
    // "core" as the first entry offered.
    run_cases(gui_open_register_win_dialog, "Register_Win",
              {{"first group", {}, "wregister core", nullptr}, {"typed", {{"Peripheral", "core"}}, "wregister core", nullptr}});
    run_cases(gui_open_watch_win_dialog, "Watch_Win",
              {{"numbered", {{"Win_Num", "2"}, {"Expression", "r0"}, {"Radix", "Hexadecimal"}}, "wwatch win2 h r0", nullptr}});
}

// An entry of the Memory_Map combo box is pasted unchanged behind "wmemory ", so its text has to
// parse as that command's arguments. The test rebuilds the start of the entry from the device's
// region table and then runs it.
TEST_F(CommandDialogs, MemoryWinEntriesServeAsTheCommandsTail)
{
    kit_window *w = open(gui_open_memory_win_dialog, "Memory_Win");
    kit_item *map = kit_find(w, "Memory_Map");
    // A fatal check, because choice 0 is read next and would not exist in an empty combo box.
    ASSERT_EQ(kit_combo_count(map), cur_dev_type->region_count);
    const mem_region &first = cur_dev_type->regions[0];
    std::string entry = kit_combo_choice(map, 0);
    // A region x from 0 to 0xff would give "x $0; 0..ff, ". The address before the semicolon
    // carries the "$" that the command needs, while the range behind it is plain hexadecimal for
    // the reader.
    char head[64];
    snprintf(head, sizeof head, "%s $%lx; %lx..%lx, ", first.name, (unsigned long)first.start, (unsigned long)first.start,
             (unsigned long)first.end);
    // rfind with position 0 can match at the very start only, which makes this a prefix test; the
    // description after the range is left open.
    EXPECT_EQ(entry.rfind(head, 0), 0u) << entry;
    EXPECT_EQ(kit_text(map), entry) << "the first entry shows";
    ok(w);
    EXPECT_EQ(std::string(cmd_history[0]), "wmemory " + entry);
    EXPECT_NE(kit_find_window(std::string("Dv00 Memory Win1 ") + first.name), nullptr);
    EXPECT_EQ(kit_active_window(), w) << "the dialog raises itself above the new window";
    // The ";" ends the command: the description is a comment.
    EXPECT_EQ(cmd_dispatch(cmd_history[0]), cmd_dispatch((std::string("wmemory ") + first.name + " $0").c_str()));
    // A region typed by hand goes alone.
    apply(w, {"Memory_Map", "y"});
    // The typed "y" replaces the whole entry, so the line has neither an address nor a comment.
    ok(w);
    EXPECT_STREQ(cmd_history[0], "wmemory y");
}

// The groups on offer are the device type's own with one left out. The test first proves that the
// type has such a group, since otherwise a filter that does nothing could not be told from one
// that works.
TEST_F(CommandDialogs, RegisterWinNeverOffersCsim)
{
    kit_window *w = open(gui_open_register_win_dialog, "Register_Win");
    kit_item *groups = kit_find(w, "Peripheral");
    int csim_groups = 0;
    for (int g = 0; g < cur_dev_type->group_count; g++)
        csim_groups += std::string(cur_dev_type->groups[g].name) == "csim";
    // The "group_count - 1" below holds for exactly one csim group, so any other count ends the
    // test here.
    ASSERT_EQ(csim_groups, 1);
    EXPECT_EQ(kit_combo_count(groups), cur_dev_type->group_count - 1);
    for (int i = 0; i < kit_combo_count(groups); i++)
        EXPECT_NE(kit_combo_choice(groups, i), "csim");
}

TEST_F(CommandDialogs, WatchDialogsRefuseAnEmptyExpressionAndOfferFractionalOnDogwood)
{
    // Both dialogs share the radix group and the check for an empty expression, so the same steps
    // run over an opener and resource pair for each.
    for (auto [opener, resource] : std::initializer_list<opener_row>{opener_row{gui_open_add_watch_dialog, "Add_Watch"}, opener_row{gui_open_watch_win_dialog, "Watch_Win"}}) {
        SCOPED_TRACE(resource);
        memset(cmd_history, 0, sizeof cmd_history);
        kit_window *w = open(opener, resource);
        EXPECT_TRUE(kit_item_enabled(kit_find(w, "Radix/Fractional")));
        EXPECT_FALSE(kit_item_enabled(kit_find(w, "Radix/Floating_Point")));
        // The expression was never filled in: OK must set the message and record no line.
        ok(w);
        EXPECT_STREQ(gui_last_error, "Empty expression string");
        EXPECT_STREQ(cmd_history[0], "");
    }
}

// The cases share one device, and run_cases clears the history but not the breakpoints, so the
// numbers depend on the order of the rows. The first takes 1, the second asks for 7, and the
// others get the lowest free numbers 2, 3 and 4. Adding or moving a row shifts the expected lines
// after it.
TEST_F(CommandDialogs, SetBreakLines)
{
    // Empty fields keep their blanks: an execute breakpoint has no access letters, hence two
    // blanks before "p:$100", and an action without command text ends the line in a blank.
    // Settings apply in order, so Type comes before the Reg or Expr item it enables, and Access
    // comes before the Expression type that disables it.
    run_cases(gui_open_set_break_dialog, "Set_Break",
              {
                  {"execute at an address, halt", {{"Mem/Space", "p"}, {"Mem/Start_Addr", "$100"}}, "break #`1  p:$100 h ", "break #1 p:$100 h"},
                  {"read of a range, note",
                   {{"Number", "7"}, {"Mem/Space", "x"}, {"Mem/Start_Addr", "$10"}, {"Mem/End_Addr", "$20"}, {"Access", "Read"}, {"Action", "Note"}},
                   "break #`7 r x:$10..$20 n ", "break #7 r x:$10..$20 n"},
                  {"write of a register, count",
                   {{"Type", "Register"}, {"Reg/Reg_Combo", "r0"}, {"Access", "Write"}, {"Action", "Inc2"}},
                   "break #`2 w r0 i2 ", "break #2 w r0 i2"},
                  {"expression: no access letters whatever Access shows",
                   {{"Access", "Read_Write"}, {"Type", "Expression"}, {"Expr/Expression", "r0==r1"}, {"Action", "Show"}},
                   "break #`3  r0==r1 s ", "break #3 r0==r1 s"},
                  {"command action",
                   {{"Mem/Space", "p"}, {"Mem/Start_Addr", "$5"}, {"Action", "Command"}, {"Cmd/Command_Text", "display r0"}},
                   "break #`4  p:$5 x display r0", "break #4 p:$5 x display r0"},
              });
}

TEST_F(CommandDialogs, ListDialogLines)
{
    // The first two breakpoints take numbers 1 and 2 by themselves. The third is disabled at once,
    // so that the enable dialog has a row to offer whatever the disable dialog does.
    run("break p:$1");
    run("break p:$2");
    run("break #3 p:$3");
    run("break #`3 d");
    // Row 2 must still be enabled here, because this dialog lists enabled breakpoints only.
    run_cases(gui_open_disable_break_dialog, "Disable_Break", {{"one row", {{"Number", "#`2"}}, "break #`2 d", "break #2 d"}});
    run_cases(gui_open_enable_break_dialog, "Enable_Break", {{"one row", {{"Number", "#`3"}}, "break #`3 e", "break #3 e"}});
    run_cases(gui_open_clear_break_dialog, "Clear_Break", {{"one row", {{"Number", "#`1"}}, "break #`1 off", "break #1 off"}});
    // Watch_Off needs a watch to list; this first one becomes row "#`1".
    run("watch r0");
    run_cases(gui_open_watch_off_dialog, "Watch_Off", {{"one row", {{"Number", "#`1"}}, "watch #`1 off", "watch #1 off"}});
}

TEST_F(CommandDialogs, RunControlLines)
{
    // Go offers a run to a breakpoint only while an enabled one exists, so this one has to be set
    // before the last Go row, where it appears as "#`1".
    run("break p:$8");
    // The row without settings comes first on purpose. Reset reopens with the mode of its last OK,
    // so after the M3 row it would no longer show M0.
    run_cases(gui_open_reset_dialog, "Reset",
              {{"first mode", {}, "reset d m0", nullptr}, {"mode 3", {{"Mode", "M3"}}, "reset d m3", nullptr}});
    // The halt letter is the last field of the line. Left off, it leaves a trailing blank, and the
    // typed column checks that this blank does not change the form chosen.
    run_cases(gui_open_until_dialog, "Until",
              {{"address", {{"Address", "p:$4"}}, "until p:$4 ", "until p:$4"},
               {"halting", {{"Address", "p:$6"}, {"Halt", "on"}}, "until p:$6 h", nullptr}});
    // The backquote marks the count as decimal, so the default radix cannot change its meaning.
    // The increment follows as "in", "li" or "cy", then the optional halt letter.
    run_cases(gui_open_next_dialog, "Next",
              {{"instructions", {{"Count", "3"}}, "next `3 in ", "next 3 in"},
               {"lines, halting", {{"Count", "2"}, {"Increment", "Lines"}, {"Halt", "on"}}, "next `2 li h", "next 2 li h"}});
    run_cases(gui_open_trace_dialog, "Trace",
              {{"cycles", {{"Count", "4"}, {"Increment", "Cycles"}}, "trace `4 cy ", "trace 4 cy"}});
    run_cases(gui_open_step_dialog, "Step",
              {{"instructions, halting", {{"Count", "1"}, {"Halt", "on"}}, "step `1 in h", "step 1 in h"}});
    // With neither address nor reset the start field is empty and "go " remains. The last row
    // turns Go_Break on before it sets To/Count, which is disabled until then, and leaves
    // To/Break_Num at its first entry, breakpoint 1.
    run_cases(gui_open_go_dialog, "Go",
              {{"from the pc", {}, "go ", "go"},
               {"from a location", {{"From/Address", "p:$2"}}, "go p:$2", nullptr},
               {"after a reset", {{"From/Go_From", "Reset"}}, "go r", nullptr},
               {"to the third occurrence of a breakpoint",
                {{"From/Go_From", "Reset"}, {"Go_Break", "on"}, {"To/Count", "3"}},
                "go r #`1 :`3", "go r #1 :3"}});
    run_cases(gui_open_down_dialog, "Down", {{"frames", {{"Count", "2"}}, "down `2", "down 2"}});
    run_cases(gui_open_up_dialog, "Up", {{"frames", {{"Count", "1"}}, "up `1", "up 1"}});
    // The count is typed first and Forever switched on after it, which shows that a value already
    // in the field is dropped from the line.
    run_cases(gui_open_wait_dialog, "Wait", {{"forever ignores the count", {{"Count", "5"}, {"Forever", "on"}}, "wait", nullptr}});
    // The line above gave the wait no count to run out, so it is ended by hand before the next
    // test.
    gui_wait_end();
}

TEST_F(CommandDialogs, DeviceAndRadixLines)
{
    // These rows build on one another: the first creates Dv1, which the next two switch off and on
    // again.
    run_cases(gui_open_device_dialog, "Device",
              {{"create of a type", {{"Device/Devices", "Dv1"}, {"Dev_Type/Device_Type", "dogwood-d"}}, "device Dv1 dogwood-d", nullptr},
               {"off", {{"Device/Devices", "Dv1"}, {"Option", "Off"}}, "device Dv1 off", nullptr},
               {"on", {{"Device/Devices", "Dv1"}, {"Option", "On"}}, "device Dv1 on", nullptr}});
    // "#1" goes to the combo box as a choice position, counted from 0, so it picks Dv1 and not the
    // first slot.
    run_cases(gui_open_set_device_dialog, "Set_Device", {{"another device", {{"Dev_List", "#1"}}, "device Dv1", nullptr}});
    // The case above made Dv1 current; going back makes the radix lines below act on dv0.
    run("device dv0");
    // The dialog can produce a memory line and register lines. With the addresses left empty the
    // memory line is dropped, which is why the last two rows yield a register line alone.
    run_cases(gui_open_set_radix_dialog, "Set_Radix",
              {{"memory range", {{"Radix", "Decimal"}, {"Memory/Memory_Map", "x"}, {"Memory/Start_Addr", "$0"}, {"Memory/End_Addr", "$10"}},
                "radix d x:$0..$10", nullptr},
               {"register", {{"Radix", "Unsigned"}, {"Regs/Registers", "r1"}}, "radix u r1", nullptr},
               {"fractional", {{"Radix", "Fractional"}, {"Regs/Registers", "x0"}}, "radix f x0", nullptr}});
    run_cases(gui_open_set_def_radix_dialog, "Set_Def_Radix",
              {{"binary", {{"Radix", "Binary"}}, "radix b", nullptr}, {"decimal", {{"Radix", "Decimal"}}, "radix d", nullptr}});
}

TEST_F(CommandDialogs, ChangeLines)
{
    // An empty end address gives a single location, "x:$1"; a filled one is joined on with "..",
    // as in "x:$1..$4".
    run_cases(gui_open_copy_mem_dialog, "Copy_Mem",
              {{"one word", {{"From/From_Memory_Space", "x"}, {"From/From_Start_Address", "$1"}, {"To/To_Memory_Space", "y"}, {"To/To_Start_Address", "$2"}},
                "copy x:$1 y:$2", nullptr},
               {"a block",
                {{"From/From_Memory_Space", "x"}, {"From/From_Start_Address", "$1"}, {"From/From_End_Address", "$4"}, {"To/To_Memory_Space", "x"}, {"To/To_Start_Address", "$20"}},
                "copy x:$1..$4 x:$20", nullptr}});
    run_cases(gui_open_change_mem_dialog, "Change_Mem",
              {{"one word", {{"Memory_Space", "x"}, {"Start_Address", "$3"}, {"Value", "$12"}}, "change x:$3 $12", nullptr},
               {"a range", {{"Memory_Space", "y"}, {"Start_Address", "$3"}, {"End_Address", "$5"}, {"Value", "7"}}, "change y:$3..$5 7", nullptr}});
    run_cases(gui_open_change_reg_dialog, "Change_Reg",
              {{"one register", {{"Regs/Registers", "r3"}, {"Value_Text", "$42"}}, "change r3 $42", nullptr}});
    // The history proves only that the line was accepted; reading the register back proves that it
    // took effect.
    EXPECT_EQ(reg("r3"), 0x42u);
}

// ---- the framework ----

TEST_F(CommandDialogs, ChoosingAnOpenDialogAgainChangesNothing)
{
    kit_window *w = open(gui_open_until_dialog, "Until");
    apply(w, {"Address", "p:$10"});
    size_t windows = kit_windows().size();
    // The opener is called directly, because the fixture's open() would close the dialog first and
    // the typed address would be lost with it.
    gui_open_until_dialog();
    EXPECT_EQ(kit_windows().size(), windows);
    EXPECT_EQ(kit_find_window("Until"), w);
    EXPECT_EQ(kit_text(kit_find(w, "Address")), "p:$10");
}

TEST_F(CommandDialogs, ARefusedLineShowsTheCheckersMessageAndKeepsTheValues)
{
    // 150 lies outside the 1 to 99 that the interpreter accepts, while the other fields are valid,
    // so the number alone causes the refusal.
    kit_window *w = open(gui_open_set_break_dialog, "Set_Break");
    apply(w, {"Number", "150"});
    apply(w, {"Mem/Space", "p"});
    apply(w, {"Mem/Start_Addr", "$10"});
    // The line is checked before it runs, so a refusal leaves the history, the breakpoint list,
    // the window and the typed fields as they were.
    ok(w);
    EXPECT_STREQ(gui_last_error, "Range of Break Number is 1-99");
    EXPECT_STREQ(cmd_history[0], "") << "nothing ran or was recorded";
    EXPECT_TRUE(breakpoints().empty());
    EXPECT_EQ(kit_find_window("Set_Break"), w);
    EXPECT_EQ(kit_text(kit_find(w, "Number")), "150");
    EXPECT_EQ(kit_text(kit_find(w, "Mem/Start_Addr")), "$10");

    // The message is the one the same line typed gets.
    gui_last_error[0] = 0;
    w = open(gui_open_until_dialog, "Until");
    apply(w, {"Address", "no_such_label"});
    ok(w);
    // Dispatching the same text again refills cmd_error_msg for the comparison below. The trailing
    // blank is the empty halt field, which keeps the text identical to the dialog's line.
    ASSERT_EQ(cmd_dispatch("until no_such_label "), nullptr);
    EXPECT_STREQ(gui_last_error, cmd_error_msg);
    EXPECT_STREQ(cmd_history[0], "");
}

TEST_F(CommandDialogs, ALineOverTheCommandLengthIsRefusedWhole)
{
    kit_window *w = open(gui_open_add_watch_dialog, "Add_Watch");
    // The text starts at 2 characters and grows by 3 a turn, so it stops at exactly 260, already
    // over the limit before the command word is added.
    std::string expr = "r0";
    while (expr.size() < 260)
        expr += "+r0";
    apply(w, {"Expression", expr.c_str()});
    ok(w);
    EXPECT_STREQ(gui_last_error, "Command line too long (255 characters at most)");
    EXPECT_STREQ(cmd_history[0], "");
    // The field keeps its full text, so the user can shorten it instead of typing it again.
    EXPECT_EQ(kit_text(kit_find(w, "Expression")), expr);
    // One character less than the limit runs.
    apply(w, {"Expression", expr.substr(0, 248).c_str()});
    gui_last_error[0] = 0;
    ok(w);
    // "watch  " is 7 characters and 248 more make 255, the most the message allows. Since 248 is 2
    // + 82 * 3, the cut falls behind a complete "+r0" and the expression stays valid.
    EXPECT_EQ(std::string(cmd_history[0]), "watch  " + expr.substr(0, 248));
}

// A kind of the framework's own over the Change_Reg layout: rows given by
// the test, lines that the checker refuses for the row "bad!".
int list_inits;
// The count lets the test tell a rebuilt list from one left alone, as the rows put in are the same
// each time.
void probe_init(gui_dialog_rec *d)
{
    list_inits++;
    gui_dialog_fill_list(d, "Regs/Registers", {"r0", "bad!", "r1", "r2"});
}
// Builds the line for one selected row. For "r0" it gives "change r0 $9", and for "bad!" a line
// that the interpreter cannot parse.
std::string probe_line(gui_dialog_rec *, const std::string &row) { return "change " + row + " $9"; }
// Hands the rows to the framework with probe_line as the callback. The test below sees 1 when the
// selected rows' lines ran, and 0 when nothing was selected or a line was refused.
int probe_ok(gui_dialog_rec *d) { return gui_dialog_run_rows(d, "Regs/Registers", probe_line); }
constexpr gui_dialog_kind probe_kind = {.resource = "Change_Reg", .init = probe_init, .ok = probe_ok, .flags = 0, .list = "Regs/Registers"};

TEST_F(CommandDialogs, ListRowsStopAtTheFirstRefusedLineAndRebuildAfterSuccess)
{
    // The record lives on this test's stack while the dialog is open, so the dialog must be closed
    // before the function returns.
    gui_dialog_rec probe = {.kind = &probe_kind};
    // The counter is a global and would carry over from an earlier run of this test in the same
    // process.
    list_inits = 0;
    gui_dialog_open(&probe);
    ASSERT_TRUE(gui_dialog_is_open(&probe));
    EXPECT_EQ(list_inits, 1);
    kit_item *list = gui_dialog_item(&probe, "Regs/Registers");
    // No row selected: nothing runs, nothing is said.
    EXPECT_EQ(gui_dialog_ok(&probe), 0);
    EXPECT_STREQ(gui_last_error, "");
    EXPECT_STREQ(cmd_history[0], "");
    // r0 runs, "bad!" is refused, r1 is not tried; the list stays.
    for (int row : {0, 1, 2})
        kit_drive_list(list, row, true);
    EXPECT_EQ(gui_dialog_ok(&probe), 0);
    // This repeats the refused line to put its message back into cmd_error_msg, and confirms that
    // the interpreter really rejects the row.
    ASSERT_EQ(cmd_dispatch("change bad! $9"), nullptr);
    EXPECT_STREQ(gui_last_error, cmd_error_msg);
    EXPECT_EQ(lines_run(), std::vector<std::string>{"change r0 $9"});
    EXPECT_EQ(reg("r0"), 9u);
    // r1 was selected too, behind the bad row; its zero shows that the run stopped there instead
    // of skipping on.
    EXPECT_EQ(reg("r1"), 0u);
    EXPECT_EQ(list_inits, 1);
    // The three rows stay selected after the refusal, so the user can drop the bad one and press
    // OK again.
    EXPECT_EQ(kit_list_selected(list).size(), 3u);
    // Lines that all run rebuild the list.
    kit_drive_list(list, 1, false);
    // With "bad!" deselected, r0 runs a second time and r1 for the first. Both succeed, so the
    // list is filled afresh and loses its selection.
    EXPECT_EQ(gui_dialog_ok(&probe), 1);
    EXPECT_EQ(reg("r1"), 9u);
    EXPECT_EQ(list_inits, 2);
    EXPECT_TRUE(kit_list_selected(list).empty());
    gui_dialog_close(&probe);
    EXPECT_FALSE(gui_dialog_is_open(&probe));
}

// Carries the answer of gui_dialog_close out of closing_ok, whose own return value goes to the
// framework.
int close_answer;
// Stands in for a command that tries to close the dialog it was started from. It sets the busy
// mark by hand and tries both ways of closing, the call and the window's own close; the test then
// checks that the dialog survived.
int closing_ok(gui_dialog_rec *d)
{
    // A close that arrives while the dialog's line runs.
    d->busy = 1;
    close_answer = gui_dialog_close(d);
    kit_drive_close(d->window);
    // The mark has to be cleared again, or the ordinary close later in the test would be refused
    // as well.
    d->busy = 0;
    return 0;
}
constexpr gui_dialog_kind closing_kind = {.resource = "Type", .init = nullptr, .ok = closing_ok, .flags = 0, .list = nullptr};

TEST_F(CommandDialogs, CloseIsRefusedWhileBusyAndRememberedValuesSurviveClosing)
{
    gui_dialog_rec closing = {.kind = &closing_kind};
    gui_dialog_open(&closing);
    gui_dialog_ok(&closing);
    // The answer 1 means that the close was refused; the later close, with the mark cleared,
    // answers 0.
    EXPECT_EQ(close_answer, 1);
    EXPECT_TRUE(gui_dialog_is_open(&closing));
    EXPECT_EQ(gui_dialog_close(&closing), 0);
    EXPECT_FALSE(gui_dialog_is_open(&closing));
    EXPECT_EQ(kit_find_window("Type"), nullptr);

    // Reset reopens with the mode of its last OK.
    kit_window *w = open(gui_open_reset_dialog, "Reset");
    apply(w, {"Mode", "M5"});
    ok(w);
    EXPECT_STREQ(cmd_history[0], "reset d m5");
    apply(w, {"Mode", "M2"});   // chosen but never confirmed
    // open() closes the dialog before reopening it, so M2 is discarded and the mode confirmed
    // last, M5, comes back.
    w = open(gui_open_reset_dialog, "Reset");
    EXPECT_EQ(kit_group_position(kit_find(w, "Mode")), 5);
}

// ---- what the dialogs fill and preset ----

TEST_F(CommandDialogs, SetBreakOffersTheNextFreeNumberAndTheKindsItems)
{
    // Number 3 is left out, which tells the lowest free number, 3, from one past the highest, 5.
    run("break #1 p:$1");
    run("break #2 p:$2");
    run("break #4 p:$4");
    kit_window *w = open(gui_open_set_break_dialog, "Set_Break");
    EXPECT_EQ(kit_int(kit_find(w, "Number")), 3);
    // Opens on a memory breakpoint: Reg, Expr and Cmd off; no DMA on dogwood.
    EXPECT_EQ(kit_group_position(kit_find(w, "Type")), 0);
    for (auto [path, on] : std::vector<std::pair<const char *, bool>>{
             {"Mem", true}, {"Reg", false}, {"Expr", false}, {"Cmd", false}, {"Access/Execute", true},
             {"Access/DMA_Read", false}, {"Access/DMA_Write", false}, {"Access/DMA_Read_Write", false}})
        EXPECT_EQ(kit_item_enabled(kit_find(w, path)), on) << path;
    EXPECT_EQ(kit_combo_count(kit_find(w, "Mem/Space")), cur_dev_type->region_count);
    EXPECT_EQ(kit_text(kit_find(w, "Mem/Space")), cur_dev_type->regions[0].name);

    apply(w, {"Mem/Space", "p"});
    apply(w, {"Mem/Start_Addr", "$30"});
    ok(w);
    EXPECT_STREQ(cmd_history[0], "break #`3  p:$30 h ");
    // The new breakpoint sits in number order between 2 and 4 rather than at the end; positive
    // values mean enabled.
    EXPECT_EQ(breakpoints(), (std::vector<int>{1, 2, 3, 4}));
    // A successful OK refreshes the preset: with 1 to 4 taken, the next free number is 5.
    EXPECT_EQ(kit_int(kit_find(w, "Number")), 5);

    // The kind handlers.
    apply(w, {"Type", "Register"});
    // A register can be read or written but not executed, so the Access group stays enabled and
    // loses its Execute member.
    for (auto [path, on] : std::vector<std::pair<const char *, bool>>{
             {"Mem", false}, {"Reg", true}, {"Expr", false}, {"Access", true}, {"Access/Execute", false}})
        EXPECT_EQ(kit_item_enabled(kit_find(w, path)), on) << "register: " << path;
    apply(w, {"Type", "Expression"});
    for (auto [path, on] : std::vector<std::pair<const char *, bool>>{{"Mem", false}, {"Reg", false}, {"Expr", true}, {"Access", false}})
        EXPECT_EQ(kit_item_enabled(kit_find(w, path)), on) << "expression: " << path;
    apply(w, {"Type", "Memory"});
    // Going back to Memory enables Execute again, but the DMA members stay off, since they depend
    // on the device and not just on the type chosen.
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "Access/Execute")));
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "Access/DMA_Read")));
    // The command action opens the command text; any other closes it.
    apply(w, {"Action", "Command"});
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "Cmd/Command_Text")));
    apply(w, {"Action", "Inc3"});
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "Cmd/Command_Text")));

    // A number in use modifies that breakpoint.
    apply(w, {"Number", "2"});
    apply(w, {"Mem/Start_Addr", "$40"});
    apply(w, {"Action", "Note"});
    ok(w);
    EXPECT_STREQ(cmd_history[0], "break #`2  p:$40 n ");
    EXPECT_EQ(breakpoints(), (std::vector<int>{1, 2, 3, 4}));
    // Breakpoint 2 is the second node of the list, and its expression has changed from "p:$2" to
    // "p:$40", so the entry was modified in place.
    EXPECT_STREQ(dev_debugs[0]->brk_list->next->expr, "p:$40");
}

// Each dialog lists the breakpoints it can act on: the enabled ones to disable, the disabled ones
// to enable, and both kinds to clear. The lists are filled on opening and after a successful OK,
// not while breakpoints change elsewhere.
TEST_F(CommandDialogs, BreakListsFollowTheBreakpointsState)
{
    // Without breakpoints the lists are empty and OK runs nothing.
    for (auto [opener, resource] : std::initializer_list<opener_row>{opener_row{gui_open_disable_break_dialog, "Disable_Break"},
                                    opener_row{gui_open_enable_break_dialog, "Enable_Break"},
                                    opener_row{gui_open_clear_break_dialog, "Clear_Break"}}) {
        kit_window *w = open(opener, resource);
        EXPECT_TRUE(kit_list_rows(kit_find(w, "Number")).empty()) << resource;
        ok(w);
        EXPECT_STREQ(cmd_history[0], "") << resource;
    }
    run("break p:$1");
    run("break p:$2");
    run("break p:$3");
    kit_window *w = open(gui_open_disable_break_dialog, "Disable_Break");
    EXPECT_EQ(kit_list_rows(kit_find(w, "Number")), (std::vector<std::string>{"#`1", "#`2", "#`3"}));
    apply(w, {"Number", "#`1|#`3"});
    ok(w);
    // One line runs for each selected row, in row order. The history was not cleared, so the three
    // set-up lines come first.
    EXPECT_EQ(lines_run(), (std::vector<std::string>{"break p:$1", "break p:$2", "break p:$3", "break #`1 d", "break #`3 d"}));
    // A negative number stands for a disabled breakpoint, so 1 and 3 are now off and 2 is still
    // on.
    EXPECT_EQ(breakpoints(), (std::vector<int>{-1, 2, -3}));
    EXPECT_EQ(kit_list_rows(kit_find(w, "Number")), std::vector<std::string>{"#`2"});
    w = open(gui_open_enable_break_dialog, "Enable_Break");
    EXPECT_EQ(kit_list_rows(kit_find(w, "Number")), (std::vector<std::string>{"#`1", "#`3"}));
    // A breakpoint set meanwhile shows at the next successful OK.
    w = open(gui_open_clear_break_dialog, "Clear_Break");
    run("break p:$4");
    // The open list still has its three old rows although breakpoint 4 exists by now.
    EXPECT_EQ(kit_list_rows(kit_find(w, "Number")).size(), 3u);
    apply(w, {"Number", "#`2"});
    ok(w);
    EXPECT_EQ(kit_list_rows(kit_find(w, "Number")), (std::vector<std::string>{"#`1", "#`3", "#`4"}));

    // Watch_Off with every row selected removes every watch.
    run("watch r0");
    run("watch r1");
    run("watch x0");
    w = open(gui_open_watch_off_dialog, "Watch_Off");
    apply(w, {"Number", "#`1|#`2|#`3"});
    ok(w);
    // The three lines use the numbers shown when the list was filled. If removing a watch
    // renumbered the rest, "#`3" would find nothing and one watch would be left over.
    EXPECT_EQ(dev_debugs[0]->watches.next, nullptr);
    EXPECT_TRUE(kit_list_rows(kit_find(w, "Number")).empty());
}

TEST_F(CommandDialogs, RunDialogsPresetFromTheDevice)
{
    // Next starts on instructions, or on lines with a source view or window.
    kit_window *w = open(gui_open_next_dialog, "Next");
    EXPECT_TRUE(kit_toggle_on(kit_find(w, "Increment/Instructions")));
    // The field is set directly, without opening a Source window. The preset is worked out when a
    // dialog opens, so another dialog is opened to see it.
    dev_debugs[0]->source_window_open = 1;
    w = open(gui_open_step_dialog, "Step");
    EXPECT_TRUE(kit_toggle_on(kit_find(w, "Increment/Lines")));
    EXPECT_FALSE(kit_toggle_on(kit_find(w, "Increment/Cycles")));
    // The window flag is cleared before the view mode is set, so that Lines in the Trace dialog
    // can come from the view mode alone.
    dev_debugs[0]->source_window_open = 0;
    dev_debugs[0]->view_mode = 2;
    w = open(gui_open_trace_dialog, "Trace");
    EXPECT_TRUE(kit_toggle_on(kit_find(w, "Increment/Lines")));
    dev_debugs[0]->view_mode = 0;

    // Wait: Forever takes the count away and gives it back.
    w = open(gui_open_wait_dialog, "Wait");
    apply(w, {"Forever", "on"});
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "Count")));
    apply(w, {"Forever", "off"});
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "Count")));

    // Go: without enabled breakpoints no run to one.
    run("break p:$7");
    run("break #`1 d");
    w = open(gui_open_go_dialog, "Go");
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "Go_Break")));
    EXPECT_EQ(kit_combo_count(kit_find(w, "To/Break_Num")), 0);
    // With some: their numbers, and the toggle opens the To group.
    run("break #`1 e");
    run("break p:$9");
    run("break #`2 d");
    run("break p:$b");
    w = open(gui_open_go_dialog, "Go");
    kit_item *numbers = kit_find(w, "To/Break_Num");
    // Breakpoint 2 was disabled above, so the choices are 1 and 3, and a choice's position no
    // longer matches its number.
    ASSERT_EQ(kit_combo_count(numbers), 2);
    EXPECT_EQ(kit_combo_choice(numbers, 0), "#`1");
    EXPECT_EQ(kit_combo_choice(numbers, 1), "#`3");
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "To/Count")));
    apply(w, {"Go_Break", "on"});
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "To/Count")));
    // A reset start takes the address away.
    apply(w, {"From/Go_From", "Reset"});
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "From/Address")));
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "From/Address_Lab")));
    apply(w, {"From/Go_From", "Location"});
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "From/Address")));
    apply(w, {"From/Go_From", "Reset"});
    // "#1" is the choice at position 1, counted from 0, which is breakpoint 3 and not breakpoint
    // 1; the line below shows "#`3".
    apply(w, {"To/Break_Num", "#1"});
    apply(w, {"To/Count", "3"});
    ok(w);
    EXPECT_STREQ(cmd_history[0], "go r #`3 :`3");
}

TEST_F(CommandDialogs, CountsAreDecimalWhateverTheDefaultRadix)
{
    // Under a hexadecimal default a bare 10 would mean 16, so a lost decimal mark shows in both
    // results below.
    run("radix h");
    uint32_t pc = reg("pc");
    kit_window *w = open(gui_open_next_dialog, "Next");
    apply(w, {"Count", "10"});
    ok(w);
    EXPECT_STREQ(cmd_history[0], "next `10 in ");
    // Ten instructions move the pc by ten words here; a count read as hexadecimal would move it by
    // sixteen.
    EXPECT_EQ(reg("pc"), pc + 10);
    // The occurrence count of go: the tenth pass of a loop's breakpoint.
    run("asm p:$0 move #$1,x0");
    // With the move at p:$0 this jump forms an endless loop of two instructions, which passes p:$1
    // once a turn.
    run("asm p:$1 jmp $0");
    run("change pc $0");
    // Two breakpoints share p:$1: the first counts its passes in cnt1 without halting, and the
    // second is the one the go line runs to.
    run("break p:$1 i1");
    run("break p:$1");
    w = open(gui_open_go_dialog, "Go");
    apply(w, {"Go_Break", "on"});
    apply(w, {"To/Break_Num", "#1"});
    apply(w, {"To/Count", "10"});
    ok(w);
    EXPECT_STREQ(cmd_history[0], "go  #`2 :`10");
    // The run ends at the tenth pass, so the counter reads 10; with the count taken as hexadecimal
    // it would read 16.
    EXPECT_EQ(reg("cnt1"), 10u);
}

TEST_F(CommandDialogs, DeviceDialogsListEverySlotAndTheTypes)
{
    kit_window *w = open(gui_open_device_dialog, "Device");
    const auto &rows = kit_list_rows(kit_find(w, "Device/Devices"));
    // A fatal check, since rows[31] below would otherwise read past the end of a shorter list.
    ASSERT_EQ(rows.size(), size_t(dev_max));
    EXPECT_EQ(rows[0], "Dv0");
    EXPECT_EQ(rows[31], "Dv31");
    kit_item *types = kit_find(w, "Dev_Type/Device_Type");
    EXPECT_EQ(kit_combo_count(types), dev_types_listed());
    EXPECT_EQ(kit_text(types), "dogwood-a");
    // Removing a device needs no type, so the type list is disabled for that option.
    apply(w, {"Option", "Remove"});
    EXPECT_FALSE(kit_item_enabled(types));
    apply(w, {"Option", "Type"});
    EXPECT_TRUE(kit_item_enabled(types));

    // Two removals run one line a slot, in slot order.
    run("device dv1 dogwood-d");
    run("device dv2 dogwood-d");
    // dv0 is made current again, so that neither device about to be removed is the one in use.
    run("device dv0");
    memset(cmd_history, 0, sizeof cmd_history);
    apply(w, {"Option", "Remove"});
    apply(w, {"Device/Devices", "Dv1|Dv2"});
    ok(w);
    EXPECT_EQ(lines_run(), (std::vector<std::string>{"device Dv1 x", "device Dv2 x"}));
    EXPECT_EQ(dev_states[1], nullptr);
    EXPECT_EQ(dev_states[2], nullptr);

    // Set_Device shows the prompt's device.
    run("device dv3 dogwood-d");
    run("device dv3");
    w = open(gui_open_set_device_dialog, "Set_Device");
    EXPECT_EQ(kit_text(kit_find(w, "Dev_List")), "Dv3");
    run("device dv0");
}

TEST_F(CommandDialogs, RadixDialogs)
{
    // Both addresses empty: only register lines; nothing selected: nothing.
    kit_window *w = open(gui_open_set_radix_dialog, "Set_Radix");
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "Radix/Fractional")));
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "Radix/Floating_Point")));
    // A memory space is chosen from the start, but without an address it makes no line, and no
    // register is selected either. OK then does nothing and reports no error.
    ok(w);
    EXPECT_STREQ(cmd_history[0], "");
    EXPECT_STREQ(gui_last_error, "");
    apply(w, {"Regs/Registers", "r0|r1"});
    ok(w);
    EXPECT_EQ(lines_run(), (std::vector<std::string>{"radix h r0", "radix h r1"}));
    // An end without a start: the command decides on "x:..$5".
    memset(cmd_history, 0, sizeof cmd_history);
    w = open(gui_open_set_radix_dialog, "Set_Radix");
    apply(w, {"Memory/Memory_Map", "x"});
    apply(w, {"Memory/End_Addr", "$5"});
    ok(w);
    const char *line = "radix h x:..$5";
    // Either outcome is accepted, as long as the dialog agrees with the interpreter: an accepted
    // line must be in the history, and a refused one must show the message that this very call has
    // just set.
    if (cmd_dispatch(line))
        EXPECT_STREQ(cmd_history[0], line);
    else
        EXPECT_STREQ(gui_last_error, cmd_error_msg);

    // The default radix dialog opens on the device's; fractional has no
    // member and shows Decimal.
    for (auto [code, member] : {std::pair{0, "Binary"}, std::pair{1, "Decimal"}, std::pair{2, "Decimal"}, std::pair{3, "Hexadecimal"}, std::pair{4, "Unsigned"}}) {
        // The code is written straight into the device's state, because the dialog reads it on
        // opening and offers no choice that would set fractional.
        dev_debugs[0]->default_radix = code;
        w = open(gui_open_set_def_radix_dialog, "Set_Def_Radix");
        EXPECT_TRUE(kit_toggle_on(kit_find(w, (std::string("Radix/") + member).c_str()))) << code;
    }
}

TEST_F(CommandDialogs, ChangeDialogsFillFromTheDeviceAndNeedAValue)
{
    kit_window *w = open(gui_open_change_reg_dialog, "Change_Reg");
    const auto &rows = kit_list_rows(kit_find(w, "Regs/Registers"));
    EXPECT_EQ(rows, gui_dialog_register_rows());
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.begin() + 4));
    // An empty value: no line, no message.
    apply(w, {"Regs/Registers", "r0|r1|r2"});
    // Three registers are selected but have no value. Since nothing runs, the list is not rebuilt
    // and the selection is still there for the next OK.
    ok(w);
    EXPECT_STREQ(cmd_history[0], "");
    EXPECT_STREQ(gui_last_error, "");
    apply(w, {"Value_Text", "0"});
    // Gives r1 a value other than zero, so that the zero read back later must come from the
    // dialog's line.
    run("change r1 $5");
    memset(cmd_history, 0, sizeof cmd_history);
    ok(w);
    EXPECT_EQ(lines_run(), (std::vector<std::string>{"change r0 0", "change r1 0", "change r2 0"}));
    EXPECT_EQ(reg("r1"), 0u);

    w = open(gui_open_change_mem_dialog, "Change_Mem");
    EXPECT_EQ(kit_combo_count(kit_find(w, "Memory_Space")), cur_dev_type->region_count);
    // The address alone is not enough: with no value, OK runs nothing and says nothing, as for
    // registers.
    apply(w, {"Start_Address", "$1"});
    memset(cmd_history, 0, sizeof cmd_history);
    ok(w);
    EXPECT_STREQ(cmd_history[0], "");
    EXPECT_STREQ(gui_last_error, "");

    w = open(gui_open_copy_mem_dialog, "Copy_Mem");
    EXPECT_EQ(kit_text(kit_find(w, "From/From_Memory_Space")), cur_dev_type->regions[0].name);
    EXPECT_EQ(kit_text(kit_find(w, "To/To_Memory_Space")), cur_dev_type->regions[0].name);
}

TEST_F(CommandDialogs, LayoutsKeepTheirContract)
{
    // Each problem is reported as a failure of its own and the loop goes on, so one run shows
    // every layout item that is missing or wrong.
    for (const std::string &problem : kit_contract_check(gui_dialog_contract_items(), gui_dialog_contract_members()))
        ADD_FAILURE() << problem;
    for (const kit_resource *res : kit_all_resources())
        for (const std::string &problem : kit_check_resource(*res))
            ADD_FAILURE() << res->name << ": " << problem;
}

} // namespace

namespace {

// The hazel family (core id 710): floating point in place of fractional,
// and the DMA accesses of Set_Break.
TEST_F(CommandDialogs, TheHazelFamilyOffersFloatingPointAndDmaAccesses)
{
    // This is a copy of the real type with only the core id changed, so the regions, groups and
    // registers the dialogs read are still those of the device.
    dev_type hazel = *dev_type_of_state(dev_states[0]);
    hazel.core_id = gui_core_hazel;
    // The device now points at a local variable, so the override must be taken back before this
    // function returns.
    dev_states[0]->type_override = &hazel;
    dev_select(0);
    for (auto [opener, resource] : std::initializer_list<opener_row>{opener_row{gui_open_watch_win_dialog, "Watch_Win"},
                                                                     opener_row{gui_open_add_watch_dialog, "Add_Watch"},
                                                                     opener_row{gui_open_set_radix_dialog, "Set_Radix"},
                                                                     opener_row{gui_open_evaluate_dialog, "Evaluate"}}) {
        kit_window *w = open(opener, resource);
        EXPECT_FALSE(kit_item_enabled(kit_find(w, "Radix/Fractional"))) << resource;
        EXPECT_TRUE(kit_item_enabled(kit_find(w, "Radix/Floating_Point"))) << resource;
    }
    kit_window *w = open(gui_open_set_break_dialog, "Set_Break");
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "Access/DMA_Read_Write")));
    apply(w, {"Type", "Register"});
    // DMA accesses apply to memory alone: the Register type disables them even on this family, and
    // going back to Memory brings them back.
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "Access/DMA_Read_Write")));
    apply(w, {"Type", "Memory"});
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "Access/DMA_Read")));
    apply(w, {"Access", "DMA_Write"});
    apply(w, {"Mem/Space", "x"});
    apply(w, {"Mem/Start_Addr", "$40"});
    ok(w);
    // The DMA write shows as the letters "dw" in the access field, where an execute breakpoint
    // leaves a blank.
    EXPECT_STREQ(cmd_history[0], "break #`1 dw x:$40 h ");
    // The dialogs were set up for the changed type, so they are closed before the device gets its
    // own type back and no later test finds them open.
    for (const char *resource : {"Watch_Win", "Add_Watch", "Set_Radix", "Evaluate", "Set_Break"})
        if (kit_window *open_window = kit_find_window(resource))
            kit_drive_close(open_window);
    // Drops the pointer to the local type while that variable still exists, then selects dv0
    // again, as was done after setting the override.
    dev_states[0]->type_override = nullptr;
    dev_select(0);
}

} // namespace
