// tbdebug's own dialogs on the headless back end against relaysim: the
// exact lines the breakpoint, run, device and I/O file dialogs build (the
// interpreter accepting each), what they fill and enable, the device
// selector of the run dialogs, and the refusals.
#include <algorithm>
#include <string>
#include <vector>

#include "gui/gui_dialogs.h"
#include "gui/gui_modal.h"
#include "gui/gui_services.h"
#include "kernel/cmd_arg_names.h"
#include "kernel/cmd_table.h"
#include "platform/kit/kit_contract.h"
#include "hwtarget/hw_brk.h"
#include "tests/gui_hw/hw_dialog_fixture.h"

namespace {

// Drives each dialog through its kit items and compares the command history, the reported messages
// and the served lines with literal expectations. A test opens a dialog, applies settings in
// order, then confirms either with ok(), which clicks the button, or with confirm(), which calls
// the handler directly and yields its answer. forget() empties the three records, so it comes
// before the confirm whose output is compared whole. Tables of line_case rows go through
// run_cases; the other tests work on the fixture directly. Devices, breakpoints and I/O files made
// by one step stay for the later steps of the same test, so the order of steps matters.
struct line_case {
    const char *name;
    std::vector<setting> settings;
    const char *line;   // what OK runs, byte for byte
};

// Keeps the combo's own order, so a comparison with the result checks the order of the choices as
// well as their texts.
std::vector<std::string> combo_choices(kit_item *combo)
{
    std::vector<std::string> out;
    for (int i = 0; i < kit_combo_count(combo); i++)
        out.push_back(kit_combo_choice(combo, i));
    return out;
}

class HwDialogLines : public HwDialogs {
  protected:
    // Each case on a freshly opened dialog: the line run, as it stands,
    // and the dialog still open.  Breakpoints made are cleared between
    // cases so every case is number 1.
    void run_cases(void (*opener)(), const char *resource, const std::vector<line_case> &cases)
    {
        for (const line_case &c : cases) {
            SCOPED_TRACE(c.name);
            // Cleared before the dialog opens, so a line or message caused by opening it or by a
            // setting would also show in the comparisons below.
            forget();
            kit_window *w = open(opener, resource);
            ASSERT_NE(w, nullptr);
            // List order counts: one case picks And, fills the second condition and then returns
            // to Only, to show that the text left there stays out of the line.
            for (const setting &s : c.settings)
                apply(w, s);
            ok(w);
            // The whole history is compared, so a second line run by the same OK would fail the
            // case as surely as a wrong one.
            EXPECT_EQ(lines_run(), std::vector<std::string>{c.line}) << gui_last_error;
            EXPECT_EQ(messages(), std::vector<std::string>{});
            EXPECT_NE(kit_find_window(resource), nullptr) << "the dialog stays open";
            // Runs after the comparisons, so its own line cannot disturb them, and the next
            // round's forget() drops it. A case that left no breakpoint skips it, because run()
            // fails the test on any line that is not accepted.
            if (hw_debug_of(0)->brk_list)
                run("break off");
        }
    }
};

// ---- breakpoint dialogs ----

TEST_F(HwDialogLines, TwoConditionBreakpointLines)
{
    // The least a case needs for an accepted line. Access, qualifier, count and action are left
    // alone, so the "r", "==", "`1" and "h" of the expected lines are the dialog's defaults.
    const std::vector<setting> first = {{"Type/Bp_Type", "pa"}, {"Type/Bp_Space", "p"}, {"First_Condition/Addr", "$100"}};
    // Copies the three shared settings and appends the case's own, so a later setting of the same
    // item wins. The copy leaves the shared list unchanged from one case to the next.
    auto with = [&](std::vector<setting> more) {
        std::vector<setting> all = first;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // Blanks count in these lines. Parts left empty keep their separators: with Only and no
    // expression five blanks stand between "p:$100" and "`1", with an expression four stand before
    // "t(" and one after it, and with a full second condition two remain before the count. The
    // blank after the action letter stays even when no command text follows.
    run_cases(hw_open_set_hw_break_cedar_dialog, "Set_HW_Break_cedar",
              {
                  {"only: every field of the second condition empty", with({}), "break #`1 r pa == p:$100     `1 h "},
                  {"only ignores what the second group holds",
                   with({{"Option", "And"}, {"Second_Condition/Addr", "$200"}, {"Option", "Only"}}),
                   "break #`1 r pa == p:$100     `1 h "},
                  {"and: the second condition on the same space",
                   {{"Type/Bp_Type", "xa"}, {"Type/Bp_Space", "x"}, {"First_Condition/Addr", "$10"}, {"Option", "And"},
                    {"Second_Condition/Access", "Write"}, {"Second_Condition/Qualifier", "Greater"}, {"Second_Condition/Addr", "$20"}},
                   "break #`1 r xa == x:$10 and w > x:$20  `1 h "},
                  {"then, not equal, either access",
                   with({{"First_Condition/Access", "Read_Write"}, {"First_Condition/Qualifier", "Not_Equal"}, {"Option", "Then"},
                         {"Second_Condition/Qualifier", "Less"}, {"Second_Condition/Addr", "$300"}}),
                   "break #`1 rw pa != p:$100 then r < p:$300  `1 h "},
                  {"expression, count and command",
                   with({{"Expr/Expression", "r0==1"}, {"Count", "3"}, {"Action", "Command"}, {"Cmd/Command_Text", "display pc"}}),
                   "break #`1 r pa == p:$100    t(r0==1) `3 x display pc"},
                  {"halt leaves the command text out",
                   with({{"Action", "Command"}, {"Cmd/Command_Text", "display pc"}, {"Action", "Halt"}}),
                   "break #`1 r pa == p:$100     `1 h "},
                  {"note", with({{"Action", "Note"}}), "break #`1 r pa == p:$100     `1 n "},
                  {"count to 4", with({{"Action", "Inc4"}}), "break #`1 r pa == p:$100     `1 i4 "},
              });
}

TEST_F(HwDialogLines, RangeBreakpointLines)
{
    // The expression is wrapped in "t( )" with one blank on either side, so an empty one leaves
    // two blanks before the count. An empty end address takes the ".." away with it: "$100" and
    // "$1ff" give "p:$100..$1ff", while "$10" alone gives "x:$10".
    run_cases(hw_open_set_hw_break_dialog, "Set_HW_Break",
              {
                  {"range", {{"Type/Bp_Type", "pa"}, {"Mem/Space", "p"}, {"Mem/Start_Addr", "$100"}, {"Mem/End_Addr", "$1ff"}, {"Access", "Read_Write"}},
                   "break #`1 rw pa p:$100..$1ff  `1 h "},
                  {"no end: no ..", {{"Type/Bp_Type", "xa"}, {"Mem/Space", "x"}, {"Mem/Start_Addr", "$10"}},
                   "break #`1 r xa x:$10  `1 h "},
                  {"expression and show", {{"Type/Bp_Type", "ya"}, {"Mem/Space", "y"}, {"Mem/Start_Addr", "$4"}, {"Access", "Write"},
                                           {"Expr/Expression", "r1>2"}, {"Action", "Show"}},
                   "break #`1 w ya y:$4 t(r1>2) `1 s "},
              });
}

TEST_F(HwDialogLines, SoftwareBreakpointLines)
{
    write_file("vals.io", "1\n2\n");
    // The eof case needs an input file before its dialog opens, since Eof is disabled without one.
    // This line names no number and the file becomes #`1, which the expected eof line refers to.
    // Clearing breakpoints between cases leaves the file open.
    run("input p:$102 vals.io");
    run_cases(hw_open_set_sw_break_dialog, "Set_SW_Break",
              {
                  {"condition code and address", {{"Type/Bp_Type", "al"}, {"Addr/Addr", "p:$102"}}, "break #`1 al p:$102  `1 h "},
                  {"end of an input file", {{"Eof", "on"}, {"File/File", "#0"}}, "break #`1 eof #`1  `1 h "},
                  {"command", {{"Type/Bp_Type", "eq"}, {"Addr/Addr", "p:$40"}, {"Action", "Command"}, {"Cmd/Command_Text", "display r0"}},
                   "break #`1 eq p:$40  `1 x display r0"},
              });
}

TEST_F(HwDialogs, BreakpointDialogsFillTheirListsFromTheDevice)
{
    kit_window *w = open(hw_open_set_hw_break_cedar_dialog, "Set_HW_Break_cedar");
    const char *const *names = nullptr;
    // The bus names and the region table read below are those of the current device and take no
    // device number, so device 0 is made current first.
    dev_make_current(0);
    int n = cmd_bus_names(&names);
    std::vector<std::string> buses(names, names + n);
    // Checked against literals before it serves as the expectation, so that an empty or wrong
    // table cannot agree with an equally wrong combo.
    EXPECT_EQ(buses, (std::vector<std::string>{"pa", "xa", "ya"}));
    EXPECT_EQ(combo_choices(kit_find(w, "Type/Bp_Type")), buses);
    std::vector<std::string> spaces;
    for (int i = 0; i < cur_dev_type->region_count; i++)
        spaces.emplace_back(cur_dev_type->regions[i].name);
    EXPECT_EQ(combo_choices(kit_find(w, "Type/Bp_Space")), spaces) << "every map row, in table order";

    w = open(hw_open_set_hw_break_dialog, "Set_HW_Break");
    EXPECT_EQ(combo_choices(kit_find(w, "Type/Bp_Type")), buses);
    EXPECT_EQ(combo_choices(kit_find(w, "Mem/Space")), spaces);

    // No input file: Eof disabled and the file list empty.
    w = open(hw_open_set_sw_break_dialog, "Set_SW_Break");
    EXPECT_EQ(combo_choices(kit_find(w, "Type/Bp_Type")),
              (std::vector<std::string>{"al", "cc", "cs", "ec", "eq", "es", "ge", "gt", "lc", "le", "ls", "lt", "mi", "ne", "pl", "nr", "nn"}));
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "Eof")));
    EXPECT_EQ(kit_combo_count(kit_find(w, "File/File")), 0);

    write_file("a.io", "1\n");
    write_file("b.io", "1\n");
    // Numbers with a gap show that the list carries the files' own numbers and not their
    // positions: "#`2" and "#`5", where positions would give 1 and 2.
    run("input #2 p:$102 a.io");
    run("input #5 p:$104 b.io");
    // Opened anew, as open() closes the earlier window first; the list is then filled with both
    // files present.
    w = open(hw_open_set_sw_break_dialog, "Set_SW_Break");
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "Eof")));
    EXPECT_EQ(combo_choices(kit_find(w, "File/File")), (std::vector<std::string>{"#`2", "#`5"}));
}

