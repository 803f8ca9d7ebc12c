// Layout tables of tbdebug's own dialogs, with the contract rows of the
// items and member orders their code finds by name.  Every dialog ends in
// an OK button (runs its line; the dialog stays) and a Close button.
// Members of exclusive groups are listed in the order that gives their
// positions.  The opening state agrees with the change handlers: a group
// that a chosen member disables starts disabled.
//
//   Set_HW_Break_cedar
//   +---------------------------------------------------+
//   | Number [  ]  Count [  ]                           |
//   | Bus [Bp_Type]  Space [Bp_Space]                   |
//   | First condition: (r)(w)(rw)  (==)(!=)(>)(<) Addr  |
//   | Join: (and)(or)(then)(only)                       |
//   | Second condition (as the first)                   |
//   | Expression: [Expression]                          |
//   | Action:  h n s x / i1 i2 i3 i4                    |
//   | Command: [Command_Text]                           |
//   |                                     [OK] [Close]  |
//   +---------------------------------------------------+
//
//   Go_Testbed (the other run dialogs: the same device list at the left)
//   +---------------------------------------------------+
//   | Devices   | Start: (after reset) (at location)    |
//   | [Dv0  ]   |        Address [              ]      |
//   | [Dv1  ]   | [ ] Run to a breakpoint               |
//   | [ ... ]   | Breakpoint [#`1] Occurrence [1]       |
//   |           |                       [OK] [Close]    |
//   +---------------------------------------------------+
#include "gui/gui_hw_dialogs.h"

#include <algorithm>
#include <array>
#include <span>

#include "gui/gui_resources.h"
#include "platform/kit/kit_contract.h"
#include "platform/kit/kit_layout.h"