TEST_F(HwDialogs, BreakpointDialogsEnableWhatTheChoiceUses)
{
    kit_window *w = open(hw_open_set_hw_break_cedar_dialog, "Set_HW_Break_cedar");
    kit_item *second = kit_find(w, "Second_Condition");
    kit_item *cmd = kit_find(w, "Cmd");
    EXPECT_FALSE(kit_item_enabled(second));
    EXPECT_FALSE(kit_item_enabled(cmd));
    for (const char *joint : {"And", "Or", "Then"}) {
        SCOPED_TRACE(joint);
        apply(w, {"Option", joint});
        EXPECT_TRUE(kit_item_enabled(second));
        // Back to Only at the end of each round, so the next joint starts from a disabled group
        // and has to enable it by itself.
        apply(w, {"Option", "Only"});
        EXPECT_FALSE(kit_item_enabled(second));
    }
    for (const char *other : {"Halt", "Note", "Show", "Inc1", "Inc2", "Inc3", "Inc4"}) {
        SCOPED_TRACE(other);
        // Command is chosen again before each other action, so each of the seven is shown to
        // disable the group and none merely finds it disabled already.
        apply(w, {"Action", "Command"});
        EXPECT_TRUE(kit_item_enabled(cmd));
        apply(w, {"Action", other});
        EXPECT_FALSE(kit_item_enabled(cmd));
    }

    write_file("a.io", "1\n");
    // Without an input file Eof itself would be disabled, and its effect on the other groups could
    // not be tried.
    run("input p:$102 a.io");
    w = open(hw_open_set_sw_break_dialog, "Set_SW_Break");
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "File")));
    // Eof swaps the groups: on, the file list is used and the type and address are not; off, the
    // reverse. Both directions are checked because each has to undo the other.
    apply(w, {"Eof", "on"});
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "File")));
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "Type")));
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "Addr")));
    apply(w, {"Eof", "off"});
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "File")));
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "Type")));
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "Addr")));
}

TEST_F(HwDialogs, NumberIsTheNextFreeBreakpointNumber)
{
    run("break al p:$100");
    run("break al p:$101");
    kit_window *w = open(hw_open_set_sw_break_dialog, "Set_SW_Break");
    kit_item *number = kit_find(w, "Number");
    // Numbers 1 and 2 are taken by the two lines above, neither of which names a number.
    EXPECT_EQ(kit_int(number), 3);
    apply(w, {"Type/Bp_Type", "al"});
    apply(w, {"Addr/Addr", "p:$102"});
    ok(w);
    // Only the newest entry is compared, since no forget() separates this line from the setup
    // lines.
    EXPECT_EQ(lines_run().back(), "break #`3 al p:$102  `1 h ");
    EXPECT_EQ(kit_int(number), 4) << "advanced after the accepted line";

    // A second open request shows no second dialog and keeps the first.
    hw_open_set_sw_break_dialog();
    // Counted over all windows, because finding a window by its resource name would not reveal a
    // duplicate.
    EXPECT_EQ(windows_of("Set_SW_Break"), 1);
    EXPECT_EQ(kit_find_window("Set_SW_Break"), w);

    // Breakpoints 2 and 3 remain, so an offer of 1 shows that the lowest free number is taken,
    // where one past the highest would be 4.
    run("break #1 off");
    w = open(hw_open_set_sw_break_dialog, "Set_SW_Break");
    EXPECT_EQ(kit_int(kit_find(w, "Number")), 1);
}