namespace {

// Parts joined in order; `dy` moves the top-level rows of a part down.
template <size_t... N> constexpr std::array<kit_item_def, (N + ...)> join_items(const kit_item_def (&...parts)[N])
{
    // The size is the sum of the part lengths, worked out at compile time, so a row added to a
    // part lengthens the joined table with no count to update. The braces give the rows a defined
    // value before the copies, which a constant needs.
    std::array<kit_item_def, (N + ...)> out{};
    // Index of the next free row in the output. It grows by the length of each part as that part
    // is copied. The comma fold runs strictly from left to right, so the rows come out in the
    // order of the arguments. That order carries meaning: a nested row belongs to the closest row
    // above it that is one level shallower.
    size_t at = 0;
    ((std::copy(parts, parts + N, out.begin() + at), at += N), ...);
    return out;
}

// A function cannot return a plain array, so the moved rows travel inside this struct. Its member
// is a plain array rather than a std::array because join_items deduces its lengths from array
// references; callers pass the items member on as one more part.
template <size_t N> struct moved_items {
    kit_item_def items[N];
};
// Works on a copy, so one part can serve several dialogs at different heights: break_tail_items is
// written once with its first row at y 0 and is placed at 376, 214 and 186. The length is deduced,
// and the copy keeps the row order.
template <size_t N> constexpr moved_items<N> moved(const kit_item_def (&part)[N], int dy)
{
    moved_items<N> out{};
    for (size_t i = 0; i < N; i++) {
        out.items[i] = part[i];
        // Rectangles of nested rows are relative to their parent, so only the outermost rows take
        // the offset. With dy 376 the Expr group goes from y 0 to 376 while Expression keeps its y
        // of 20 and so appears at 396. Adding dy to nested rows as well would move them twice and
        // push them out of their group.
        if (part[i].depth == 0)
            out.items[i].rect.y += dy;
    }
    return out;
}

// ---- the breakpoint dialogs ----

constexpr kit_item_def number_count_items[] = {
    {.depth = 0, .name = "Number_Lab", .kind = kit_label, .label = "Number", .rect = {12, 14, 60, 20}},
    {.depth = 0, .name = "Number", .kind = kit_int_field, .rect = {76, 12, 64, 22}, .value = 1},
    {.depth = 0, .name = "Count_Lab", .kind = kit_label, .label = "Count", .rect = {160, 14, 50, 20}},
    {.depth = 0, .name = "Count", .kind = kit_int_field, .rect = {214, 12, 64, 22}, .value = 1},
};

// Expression, action and command, then the buttons: 210 high.
constexpr kit_item_def break_tail_items[] = {
    {.depth = 0, .name = "Expr", .kind = kit_group, .label = "Condition expression", .rect = {12, 0, 496, 52}},
    {.depth = 1, .name = "Expression", .kind = kit_text_field, .rect = {8, 20, 476, 22}},
    {.depth = 0, .name = "Action", .kind = kit_exclusive, .label = "Action", .rect = {12, 58, 496, 72}},
    {.depth = 1, .name = "Halt", .kind = kit_toggle, .label = "Halt", .rect = {8, 20, 116, 20}, .value = 1},
    {.depth = 1, .name = "Note", .kind = kit_toggle, .label = "Note", .rect = {128, 20, 116, 20}},
    {.depth = 1, .name = "Show", .kind = kit_toggle, .label = "Show", .rect = {248, 20, 116, 20}},
    {.depth = 1, .name = "Command", .kind = kit_toggle, .label = "Command", .rect = {368, 20, 116, 20}},
    {.depth = 1, .name = "Inc1", .kind = kit_toggle, .label = "Count 1", .rect = {8, 44, 116, 20}},
    {.depth = 1, .name = "Inc2", .kind = kit_toggle, .label = "Count 2", .rect = {128, 44, 116, 20}},
    {.depth = 1, .name = "Inc3", .kind = kit_toggle, .label = "Count 3", .rect = {248, 44, 116, 20}},
    {.depth = 1, .name = "Inc4", .kind = kit_toggle, .label = "Count 4", .rect = {368, 44, 116, 20}},
    {.depth = 0, .name = "Cmd", .kind = kit_group, .label = "Command", .rect = {12, 136, 496, 52}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Command_Text", .kind = kit_text_field, .rect = {8, 20, 476, 22}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {336, 200, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {428, 200, 80, 24}, .role = kit_role_close},
};
// Height that the tail adds to a dialog: the buttons start at 200 and are 24 high, which makes
// 224, and 12 more are left as the bottom margin. The dialog heights in the resource table are the
// tail's y plus this value, so it has to change when the button row moves.
constexpr int break_tail_height = 236;

// First_Condition has to stay the last row. Its contents are not here: condition_items starts at
// depth 1 and becomes the inside of whichever group stands right before it in the join. A row
// added after First_Condition would take those items over or separate them from their group. The
// group's height of 104 covers the address field, which ends at 96.
constexpr kit_item_def cedar_head_items[] = {
    {.depth = 0, .name = "Type", .kind = kit_group, .label = "Bus and space", .rect = {12, 42, 496, 52}},
    {.depth = 1, .name = "Bp_Type_Lab", .kind = kit_label, .label = "Bus", .rect = {8, 22, 40, 20}},
    {.depth = 1, .name = "Bp_Type", .kind = kit_combo, .rect = {52, 20, 120, 22}},
    {.depth = 1, .name = "Bp_Space_Lab", .kind = kit_label, .label = "Space", .rect = {196, 22, 50, 20}},
    {.depth = 1, .name = "Bp_Space", .kind = kit_combo, .rect = {250, 20, 120, 22}},
    {.depth = 0, .name = "First_Condition", .kind = kit_group, .label = "Condition", .rect = {12, 100, 496, 104}},
};

// A condition: its access, its comparison and the address.
constexpr kit_item_def condition_items[] = {
    {.depth = 1, .name = "Access", .kind = kit_exclusive, .label = "Access", .rect = {8, 20, 236, 48}},
    {.depth = 2, .name = "Read", .kind = kit_toggle, .label = "Read", .rect = {8, 20, 70, 20}, .value = 1},
    {.depth = 2, .name = "Write", .kind = kit_toggle, .label = "Write", .rect = {80, 20, 70, 20}},
    {.depth = 2, .name = "Read_Write", .kind = kit_toggle, .label = "Either", .rect = {152, 20, 76, 20}},
    {.depth = 1, .name = "Qualifier", .kind = kit_exclusive, .label = "Compare", .rect = {252, 20, 232, 48}},
    {.depth = 2, .name = "Equal", .kind = kit_toggle, .label = "==", .rect = {8, 20, 52, 20}, .value = 1},
    {.depth = 2, .name = "Not_Equal", .kind = kit_toggle, .label = "!=", .rect = {64, 20, 52, 20}},
    {.depth = 2, .name = "Greater", .kind = kit_toggle, .label = ">", .rect = {120, 20, 52, 20}},
    {.depth = 2, .name = "Less", .kind = kit_toggle, .label = "<", .rect = {176, 20, 52, 20}},
    {.depth = 1, .name = "Addr_Lab", .kind = kit_label, .label = "Address", .rect = {8, 76, 60, 20}},
    {.depth = 1, .name = "Addr", .kind = kit_text_field, .rect = {72, 74, 172, 22}},
};

// Only is chosen at opening: the second condition starts disabled.
constexpr kit_item_def cedar_middle_items[] = {
    {.depth = 0, .name = "Option", .kind = kit_exclusive, .label = "Joined by", .rect = {12, 210, 496, 48}},
    {.depth = 1, .name = "And", .kind = kit_toggle, .label = "And", .rect = {8, 20, 116, 20}},
    {.depth = 1, .name = "Or", .kind = kit_toggle, .label = "Or", .rect = {128, 20, 116, 20}},
    {.depth = 1, .name = "Then", .kind = kit_toggle, .label = "Then", .rect = {248, 20, 116, 20}},
    {.depth = 1, .name = "Only", .kind = kit_toggle, .label = "None", .rect = {368, 20, 116, 20}, .value = 1},
    {.depth = 0, .name = "Second_Condition", .kind = kit_group, .label = "Second condition", .rect = {12, 264, 496, 104}, .flags = kit_flag_disabled},
};

// The second condition starts at 264 and is 104 high, so it ends at 368; the tail follows after a
// gap of 8. The buttons then land at 576, and the dialog becomes 376 + 236 = 612 high. Making any
// group above taller means moving the groups below it by hand and then this value.
constexpr int cedar_tail_y = 376;
// A named constant is needed here because the join below reads the items member of the moved copy.
constexpr auto cedar_tail = moved(break_tail_items, cedar_tail_y);
// condition_items is joined twice, once behind the head, which ends in First_Condition, and once
// behind the middle, which ends in Second_Condition. Both copies hold the same names, such as Addr
// and Access, so a bare name is ambiguous in this dialog and the full path has to be used:
// First_Condition/Addr or Second_Condition/Addr. The result has 4 + 6 + 11 + 6 + 11 + 15 = 53
// rows.
constexpr auto set_hw_break_cedar_items =
    join_items(number_count_items, cedar_head_items, condition_items, cedar_middle_items, condition_items, cedar_tail.items);

// Here the access group is a top-level row, so its path is plain Access, where the cedar dialog
// has it inside each condition. The member names and their order are the same in both. The groups
// are stacked with gaps of 6: 42 to 94, 100 to 152, 158 to 206.
constexpr kit_item_def hw_break_head_items[] = {
    {.depth = 0, .name = "Type", .kind = kit_group, .label = "Bus", .rect = {12, 42, 496, 52}},
    {.depth = 1, .name = "Bp_Type", .kind = kit_combo, .rect = {8, 20, 120, 22}},
    {.depth = 0, .name = "Mem", .kind = kit_group, .label = "Address range", .rect = {12, 100, 496, 52}},
    {.depth = 1, .name = "Space", .kind = kit_combo, .rect = {8, 20, 80, 22}},
    {.depth = 1, .name = "Start_Lab", .kind = kit_label, .label = "Start", .rect = {100, 22, 40, 20}},
    {.depth = 1, .name = "Start_Addr", .kind = kit_text_field, .rect = {144, 20, 140, 22}},
    {.depth = 1, .name = "End_Lab", .kind = kit_label, .label = "End", .rect = {296, 22, 30, 20}},
    {.depth = 1, .name = "End_Addr", .kind = kit_text_field, .rect = {330, 20, 154, 22}},
    {.depth = 0, .name = "Access", .kind = kit_exclusive, .label = "Access", .rect = {12, 158, 496, 48}},
    {.depth = 1, .name = "Read", .kind = kit_toggle, .label = "Read", .rect = {8, 20, 116, 20}, .value = 1},
    {.depth = 1, .name = "Write", .kind = kit_toggle, .label = "Write", .rect = {128, 20, 116, 20}},
    {.depth = 1, .name = "Read_Write", .kind = kit_toggle, .label = "Either", .rect = {248, 20, 116, 20}},
};
// The access group ends at 158 + 48 = 206, and the tail follows after the same gap of 8 as in the
// cedar dialog. The total height is 214 + 236 = 450.
constexpr int hw_break_tail_y = 214;
constexpr auto hw_break_tail = moved(break_tail_items, hw_break_tail_y);
// The tail goes last so that OK and Close end the table, after the fields they act on. Number and
// Count come first and lie above y 42, where the first group of each breakpoint dialog begins.
constexpr auto set_hw_break_items = join_items(number_count_items, hw_break_head_items, hw_break_tail.items);

// Eof is off at opening: the file list starts disabled.
constexpr kit_item_def sw_break_head_items[] = {
    {.depth = 0, .name = "Type", .kind = kit_group, .label = "Condition code", .rect = {12, 42, 160, 52}},
    {.depth = 1, .name = "Bp_Type", .kind = kit_combo, .rect = {8, 20, 140, 22}},
    {.depth = 0, .name = "Addr", .kind = kit_group, .label = "Address", .rect = {180, 42, 328, 52}},
    {.depth = 1, .name = "Addr", .kind = kit_text_field, .rect = {8, 20, 308, 22}},
    {.depth = 0, .name = "Eof", .kind = kit_toggle, .label = "At the end of an input file", .rect = {12, 102, 240, 20}},
    {.depth = 0, .name = "File", .kind = kit_group, .label = "Input file", .rect = {12, 126, 496, 52}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "File", .kind = kit_combo, .rect = {8, 20, 120, 22}},
};
// The input file group ends at 126 + 52 = 178; with the gap of 8 the tail starts at 186, and the
// dialog is 186 + 236 = 422 high.
constexpr int sw_break_tail_y = 186;
constexpr auto sw_break_tail = moved(break_tail_items, sw_break_tail_y);
// In this head two groups share a name with the field inside them, Addr and File. The path tells
// them apart: Addr is the group and Addr/Addr the text field, File the group and File/File the
// combo. Renaming one of a pair changes only the matching part of the path.
constexpr auto set_sw_break_items = join_items(number_count_items, sw_break_head_items, sw_break_tail.items);

// ---- the run dialogs: the device list, then each one's items ----

constexpr kit_item_def device_list_items[] = {
    {.depth = 0, .name = "Device", .kind = kit_group, .label = "Devices", .rect = {12, 12, 120, 240}},
    {.depth = 1, .name = "Devices", .kind = kit_list, .rect = {8, 20, 104, 212}, .flags = kit_flag_multiple},
};

// Shared by all the dialogs with a device list, which have a fixed size of 420 by 264. The buttons
// end at 228 + 24 = 252 and 328 + 80 = 408, which leaves a margin of 12 below and at the right.
// The items of each dialog therefore have to end above y 228.
constexpr kit_item_def run_buttons[] = {
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {236, 228, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {328, 228, 80, 24}, .role = kit_role_close},
};

// The device group covers x 12 to 132, so the items of a run dialog start at x 144 and may reach
// 408, the right edge of the Close button. The field here uses that width fully: 208 + 200 = 408.
// It is a top-level row, so its path is just Address, while in Go_Testbed the field of that name
// is inside From.
constexpr kit_item_def until_own_items[] = {
    {.depth = 0, .name = "Address_Lab", .kind = kit_label, .label = "Address", .rect = {144, 14, 60, 20}},
    {.depth = 0, .name = "Address", .kind = kit_text_field, .rect = {208, 12, 200, 22}},
};
// The run dialogs are all joined in this order: list, own items, buttons. Each part starts with a
// row of depth 0, so none of the own items can fall into the Device group by accident.
constexpr auto until_testbed_items = join_items(device_list_items, until_own_items, run_buttons);

// This dialog has nothing to enter besides the device selection, so a label alone fills the place
// of the own items. No contract row names the label, and its text can change without touching the
// contract.
constexpr kit_item_def finish_own_items[] = {
    {.depth = 0, .name = "Finish_Lab", .kind = kit_label, .label = "Run to the end of the function", .rect = {144, 14, 264, 20}},
};
constexpr auto finish_testbed_items = join_items(device_list_items, finish_own_items, run_buttons);

// Instructions is the unit chosen at opening although Lines is listed first. The order gives the
// positions and the value gives the choice, so the default can change by moving the value, without
// reordering the rows. If both rows had the value, the exclusive group would open with two members
// marked.
constexpr kit_item_def count_unit_own_items[] = {
    {.depth = 0, .name = "Count_Lab", .kind = kit_label, .label = "Count", .rect = {144, 14, 50, 20}},
    {.depth = 0, .name = "Count", .kind = kit_int_field, .rect = {198, 12, 80, 22}, .value = 1},
    {.depth = 0, .name = "Increment", .kind = kit_exclusive, .label = "Unit", .rect = {144, 42, 264, 48}},
    {.depth = 1, .name = "Lines", .kind = kit_toggle, .label = "Lines", .rect = {8, 20, 110, 20}},
    {.depth = 1, .name = "Instructions", .kind = kit_toggle, .label = "Instructions", .rect = {122, 20, 120, 20}, .value = 1},
};
// Next_Testbed, Trace_Testbed and Step_Testbed all use this one table and differ only in name and
// title. A row changed here changes in all three, and the contract rows of each of them have to
// follow.
constexpr auto count_unit_testbed_items = join_items(device_list_items, count_unit_own_items, run_buttons);

// Two groups are nested here: Go_From is an exclusive group inside the plain group From, so its
// members are at depth 2 and its path is From/Go_From. Location is on, so the address field is
// open for input from the start. Go_Break is off, so the To group carries the disabled flag;
// turning Go_Break on by default would mean dropping that flag too.
constexpr kit_item_def go_own_items[] = {
    {.depth = 0, .name = "From", .kind = kit_group, .label = "Start", .rect = {144, 12, 264, 76}},
    {.depth = 1, .name = "Go_From", .kind = kit_exclusive, .rect = {8, 20, 248, 24}},
    {.depth = 2, .name = "Reset", .kind = kit_toggle, .label = "After reset", .rect = {0, 0, 110, 20}},
    {.depth = 2, .name = "Location", .kind = kit_toggle, .label = "At location", .rect = {114, 0, 120, 20}, .value = 1},
    {.depth = 1, .name = "Address_Lab", .kind = kit_label, .label = "Address", .rect = {8, 48, 60, 20}},
    {.depth = 1, .name = "Address", .kind = kit_text_field, .rect = {72, 46, 176, 22}},
    {.depth = 0, .name = "Go_Break", .kind = kit_toggle, .label = "Run to a breakpoint", .rect = {144, 96, 200, 20}},
    {.depth = 0, .name = "To", .kind = kit_group, .label = "Breakpoint", .rect = {144, 120, 264, 52}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Break_Num", .kind = kit_combo, .rect = {8, 20, 80, 22}},
    {.depth = 1, .name = "Count_Lab", .kind = kit_label, .label = "Occurrence", .rect = {96, 22, 76, 20}},
    {.depth = 1, .name = "Count", .kind = kit_int_field, .rect = {176, 20, 72, 22}, .value = 1},
};
// The own items reach down to 120 + 52 = 172, so they stay clear of the buttons at 228. Two fields
// of other run dialogs have longer paths here because they lie in groups: From/Address and
// To/Count.
constexpr auto go_testbed_items = join_items(device_list_items, go_own_items, run_buttons);

// ---- Device_JTAG: Type chosen at opening, its group enabled ----

constexpr kit_item_def device_jtag_own_items[] = {
    {.depth = 0, .name = "Option", .kind = kit_exclusive, .label = "Action", .rect = {144, 12, 264, 72}},
    {.depth = 1, .name = "Type", .kind = kit_toggle, .label = "Type and place", .rect = {8, 20, 124, 20}, .value = 1},
    {.depth = 1, .name = "On", .kind = kit_toggle, .label = "Switch on", .rect = {136, 20, 120, 20}},
    {.depth = 1, .name = "Off", .kind = kit_toggle, .label = "Switch off", .rect = {8, 44, 124, 20}},
    {.depth = 1, .name = "Remove", .kind = kit_toggle, .label = "Remove", .rect = {136, 44, 120, 20}},
    {.depth = 0, .name = "Dev_Type", .kind = kit_group, .label = "Type and place on the chain", .rect = {144, 92, 264, 128}},
    {.depth = 1, .name = "Device_Type_Lab", .kind = kit_label, .label = "Type", .rect = {8, 22, 80, 20}},
    {.depth = 1, .name = "Device_Type", .kind = kit_combo, .rect = {92, 20, 160, 22}},
    {.depth = 1, .name = "CC_Lab", .kind = kit_label, .label = "Converter", .rect = {8, 48, 80, 20}},
    {.depth = 1, .name = "CC", .kind = kit_combo, .rect = {92, 46, 80, 22}},
    {.depth = 1, .name = "TMS_Lab", .kind = kit_label, .label = "TMS line", .rect = {8, 74, 80, 20}},
    {.depth = 1, .name = "TMS", .kind = kit_combo, .rect = {92, 72, 80, 22}},
    {.depth = 1, .name = "Chain_Pos_Lab", .kind = kit_label, .label = "Position", .rect = {8, 100, 80, 20}},
    {.depth = 1, .name = "Chain_Pos", .kind = kit_combo, .rect = {92, 98, 80, 22}},
};
// The own items fill nearly all the space over the buttons: Option covers 12 to 84 and Dev_Type 92
// to 220, while the buttons begin at 228. One more line of fields in Dev_Type would run into them
// unless the dialog and the shared button rows changed as well.
constexpr auto device_jtag_items = join_items(device_list_items, device_jtag_own_items, run_buttons);

// ---- the I/O file dialogs: a named file at opening ----

constexpr kit_item_def iof_head_items[] = {
    {.depth = 0, .name = "File_Name", .kind = kit_group, .label = "File", .rect = {12, 12, 456, 52}},
    {.depth = 1, .name = "Select_File", .kind = kit_button, .label = "Select...", .rect = {8, 20, 80, 24}},
    {.depth = 1, .name = "File_Name", .kind = kit_text_field, .rect = {96, 21, 352, 22}},
    {.depth = 0, .name = "Number_Lab", .kind = kit_label, .label = "Number", .rect = {12, 76, 60, 20}},
    {.depth = 0, .name = "Number", .kind = kit_int_field, .rect = {76, 74, 64, 22}, .value = 1},
};

// Differs from the input version in the label and in the group name, which is why the two are
// separate tables: the field is found as Addr/Address here and as Address/Address there. Both have
// the same rectangles, so the parts that follow fit either one.
constexpr kit_item_def output_address_items[] = {
    {.depth = 0, .name = "Addr", .kind = kit_group, .label = "Program address of the output request", .rect = {12, 104, 456, 52}},
    {.depth = 1, .name = "Address", .kind = kit_text_field, .rect = {8, 20, 436, 22}},
};
// The group and its field share the name Address, so the plain path Address means the group and
// Address/Address the text field. Keep the rectangles equal to those of the output version, since
// the radix group below has a fixed y of 162.
constexpr kit_item_def input_address_items[] = {
    {.depth = 0, .name = "Address", .kind = kit_group, .label = "Program address of the input request", .rect = {12, 104, 456, 52}},
    {.depth = 1, .name = "Address", .kind = kit_text_field, .rect = {8, 20, 436, 22}},
};

// Five members: no member chosen at opening is the file's own radix.
constexpr kit_item_def iof_radix_items[] = {
    {.depth = 0, .name = "Radix", .kind = kit_exclusive, .label = "Radix", .rect = {12, 162, 456, 72}},
    {.depth = 1, .name = "Decimal", .kind = kit_toggle, .label = "Decimal", .rect = {8, 20, 140, 20}},
    {.depth = 1, .name = "Fractional", .kind = kit_toggle, .label = "Fractional", .rect = {152, 20, 140, 20}},
    {.depth = 1, .name = "Floating_Point", .kind = kit_toggle, .label = "Floating point", .rect = {296, 20, 140, 20}},
    {.depth = 1, .name = "Hexadecimal", .kind = kit_toggle, .label = "Hexadecimal", .rect = {8, 44, 140, 20}},
    {.depth = 1, .name = "Unsigned", .kind = kit_toggle, .label = "Unsigned", .rect = {152, 44, 140, 20}},
};

// A table of one row: only the group's name and label differ between the output and the input
// dialog, while its members are the same and come from iof_end_items. It has to be joined directly
// before that part, because the members have no parent of their own there.
constexpr kit_item_def output_target_head[] = {
    {.depth = 0, .name = "To", .kind = kit_exclusive, .label = "Destination", .rect = {12, 242, 456, 48}},
};
// Same place and size as the output group, but named From, so the contract lists the members File
// and Term under From for the input dialog and under To for the output dialog.
constexpr kit_item_def input_target_head[] = {
    {.depth = 0, .name = "From", .kind = kit_exclusive, .label = "Values from", .rect = {12, 242, 456, 48}},
};
// The first two rows are at depth 1 and belong to the group that ends the part before; starting a
// table with this part would leave them without a parent. The buttons end at 302 + 24 = 326 and
// 388 + 80 = 468, and a margin of 12 gives the 338 and 480 entered as the dialog size.
constexpr kit_item_def iof_end_items[] = {
    {.depth = 1, .name = "File", .kind = kit_toggle, .label = "File", .rect = {8, 20, 140, 20}, .value = 1},
    {.depth = 1, .name = "Term", .kind = kit_toggle, .label = "Terminal", .rect = {152, 20, 140, 20}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {296, 302, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {388, 302, 80, 24}, .role = kit_role_close},
};
// None of these parts goes through moved: their y values are already final and follow each other
// down the dialog, with the address group at 104, the radix group at 162, the destination at 242
// and the buttons at 302. A part made taller means editing the values of those after it.
constexpr auto output_open_items = join_items(iof_head_items, output_address_items, iof_radix_items, output_target_head, iof_end_items);
// Only the second and fourth parts differ from the output dialog. The name, number, radix and
// button rows are shared, so an edit to one of them reaches both dialogs.
constexpr auto input_open_items = join_items(iof_head_items, input_address_items, iof_radix_items, input_target_head, iof_end_items);

// One row for each dialog, with its class name equal to its resource name. The breakpoint heights
// are computed from the position of the tail and come to 612, 450 and 422; the other sizes are
// plain numbers that have to be kept in step with the button rows by hand. The name is also what
// the contract tables below use to refer to a dialog.
constexpr kit_resource resources[] = {
    {.name = "Set_HW_Break_cedar", .kind = kit_res_dialog, .class_name = "Set_HW_Break_cedar", .title = "Set Hardware Breakpoint", .width = 520, .height = cedar_tail_y + break_tail_height, .items = set_hw_break_cedar_items},
    {.name = "Set_HW_Break", .kind = kit_res_dialog, .class_name = "Set_HW_Break", .title = "Set Hardware Breakpoint", .width = 520, .height = hw_break_tail_y + break_tail_height, .items = set_hw_break_items},
    {.name = "Set_SW_Break", .kind = kit_res_dialog, .class_name = "Set_SW_Break", .title = "Set Software Breakpoint", .width = 520, .height = sw_break_tail_y + break_tail_height, .items = set_sw_break_items},
    {.name = "Until_Testbed", .kind = kit_res_dialog, .class_name = "Until_Testbed", .title = "Run Until", .width = 420, .height = 264, .items = until_testbed_items},
    {.name = "Finish_Testbed", .kind = kit_res_dialog, .class_name = "Finish_Testbed", .title = "Finish", .width = 420, .height = 264, .items = finish_testbed_items},
    {.name = "Next_Testbed", .kind = kit_res_dialog, .class_name = "Next_Testbed", .title = "Next", .width = 420, .height = 264, .items = count_unit_testbed_items},
    {.name = "Trace_Testbed", .kind = kit_res_dialog, .class_name = "Trace_Testbed", .title = "Trace", .width = 420, .height = 264, .items = count_unit_testbed_items},
    {.name = "Step_Testbed", .kind = kit_res_dialog, .class_name = "Step_Testbed", .title = "Step", .width = 420, .height = 264, .items = count_unit_testbed_items},
    {.name = "Go_Testbed", .kind = kit_res_dialog, .class_name = "Go_Testbed", .title = "Go", .width = 420, .height = 264, .items = go_testbed_items},
    {.name = "Device_JTAG", .kind = kit_res_dialog, .class_name = "Device_JTAG", .title = "Devices on the Chains", .width = 420, .height = 264, .items = device_jtag_items},
    {.name = "Output_Open_Testbed", .kind = kit_res_dialog, .class_name = "Output_Open_Testbed", .title = "Open Output File", .width = 480, .height = 338, .items = output_open_items},
    {.name = "Input_Open_Testbed", .kind = kit_res_dialog, .class_name = "Input_Open_Testbed", .title = "Open Input File", .width = 480, .height = 338, .items = input_open_items},
};

// A path is the chain of item names from the top level down, joined by slashes: in the cedar
// dialog the Addr row inside First_Condition is First_Condition/Addr. Renaming an item, moving it
// into another group or changing its kind in a layout table therefore makes its row here wrong,
// and the two have to be edited together. Groups are listed too, for example Second_Condition, To
// and Dev_Type, which are enabled and disabled as a whole.
constexpr kit_contract_item contract_items[] = {
    {.resource = "Set_HW_Break_cedar", .path = "Number", .kind = kit_int_field},
    {.resource = "Set_HW_Break_cedar", .path = "Count", .kind = kit_int_field},
    {.resource = "Set_HW_Break_cedar", .path = "Type/Bp_Type", .kind = kit_combo},
    {.resource = "Set_HW_Break_cedar", .path = "Type/Bp_Space", .kind = kit_combo},
    {.resource = "Set_HW_Break_cedar", .path = "First_Condition/Addr", .kind = kit_text_field},
    {.resource = "Set_HW_Break_cedar", .path = "Second_Condition", .kind = kit_group},
    {.resource = "Set_HW_Break_cedar", .path = "Second_Condition/Addr", .kind = kit_text_field},
    {.resource = "Set_HW_Break_cedar", .path = "Expr/Expression", .kind = kit_text_field},
    {.resource = "Set_HW_Break_cedar", .path = "Cmd", .kind = kit_group},
    {.resource = "Set_HW_Break_cedar", .path = "Cmd/Command_Text", .kind = kit_text_field},
    {.resource = "Set_HW_Break", .path = "Number", .kind = kit_int_field},
    {.resource = "Set_HW_Break", .path = "Count", .kind = kit_int_field},
    {.resource = "Set_HW_Break", .path = "Type/Bp_Type", .kind = kit_combo},
    {.resource = "Set_HW_Break", .path = "Mem/Space", .kind = kit_combo},
    {.resource = "Set_HW_Break", .path = "Mem/Start_Addr", .kind = kit_text_field},
    {.resource = "Set_HW_Break", .path = "Mem/End_Addr", .kind = kit_text_field},
    {.resource = "Set_HW_Break", .path = "Expr/Expression", .kind = kit_text_field},
    {.resource = "Set_HW_Break", .path = "Cmd/Command_Text", .kind = kit_text_field},
    {.resource = "Set_SW_Break", .path = "Number", .kind = kit_int_field},
    {.resource = "Set_SW_Break", .path = "Count", .kind = kit_int_field},
    {.resource = "Set_SW_Break", .path = "Eof", .kind = kit_toggle},
    {.resource = "Set_SW_Break", .path = "Type/Bp_Type", .kind = kit_combo},
    {.resource = "Set_SW_Break", .path = "Addr/Addr", .kind = kit_text_field},
    {.resource = "Set_SW_Break", .path = "File/File", .kind = kit_combo},
    {.resource = "Set_SW_Break", .path = "Expr/Expression", .kind = kit_text_field},
    {.resource = "Set_SW_Break", .path = "Cmd/Command_Text", .kind = kit_text_field},
    {.resource = "Until_Testbed", .path = "Device/Devices", .kind = kit_list},
    {.resource = "Until_Testbed", .path = "Address", .kind = kit_text_field},
    {.resource = "Finish_Testbed", .path = "Device/Devices", .kind = kit_list},
    {.resource = "Next_Testbed", .path = "Device/Devices", .kind = kit_list},
    {.resource = "Next_Testbed", .path = "Count", .kind = kit_int_field},
    {.resource = "Trace_Testbed", .path = "Count", .kind = kit_int_field},
    {.resource = "Step_Testbed", .path = "Count", .kind = kit_int_field},
    {.resource = "Go_Testbed", .path = "Device/Devices", .kind = kit_list},
    {.resource = "Go_Testbed", .path = "From/Address", .kind = kit_text_field},
    {.resource = "Go_Testbed", .path = "From/Address_Lab", .kind = kit_label},
    {.resource = "Go_Testbed", .path = "Go_Break", .kind = kit_toggle},
    {.resource = "Go_Testbed", .path = "To", .kind = kit_group},
    {.resource = "Go_Testbed", .path = "To/Break_Num", .kind = kit_combo},
    {.resource = "Go_Testbed", .path = "To/Count", .kind = kit_int_field},
    {.resource = "Device_JTAG", .path = "Device/Devices", .kind = kit_list},
    {.resource = "Device_JTAG", .path = "Dev_Type", .kind = kit_group},
    {.resource = "Device_JTAG", .path = "Dev_Type/Device_Type", .kind = kit_combo},
    {.resource = "Device_JTAG", .path = "Dev_Type/CC", .kind = kit_combo},
    {.resource = "Device_JTAG", .path = "Dev_Type/TMS", .kind = kit_combo},
    {.resource = "Device_JTAG", .path = "Dev_Type/Chain_Pos", .kind = kit_combo},
    {.resource = "Output_Open_Testbed", .path = "File_Name/Select_File", .kind = kit_button},
    {.resource = "Output_Open_Testbed", .path = "File_Name/File_Name", .kind = kit_text_field},
    {.resource = "Output_Open_Testbed", .path = "Number", .kind = kit_int_field},
    {.resource = "Output_Open_Testbed", .path = "Addr/Address", .kind = kit_text_field},
    {.resource = "Input_Open_Testbed", .path = "File_Name/Select_File", .kind = kit_button},
    {.resource = "Input_Open_Testbed", .path = "File_Name/File_Name", .kind = kit_text_field},
    {.resource = "Input_Open_Testbed", .path = "Number", .kind = kit_int_field},
    {.resource = "Input_Open_Testbed", .path = "Address/Address", .kind = kit_text_field},
};

// The names are separated by bars and stand in the same order as the toggle rows of the group. For
// Action, Command is the fourth name and Inc1 the fifth, just as in break_tail_items. Swapping two
// rows in a layout table moves their positions, so it needs the same swap here and in the code
// that reads the position. A nested group is given by its path, as From/Go_From is.
constexpr kit_contract_members contract_members[] = {
    {.resource = "Set_HW_Break_cedar", .group = "First_Condition/Access", .members = "Read|Write|Read_Write"},
    {.resource = "Set_HW_Break_cedar", .group = "First_Condition/Qualifier", .members = "Equal|Not_Equal|Greater|Less"},
    {.resource = "Set_HW_Break_cedar", .group = "Second_Condition/Access", .members = "Read|Write|Read_Write"},
    {.resource = "Set_HW_Break_cedar", .group = "Second_Condition/Qualifier", .members = "Equal|Not_Equal|Greater|Less"},
    {.resource = "Set_HW_Break_cedar", .group = "Option", .members = "And|Or|Then|Only"},
    {.resource = "Set_HW_Break_cedar", .group = "Action", .members = "Halt|Note|Show|Command|Inc1|Inc2|Inc3|Inc4"},
    {.resource = "Set_HW_Break", .group = "Access", .members = "Read|Write|Read_Write"},
    {.resource = "Set_HW_Break", .group = "Action", .members = "Halt|Note|Show|Command|Inc1|Inc2|Inc3|Inc4"},
    {.resource = "Set_SW_Break", .group = "Action", .members = "Halt|Note|Show|Command|Inc1|Inc2|Inc3|Inc4"},
    {.resource = "Next_Testbed", .group = "Increment", .members = "Lines|Instructions"},
    {.resource = "Trace_Testbed", .group = "Increment", .members = "Lines|Instructions"},
    {.resource = "Step_Testbed", .group = "Increment", .members = "Lines|Instructions"},
    {.resource = "Go_Testbed", .group = "From/Go_From", .members = "Reset|Location"},
    {.resource = "Device_JTAG", .group = "Option", .members = "Type|On|Off|Remove"},
    {.resource = "Output_Open_Testbed", .group = "Radix", .members = "Decimal|Fractional|Floating_Point|Hexadecimal|Unsigned"},
    {.resource = "Output_Open_Testbed", .group = "To", .members = "File|Term"},
    {.resource = "Input_Open_Testbed", .group = "Radix", .members = "Decimal|Fractional|Floating_Point|Hexadecimal|Unsigned"},
    {.resource = "Input_Open_Testbed", .group = "From", .members = "File|Term"},
};

} // namespace

// Can be called more than once: the first call adds the whole table, and later calls find it and
// do nothing.
void hw_register_dialog_resources()
{
    // One name stands for the whole set, since all the rows are added by a single call. If this
    // dialog were renamed in the table but not here, the lookup would no longer find it and every
    // call would add the rows again. If a resource of this name were already registered from
    // elsewhere, none of the dialogs here would be added.
    if (!kit_find_resource("Set_HW_Break_cedar"))
        kit_add_resources(resources);
}

// The span refers to a constant array with static storage, so it stays valid for the whole run and
// the caller has nothing to free. It does not depend on hw_register_dialog_resources having been
// called.
std::span<const kit_contract_item> hw_dialog_contract_items() { return contract_items; }
// Returned as a view in the same way. Its rows cover only exclusive groups, whose member order
// matters; single toggles such as Eof and Go_Break are in the item rows instead.
std::span<const kit_contract_members> hw_dialog_contract_members() { return contract_members; }