TEST_F(HwDialogs, ARefusedBreakpointLineIsReportedOnceAndKeepsTheItems)
{
    kit_window *w = open(hw_open_set_hw_break_cedar_dialog, "Set_HW_Break_cedar");
    // Not one of the listed bus names, though the combo takes it as text. The space and the
    // address are valid, so the type is the only cause for refusal.
    apply(w, {"Type/Bp_Type", "bogus"});
    apply(w, {"Type/Bp_Space", "p"});
    apply(w, {"First_Condition/Addr", "$100"});
    forget();
    // Calls the handler directly, since a click on OK would not give its answer; 0 means that the
    // dialog did not carry out its line.
    EXPECT_EQ(confirm(w), 0);
    EXPECT_TRUE(lines_run().empty());
    EXPECT_EQ(messages().size(), 1u) << "one message";
    EXPECT_EQ(kit_text(kit_find(w, "Type/Bp_Type")), "bogus");
    EXPECT_EQ(kit_text(kit_find(w, "First_Condition/Addr")), "$100");
    EXPECT_EQ(kit_int(kit_find(w, "Number")), 1) << "no breakpoint made";
    // Looked up in the device as well as in the dialog, since an unchanged number alone would not
    // prove that no breakpoint was added.
    EXPECT_EQ(hw_debug_of(0)->brk_list, nullptr);
}

// Texts longer than the line takes are refused by name, never cut.
TEST_F(HwDialogs, AFieldOverItsWidthIsRefusedByName)
{
    struct over_case {
        void (*opener)();
        const char *resource;
        std::vector<setting> settings;
        const char *message;
    };
    // Each text is one character over its field's limit: 99 against 98, 89 against 88, "$" and 18
    // digits against 18, "$" and 48 digits against 48. Named locals keep the c_str() pointers
    // valid for as long as the table is used.
    const std::string cmd99(99, 'c');
    const std::string expr89(89, '1');
    const std::string addr19 = "$" + std::string(18, '1');
    const std::string addr49 = "$" + std::string(48, '1');
    const std::vector<over_case> cases = {
        {hw_open_set_hw_break_cedar_dialog, "Set_HW_Break_cedar", {{"Action", "Command"}, {"Cmd/Command_Text", cmd99.c_str()}},
         "Field Command_Text too long (98 characters at most)"},
        {hw_open_set_hw_break_cedar_dialog, "Set_HW_Break_cedar", {{"Expr/Expression", expr89.c_str()}},
         "Field Expression too long (88 characters at most)"},
        {hw_open_set_hw_break_cedar_dialog, "Set_HW_Break_cedar", {{"First_Condition/Addr", addr19.c_str()}},
         "Field Addr too long (18 characters at most)"},
        {hw_open_set_hw_break_cedar_dialog, "Set_HW_Break_cedar", {{"Type/Bp_Space", "pppp"}},
         "Field Bp_Space too long (3 characters at most)"},
        {hw_open_set_hw_break_dialog, "Set_HW_Break", {{"Mem/Start_Addr", addr49.c_str()}},
         "Field Start_Addr too long (48 characters at most)"},
        {hw_open_output_open_dialog, "Output_Open_Testbed", {{"Addr/Address", addr49.c_str()}, {"File_Name/File_Name", "o.io"}},
         "Field Address too long (48 characters at most)"},
    };
    // The first two rows give no address at all, and still the width message is the only one
    // reported. The history has to stay empty too, so no shortened line was run in its place.
    for (const over_case &c : cases) {
        SCOPED_TRACE(c.message);
        kit_window *w = open(c.opener, c.resource);
        for (const setting &s : c.settings)
            apply(w, s);
        forget();
        EXPECT_EQ(confirm(w), 0);
        EXPECT_TRUE(lines_run().empty());
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    }
    // At the width the text goes whole.
    const std::string cmd98(98, 'c');
    kit_window *w = open(hw_open_set_hw_break_cedar_dialog, "Set_HW_Break_cedar");
    // Type, space and address are filled in here, unlike in the rows above, because this line has
    // to be accepted by the interpreter and not just pass the width check.
    for (const setting &s : std::vector<setting>{{"Type/Bp_Type", "pa"}, {"Type/Bp_Space", "p"}, {"First_Condition/Addr", "$100"},
                                                 {"Action", "Command"}, {"Cmd/Command_Text", cmd98.c_str()}})
        apply(w, s);
    forget();
    ok(w);
    ASSERT_EQ(lines_run().size(), 1u) << gui_last_error;
    EXPECT_EQ(lines_run()[0], "break #`1 r pa == p:$100     `1 x " + cmd98);
}

// ---- run dialogs ----

TEST_F(HwDialogs, RunDialogsServeTheSelectedDevicesInTurn)
{
    // Nothing selected: the current device alone, still current after.
    kit_window *w = open(hw_open_step_dialog, "Step_Testbed");
    kit_item *devices = kit_find(w, "Device/Devices");
    // One row for each possible device number, whether or not the device exists, so the row index
    // equals the device number.
    ASSERT_EQ(kit_list_rows(devices).size(), size_t(dev_max));
    EXPECT_EQ(kit_list_rows(devices)[31], "Dv31");
    EXPECT_TRUE(kit_list_selected(devices).empty()) << "no initial selection";
    ok(w);
    // lines_served is used in place of the history because it also records which device was
    // current when the line was checked.
    EXPECT_EQ(lines_served, (std::vector<served_line>{{0, "step `1 in"}}));
    EXPECT_EQ(cur_dev_num, 0);
    // Shows that device 1 does not exist yet, so that its presence after the next round can only
    // come from having been served.
    EXPECT_EQ(dev_states[1], nullptr);

    // Dv1 and Dv3 with Dv0 current: the line runs on Dv1, then on Dv3,
    // and Dv0 is current again.
    forget();
    // The dialog is still the one opened above; selecting two rows is the only change made to it.
    apply(w, {"Device/Devices", "Dv1|Dv3"});
    ok(w);
    EXPECT_EQ(lines_served, (std::vector<served_line>{{1, "step `1 in"}, {3, "step `1 in"}}));
    EXPECT_EQ(messages(), std::vector<std::string>{});
    ASSERT_NE(dev_states[1], nullptr);
    ASSERT_NE(dev_states[3], nullptr);
    EXPECT_EQ(dev_states[2], nullptr);
    EXPECT_STREQ(dev_type_of_state(dev_states[3])->name, dev_types[0]->name) << "created with the first type";
    EXPECT_EQ(cur_dev_num, 0);
    // The fixture made device 0 current through both cur_dev_num and dev_make_current(), so each
    // side is checked for being back at 0.
    EXPECT_EQ(dev_working(), 0);
}

TEST_F(HwDialogs, ARefusedFirstLineEndsTheRound)
{
    kit_window *w = open(hw_open_until_dialog, "Until_Testbed");
    // A space with no address after it, which the dialog cannot turn into a line.
    apply(w, {"Address", "p:"});
    apply(w, {"Device/Devices", "Dv1|Dv3"});
    forget();
    EXPECT_EQ(confirm(w), 0);
    EXPECT_TRUE(lines_run().empty());
    EXPECT_EQ(messages().size(), 1u) << "one message";
    // Refused before the command seam saw any line, although Dv1 had already been created. The
    // round ends there, so Dv3 is not even created.
    EXPECT_TRUE(lines_served.empty());
    EXPECT_NE(dev_states[1], nullptr) << "made current before its check";
    EXPECT_EQ(dev_states[3], nullptr) << "never served";
    EXPECT_EQ(cur_dev_num, 0);

    // A device that runs refuses the run commands; the one after it is
    // not served.  Rows are served in list order.
    run("go $100");
    ASSERT_TRUE(dev_debugs[0]->running);
    w = open(hw_open_finish_dialog, "Finish_Testbed");
    apply(w, {"Device/Devices", "Dv0|Dv5"});
    forget();
    EXPECT_EQ(confirm(w), 0);
    EXPECT_TRUE(lines_run().empty());
    EXPECT_EQ(messages(), std::vector<std::string>{"Device is not in debug mode"});
    // Here, unlike in the case above, the line did reach the check on Dv0 before the refusal. Dv5
    // has no entry and was not created, so the round stopped after the first row.
    EXPECT_EQ(lines_served, (std::vector<served_line>{{0, "finish"}}));
    EXPECT_EQ(dev_states[5], nullptr);
    run("force b");
}

TEST_F(HwDialogs, IncrementFollowsTheSourceView)
{
    struct unit_case {
        int view_mode, source_open;
        const char *chosen;
    };
    // Either condition alone is enough for Lines: view mode 2 with no source window, or an open
    // source window in mode 0. Instructions is left for the case where neither holds.
    const unit_case cases[] = {
        {0, 0, "Increment/Instructions"},
        {2, 0, "Increment/Lines"},
        {0, 1, "Increment/Lines"},
    };
    for (const unit_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.view_mode << " " << c.source_open);
        // Set before the dialog opens, because the increment is preselected at opening; open()
        // closes the previous round's window so that each row gets a new choice.
        dev_debugs[0]->view_mode = c.view_mode;
        dev_debugs[0]->source_window_open = c.source_open;
        kit_window *w = open(hw_open_next_dialog, "Next_Testbed");
        EXPECT_TRUE(kit_toggle_on(kit_find(w, c.chosen)));
    }
    // Put back to the first row's state so that the trace dialog opens on Instructions, which is
    // where the "in" of its line comes from.
    dev_debugs[0]->view_mode = 0;
    dev_debugs[0]->source_window_open = 0;
    kit_window *w = open(hw_open_trace_dialog, "Trace_Testbed");
    apply(w, {"Count", "4"});
    forget();
    ok(w);
    EXPECT_EQ(lines_run(), std::vector<std::string>{"trace `4 in"}) << gui_last_error;
}

TEST_F(HwDialogs, GoTestbedStartAndBreakpoint)
{
    // No enabled breakpoint: Go_Break disabled, the start text alone.
    kit_window *w = open(hw_open_go_dialog, "Go_Testbed");
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "Go_Break")));
    apply(w, {"From/Address", "$100"});
    // The address typed just before stays in its item but must not reach the line, which is "go r"
    // with no "$100" in it.
    apply(w, {"From/Go_From", "Reset"});
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "From/Address")));
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "From/Address_Lab")));
    forget();
    ok(w);
    EXPECT_EQ(lines_run(), std::vector<std::string>{"go r"}) << gui_last_error;
    run("force b");

    run("break al p:$110");
    run("break al p:$120");
    // Breakpoint 1 still exists but is disabled, so the only choice left carries the number 2 and
    // not its position in the list.
    run("break #1 d");
    w = open(hw_open_go_dialog, "Go_Testbed");
    EXPECT_EQ(combo_choices(kit_find(w, "To/Break_Num")), std::vector<std::string>{"#`2"}) << "enabled ones only";
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "Go_Break")));
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "To")));
    apply(w, {"Go_Break", "on"});
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "To")));
    apply(w, {"From/Go_From", "Location"});
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "From/Address")));
    apply(w, {"From/Address", "$100"});
    apply(w, {"To/Count", "2"});
    forget();
    ok(w);
    // The two 2s have different sources: "#`2" is the breakpoint, which the test never picks and
    // which is the list's only choice, and ":`2" is the count set above.
    EXPECT_EQ(lines_run(), std::vector<std::string>{"go $100 #`2 :`2"}) << gui_last_error;
    run("force b");
    apply(w, {"Go_Break", "off"});
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "To")));
}

TEST_F(HwDialogs, ConverterLoadIsSilentAndNeedsARegularFile)
{
    forget();
    // Neither a directory nor a missing file may produce a line or a message; the answer 0 is the
    // caller's only sign.
    EXPECT_EQ(hw_cload_chosen(dir), 0) << "a directory";
    EXPECT_EQ(hw_cload_chosen((std::string(dir) + "/none.lod").c_str()), 0);
    EXPECT_TRUE(lines_run().empty());
    EXPECT_EQ(messages(), std::vector<std::string>{});
    write_file("cc.lod", "_START CC 0000 0 0\n_DATA P 0000\n000000\n_END 0000\n");
    std::string path = std::string(dir) + "/cc.lod";
    hw_cload_chosen(path.c_str());
    // The path is put in quotes. The history alone is compared, as the answer of the call is not
    // checked here.
    EXPECT_EQ(lines_run(), std::vector<std::string>{"cload \"" + path + "\""}) << gui_last_error;
}

// ---- Device_JTAG ----

TEST_F(HwDialogs, DeviceJtagLines)
{
    kit_window *w = open(hw_open_device_jtag_dialog, "Device_JTAG");
    // Opens on the type of the existing device 0 and on the first position of each other list.
    EXPECT_EQ(kit_text(kit_find(w, "Dev_Type/Device_Type")), "dogwood-a");
    EXPECT_EQ(kit_text(kit_find(w, "Dev_Type/CC")), "cc0");
    EXPECT_EQ(kit_text(kit_find(w, "Dev_Type/TMS")), "tms0");
    EXPECT_EQ(kit_text(kit_find(w, "Dev_Type/Chain_Pos")), "pos0");
    EXPECT_EQ(kit_combo_count(kit_find(w, "Dev_Type/CC")), 8);
    EXPECT_EQ(kit_combo_count(kit_find(w, "Dev_Type/TMS")), 2);
    EXPECT_EQ(kit_combo_count(kit_find(w, "Dev_Type/Chain_Pos")), 24);

    // No row: nothing at all.
    forget();
    EXPECT_EQ(confirm(w), 0);
    EXPECT_TRUE(lines_run().empty());

    apply(w, {"Dev_Type/CC", "cc1"});
    apply(w, {"Dev_Type/TMS", "tms0"});
    apply(w, {"Dev_Type/Chain_Pos", "pos3"});
    apply(w, {"Dev_Type/Device_Type", "dogwood-f"});
    apply(w, {"Device/Devices", "Dv2|Dv4"});
    ok(w);
    // One line per selected row, in row order. The target device is written into the text, so
    // unlike the run dialogs this one has no need to switch the current device.
    EXPECT_EQ(lines_run(), (std::vector<std::string>{"device Dv2 cc1 tms0 pos3 dogwood-f", "device Dv4 cc1 tms0 pos3 dogwood-f"}))
        << gui_last_error;
    EXPECT_EQ(cur_dev_num, 0) << "the dialog itself selects no device";

    // Each pair is the Option member and the word it puts at the end of the line; neither uses the
    // type group, so that is disabled meanwhile.
    for (auto [member, option] : {std::pair{"Remove", "x"}, {"Off", "off"}}) {
        SCOPED_TRACE(member);
        forget();
        apply(w, {"Option", member});
        EXPECT_FALSE(kit_item_enabled(kit_find(w, "Dev_Type")));
        ok(w);
        ASSERT_FALSE(lines_run().empty()) << gui_last_error;
        // The rows selected earlier are still selected, so the first line names Dv2. Only that
        // line is compared, and the assertion before it guards the index.
        EXPECT_EQ(lines_run()[0], std::string("device Dv2 ") + option);
        apply(w, {"Option", "Type"});
        EXPECT_TRUE(kit_item_enabled(kit_find(w, "Dev_Type")));
    }
}

// ---- the I/O file dialogs ----

TEST_F(HwDialogs, OutputFileNumbersAndTargets)
{
    // Leaves 3 free between 2 and 4: n = 1 gives "output #1 p:$101 "o1.io"". The dialog therefore
    // offers 3 first, and once 3 is taken it skips 4 and offers 5.
    for (int n : {1, 2, 4})
        run("output #" + std::to_string(n) + " p:$10" + std::to_string(n) + " \"o" + std::to_string(n) + ".io\"");
    kit_window *w = open(hw_open_output_open_dialog, "Output_Open_Testbed");
    kit_item *number = kit_find(w, "Number");
    EXPECT_EQ(kit_int(number), 3);
    apply(w, {"Addr/Address", "p:$130"});
    apply(w, {"File_Name/File_Name", "o3.io"});
    apply(w, {"Radix", "Floating_Point"});
    forget();
    ok(w);
    EXPECT_EQ(lines_run(), std::vector<std::string>{"output #`3 p:$130 \"o3.io\" -rf"}) << gui_last_error;
    EXPECT_EQ(kit_int(number), 5);

    // Term: "term" whatever the file name; its group disabled.
    apply(w, {"To", "Term"});
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "File_Name")));
    apply(w, {"Addr/Address", "p:$150"});
    apply(w, {"Radix", "Hexadecimal"});
    forget();
    ok(w);
    EXPECT_EQ(lines_run(), std::vector<std::string>{"output #`5 p:$150 term -rh"}) << gui_last_error;
    apply(w, {"To", "File"});
    EXPECT_TRUE(kit_item_enabled(kit_find(w, "File_Name")));

    // An empty file name, or no target chosen: nothing, silently.
    apply(w, {"File_Name/File_Name", ""});
    forget();
    EXPECT_EQ(confirm(w), 0);
    // Position -1 leaves no member chosen. A file name is filled in again afterwards, so the
    // missing target is the only thing that can stop the second confirm.
    kit_group_select(kit_find(w, "To"), -1);
    apply(w, {"File_Name/File_Name", "x.io"});
    EXPECT_EQ(confirm(w), 0);
    EXPECT_TRUE(lines_run().empty());
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(HwDialogs, InputFileLinesAndRadixPositions)
{
    write_file("in.io", "5\n");
    struct radix_case {
        const char *member;
        const char *option;
    };
    // Fractional and Floating_Point share "-rf", so the members do not map one to one onto options
    // and each is tried separately.
    const radix_case radixes[] = {
        {"Decimal", "-rd"}, {"Fractional", "-rf"}, {"Floating_Point", "-rf"}, {"Hexadecimal", "-rh"}, {"Unsigned", "-ru"},
    };
    kit_window *w = open(hw_open_input_open_dialog, "Input_Open_Testbed");
    EXPECT_EQ(kit_group_position(kit_find(w, "Radix")), -1) << "the file's own radix at opening";
    apply(w, {"Address/Address", "p:$102"});
    apply(w, {"File_Name/File_Name", "in.io"});
    forget();
    ok(w);
    // With no radix chosen the option is left out, but the blank before it stays at the end of the
    // line.
    EXPECT_EQ(lines_run(), std::vector<std::string>{"input #`1 p:$102 \"in.io\" "}) << gui_last_error;
    // Number 1 went to the line above. Each accepted line moves the dialog on by one, so the five
    // radixes use 2 to 6, all on the same address and file.
    int expect = 2;
    for (const radix_case &r : radixes) {
        SCOPED_TRACE(r.member);
        EXPECT_EQ(kit_int(kit_find(w, "Number")), expect);
        apply(w, {"Radix", r.member});
        forget();
        ok(w);
        EXPECT_EQ(lines_run(), std::vector<std::string>{"input #`" + std::to_string(expect) + " p:$102 \"in.io\" " + r.option})
            << gui_last_error;
        expect++;
    }
    // (Input from the terminal would wait for the user: not run here.)
    apply(w, {"From", "Term"});
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "File_Name")));
}

// ---- what tbdebug changes in the shared dialogs, and the menus ----

TEST_F(HwDialogs, SharedDialogsFollowTheHardwareBuild)
{
    for (const char *resource : {"Disp_Reg", "Disp_Mem"}) {
        SCOPED_TRACE(resource);
        kit_window *w = open(std::string(resource) == "Disp_Reg" ? gui_open_disp_reg_dialog : gui_open_disp_mem_dialog, resource);
        // These three must be off while Always stays on, so a display can still be requested in
        // either dialog.
        for (const char *path : {"Display/Read", "Display/Write", "Display/Read_Write"})
            EXPECT_FALSE(kit_item_enabled(kit_find(w, path))) << path;
        EXPECT_TRUE(kit_item_enabled(kit_find(w, "Display/Always")));
    }
    kit_window *w = open(gui_open_log_close_dialog, "Log_Close");
    EXPECT_FALSE(kit_item_enabled(kit_find(w, "File_Type/Profile")));

    // Save_Mem: COFF ".cld", every other kind ".lod".
    for (auto [kind, ext] : {std::pair{int(file_coff), ".cld"}, {int(file_omf), ".lod"}}) {
        SCOPED_TRACE(ext);
        // open() takes openers without arguments and this one needs the file kind, so the window
        // left by the previous round is closed by hand.
        if (kit_window *open_one = kit_find_window("Save_Mem"))
            kit_drive_close(open_one);
        gui_open_save_mem_dialog(kind);
        kit_window *s = kit_find_window("Save_Mem");
        ASSERT_NE(s, nullptr);
        apply_setting(s, {"Start_Address", "0"});
        apply_setting(s, {"End_Address", "1"});
        apply_setting(s, {"File_Name", (std::string(dir) + "/m").c_str()});
        forget();
        ok(s);
        ASSERT_EQ(lines_run().size(), 1u) << gui_last_error;
        // The name was given without an extension. Searching up to the closing quote, as in
        // "/m.cld"", shows that the extension was added once and ends the name.
        EXPECT_NE(lines_run()[0].find(std::string("/m") + ext + "\""), std::string::npos) << lines_run()[0];
    }

}

TEST_F(HwDialogs, LayoutsKeepTheirContract)
{
    hw_register_dialog_resources();
    // The check returns its findings as texts, so comparing with an empty list prints each broken
    // rule when it fails.
    EXPECT_EQ(kit_contract_check(hw_dialog_contract_items(), hw_dialog_contract_members()), std::vector<std::string>{});
}

} // namespace
