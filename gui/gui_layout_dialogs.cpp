// Layout tables of the command dialogs, with the contract rows of the
// items and member orders their code finds by name.  Every dialog ends in
// an OK button (runs its line; the dialog stays) and a Close button.
// Integer fields take any number: the command's check decides (a number
// out of its range gets the checker's message, as typed).
// Members of exclusive groups are listed in the order that gives their
// positions, whatever their place on screen (Set_Break's Execute is the
// last access member but shows first in its row of four).
//
//   Set_Break
//   +-------------------------------------------+
//   | Number [  ]                               |
//   | Kind:    (Memory) (Register) (Expression) |
//   | Memory:  Space [  ] Start [ ] End [ ]     |
//   | Register: [Reg_Combo]                     |
//   | Expression: [Expression]                  |
//   | Access:  r w rw execute / dr dw drw       |
//   | Action:  h n s x / i1 i2 i3 i4            |
//   | Command: [Command_Text]                   |
//   |                              [OK] [Close] |
//   +-------------------------------------------+
#include "gui/gui_resources.h"

#include <algorithm>
#include <array>

#include "platform/kit/kit_layout.h"

namespace {

// Rectangles of depth 1 items count from the corner of the group above them: Decimal at 8, 20 in a
// group at 12, 74 appears at 20, 94 in the dialog. An item belongs to the nearest earlier row of
// smaller depth, so moving a row can move it into another group. The six radix members give
// positions one to six, with Default as the sixth and on at opening. The window number opens as 1.
constexpr kit_item_def watch_win_items[] = {
    {.depth = 0, .name = "Win_Num_Lab", .kind = kit_label, .label = "Window", .rect = {12, 14, 80, 20}},
    {.depth = 0, .name = "Win_Num", .kind = kit_int_field, .rect = {96, 12, 64, 22}, .value = 1},
    {.depth = 0, .name = "Expression_Lab", .kind = kit_label, .label = "Expression", .rect = {12, 44, 80, 20}},
    {.depth = 0, .name = "Expression", .kind = kit_text_field, .rect = {96, 42, 300, 22}},
    {.depth = 0, .name = "Radix", .kind = kit_exclusive, .label = "Radix", .rect = {12, 74, 384, 72}},
    {.depth = 1, .name = "Decimal", .kind = kit_toggle, .label = "Decimal", .rect = {8, 20, 108, 20}},
    {.depth = 1, .name = "Fractional", .kind = kit_toggle, .label = "Fractional", .rect = {120, 20, 108, 20}},
    {.depth = 1, .name = "Floating_Point", .kind = kit_toggle, .label = "Floating point", .rect = {232, 20, 108, 20}},
    {.depth = 1, .name = "Hexadecimal", .kind = kit_toggle, .label = "Hexadecimal", .rect = {8, 44, 108, 20}},
    {.depth = 1, .name = "Unsigned", .kind = kit_toggle, .label = "Unsigned", .rect = {120, 44, 108, 20}},
    {.depth = 1, .name = "Default", .kind = kit_toggle, .label = "Default", .rect = {232, 44, 108, 20}, .value = 1},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {220, 160, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {312, 160, 80, 24}, .role = kit_role_close},
};

// The combo gets no entries from the table, so the list of memories has to come from the dialog's
// code, which finds it as Memory_Map. The two buttons carry roles, and no contract row names them,
// here or in the other dialogs. The combo sets the width: 86 + 370 plus a margin of 12 makes 468.
constexpr kit_item_def memory_win_items[] = {
    {.depth = 0, .name = "Memory_Map_Lab", .kind = kit_label, .label = "Memory", .rect = {12, 14, 70, 20}},
    {.depth = 0, .name = "Memory_Map", .kind = kit_combo, .rect = {86, 12, 370, 22}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {280, 60, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {372, 60, 80, 24}, .role = kit_role_close},
};

// The Memory_Win layout with a combo 140 narrower: the window goes from 468 to 328 and both
// buttons move left by the same 140, from 280 to 140 and from 372 to 232. The text shown says
// Registers while the item is called Peripheral. The label may be reworded freely, but the name is
// the one the contract lists.
constexpr kit_item_def register_win_items[] = {
    {.depth = 0, .name = "Peripheral_Lab", .kind = kit_label, .label = "Registers", .rect = {12, 14, 70, 20}},
    {.depth = 0, .name = "Peripheral", .kind = kit_combo, .rect = {86, 12, 230, 22}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {140, 60, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {232, 60, 80, 24}, .role = kit_role_close},
};

// Watch_Win without the window number, so everything else sits 30 higher: the expression moves
// from 42 to 12, the radix group from 74 to 44, the buttons from 160 to 130 and the height from
// 196 to 166. The radix members keep the order they have in Watch_Win, and the contract holds the
// same member string for both dialogs. A radix added to one does not reach the other.
constexpr kit_item_def add_watch_items[] = {
    {.depth = 0, .name = "Expression_Lab", .kind = kit_label, .label = "Expression", .rect = {12, 14, 80, 20}},
    {.depth = 0, .name = "Expression", .kind = kit_text_field, .rect = {96, 12, 300, 22}},
    {.depth = 0, .name = "Radix", .kind = kit_exclusive, .label = "Radix", .rect = {12, 44, 384, 72}},
    {.depth = 1, .name = "Decimal", .kind = kit_toggle, .label = "Decimal", .rect = {8, 20, 108, 20}},
    {.depth = 1, .name = "Fractional", .kind = kit_toggle, .label = "Fractional", .rect = {120, 20, 108, 20}},
    {.depth = 1, .name = "Floating_Point", .kind = kit_toggle, .label = "Floating point", .rect = {232, 20, 108, 20}},
    {.depth = 1, .name = "Hexadecimal", .kind = kit_toggle, .label = "Hexadecimal", .rect = {8, 44, 108, 20}},
    {.depth = 1, .name = "Unsigned", .kind = kit_toggle, .label = "Unsigned", .rect = {120, 44, 108, 20}},
    {.depth = 1, .name = "Default", .kind = kit_toggle, .label = "Default", .rect = {232, 44, 108, 20}, .value = 1},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {220, 130, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {312, 130, 80, 24}, .role = kit_role_close},
};

// An expression and nothing else, with no choice of radix. The buttons stand at 60 although the
// field ends at 34, which gives the same height of 96 as the other dialogs with a single field,
// such as Memory_Win and Down. The resource is called Type, as are a group in Set_Break and a
// toggle in Device; paths are looked up within one resource, so these do not collide.
constexpr kit_item_def type_items[] = {
    {.depth = 0, .name = "Expression_Lab", .kind = kit_label, .label = "Expression", .rect = {12, 14, 80, 20}},
    {.depth = 0, .name = "Expression", .kind = kit_text_field, .rect = {96, 12, 300, 22}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {220, 60, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {312, 60, 80, 24}, .role = kit_role_close},
};

// The opening state has to agree with itself. Memory is the selected kind, so Mem is enabled while
// Reg and Expr carry the disabled flag, and Halt is the selected action, so Cmd is disabled too.
// Moving a value of 1 to another toggle means moving the matching flag as well. Expression occurs
// twice, as a toggle in Type and as a field in Expr, and only the group in the path,
// Expr/Expression, tells them apart. Execute is the seventh access member although it is drawn at
// the end of the first row.
constexpr kit_item_def set_break_items[] = {
    {.depth = 0, .name = "Number_Lab", .kind = kit_label, .label = "Number", .rect = {12, 14, 60, 20}},
    {.depth = 0, .name = "Number", .kind = kit_int_field, .rect = {76, 12, 64, 22}, .value = 1},
    {.depth = 0, .name = "Type", .kind = kit_exclusive, .label = "Kind", .rect = {12, 42, 436, 48}},
    {.depth = 1, .name = "Memory", .kind = kit_toggle, .label = "Memory", .rect = {8, 20, 136, 20}, .value = 1},
    {.depth = 1, .name = "Register", .kind = kit_toggle, .label = "Register", .rect = {148, 20, 136, 20}},
    {.depth = 1, .name = "Expression", .kind = kit_toggle, .label = "Expression", .rect = {288, 20, 136, 20}},
    {.depth = 0, .name = "Mem", .kind = kit_group, .label = "Memory", .rect = {12, 96, 436, 52}},
    {.depth = 1, .name = "Space_Lab", .kind = kit_label, .label = "Space", .rect = {8, 22, 44, 20}},
    {.depth = 1, .name = "Space", .kind = kit_combo, .rect = {52, 20, 100, 22}},
    {.depth = 1, .name = "Start_Lab", .kind = kit_label, .label = "Start", .rect = {160, 22, 36, 20}},
    {.depth = 1, .name = "Start_Addr", .kind = kit_text_field, .rect = {198, 20, 96, 22}},
    {.depth = 1, .name = "End_Lab", .kind = kit_label, .label = "End", .rect = {302, 22, 30, 20}},
    {.depth = 1, .name = "End_Addr", .kind = kit_text_field, .rect = {334, 20, 94, 22}},
    {.depth = 0, .name = "Reg", .kind = kit_group, .label = "Register", .rect = {12, 154, 436, 52}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Reg_Combo", .kind = kit_combo, .rect = {8, 20, 160, 22}},
    {.depth = 0, .name = "Expr", .kind = kit_group, .label = "Expression", .rect = {12, 212, 436, 52}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Expression", .kind = kit_text_field, .rect = {8, 20, 420, 22}},
    {.depth = 0, .name = "Access", .kind = kit_exclusive, .label = "Access", .rect = {12, 270, 436, 72}},
    {.depth = 1, .name = "Read", .kind = kit_toggle, .label = "Read", .rect = {8, 20, 102, 20}},
    {.depth = 1, .name = "Write", .kind = kit_toggle, .label = "Write", .rect = {114, 20, 102, 20}},
    {.depth = 1, .name = "Read_Write", .kind = kit_toggle, .label = "Read/write", .rect = {220, 20, 102, 20}},
    {.depth = 1, .name = "DMA_Read", .kind = kit_toggle, .label = "DMA read", .rect = {8, 44, 102, 20}},
    {.depth = 1, .name = "DMA_Write", .kind = kit_toggle, .label = "DMA write", .rect = {114, 44, 102, 20}},
    {.depth = 1, .name = "DMA_Read_Write", .kind = kit_toggle, .label = "DMA access", .rect = {220, 44, 102, 20}},
    {.depth = 1, .name = "Execute", .kind = kit_toggle, .label = "Execute", .rect = {326, 20, 102, 20}, .value = 1},
    {.depth = 0, .name = "Action", .kind = kit_exclusive, .label = "Action", .rect = {12, 348, 436, 72}},
    {.depth = 1, .name = "Halt", .kind = kit_toggle, .label = "Halt", .rect = {8, 20, 102, 20}, .value = 1},
    {.depth = 1, .name = "Note", .kind = kit_toggle, .label = "Note", .rect = {114, 20, 102, 20}},
    {.depth = 1, .name = "Show", .kind = kit_toggle, .label = "Show", .rect = {220, 20, 102, 20}},
    {.depth = 1, .name = "Command", .kind = kit_toggle, .label = "Command", .rect = {326, 20, 102, 20}},
    {.depth = 1, .name = "Inc1", .kind = kit_toggle, .label = "Count 1", .rect = {8, 44, 102, 20}},
    {.depth = 1, .name = "Inc2", .kind = kit_toggle, .label = "Count 2", .rect = {114, 44, 102, 20}},
    {.depth = 1, .name = "Inc3", .kind = kit_toggle, .label = "Count 3", .rect = {220, 44, 102, 20}},
    {.depth = 1, .name = "Inc4", .kind = kit_toggle, .label = "Count 4", .rect = {326, 44, 102, 20}},
    {.depth = 0, .name = "Cmd", .kind = kit_group, .label = "Command", .rect = {12, 426, 436, 52}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Command_Text", .kind = kit_text_field, .rect = {8, 20, 420, 22}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {272, 490, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {364, 490, 80, 24}, .role = kit_role_close},
};

// The breakpoint and watch lists.
constexpr kit_item_def number_list_items[] = {
    {.depth = 0, .name = "Number", .kind = kit_list, .rect = {12, 12, 196, 172}, .flags = kit_flag_multiple},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {32, 196, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {124, 196, 80, 24}, .role = kit_role_close},
};

// Nine exclusive modes, three to a row, listed so that the position counted from 0 equals the
// digit in the name. The place follows from the same number: M5 is in row 1, column 2, so x is 8 +
// 2 * 88 = 184 and y is 20 + 24 = 44. Keep the list in numeric order, since the contract fixes it
// as M0 to M8. M0 is selected at opening.
constexpr kit_item_def reset_items[] = {
    {.depth = 0, .name = "Mode", .kind = kit_exclusive, .label = "Mode", .rect = {12, 12, 276, 84}},
    {.depth = 1, .name = "M0", .kind = kit_toggle, .label = "Mode 0", .rect = {8, 20, 84, 20}, .value = 1},
    {.depth = 1, .name = "M1", .kind = kit_toggle, .label = "Mode 1", .rect = {96, 20, 84, 20}},
    {.depth = 1, .name = "M2", .kind = kit_toggle, .label = "Mode 2", .rect = {184, 20, 84, 20}},
    {.depth = 1, .name = "M3", .kind = kit_toggle, .label = "Mode 3", .rect = {8, 44, 84, 20}},
    {.depth = 1, .name = "M4", .kind = kit_toggle, .label = "Mode 4", .rect = {96, 44, 84, 20}},
    {.depth = 1, .name = "M5", .kind = kit_toggle, .label = "Mode 5", .rect = {184, 44, 84, 20}},
    {.depth = 1, .name = "M6", .kind = kit_toggle, .label = "Mode 6", .rect = {8, 68, 84, 20}},
    {.depth = 1, .name = "M7", .kind = kit_toggle, .label = "Mode 7", .rect = {96, 68, 84, 20}},
    {.depth = 1, .name = "M8", .kind = kit_toggle, .label = "Mode 8", .rect = {184, 68, 84, 20}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {112, 104, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {204, 104, 80, 24}, .role = kit_role_close},
};

// Forever starts off, and to match it the Count field starts enabled with 1. Forever is a toggle
// on its own, not a member of an exclusive group, so it has its own row among the contract items
// and none among the member orders. The label Count_Lab is not in the contract, so its name
// matters only in this table.
constexpr kit_item_def wait_items[] = {
    {.depth = 0, .name = "Forever", .kind = kit_toggle, .label = "Until stopped", .rect = {12, 12, 120, 20}},
    {.depth = 0, .name = "Count_Lab", .kind = kit_label, .label = "Seconds", .rect = {12, 40, 60, 20}},
    {.depth = 0, .name = "Count", .kind = kit_int_field, .rect = {76, 38, 64, 22}, .value = 1},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {72, 68, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {164, 68, 80, 24}, .role = kit_role_close},
};

// Address_Lab is one of the two labels the contract of these dialogs names, the other being the
// address label in Go. Its name is therefore as binding as that of the field beside it, while
// other labels here can be renamed freely. Halt is an independent toggle that starts off, unlike
// the Halt in Set_Break, which is one choice out of an exclusive group.
constexpr kit_item_def until_items[] = {
    {.depth = 0, .name = "Address_Lab", .kind = kit_label, .label = "Address", .rect = {12, 14, 60, 20}},
    {.depth = 0, .name = "Address", .kind = kit_text_field, .rect = {76, 12, 272, 22}},
    {.depth = 0, .name = "Halt", .kind = kit_toggle, .label = "Halt at breakpoints", .rect = {12, 40, 200, 20}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {172, 68, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {264, 68, 80, 24}, .role = kit_role_close},
};

// Same geometry as the Trace and Step table but without the Cycles member, which is why it is a
// table of its own. Lines is first and Instructions second in both, so these two positions mean
// the same in all three dialogs, and Cycles comes third where it exists. A further unit has to go
// to the end to keep that true. Instructions is selected at opening.
constexpr kit_item_def next_items[] = {
    {.depth = 0, .name = "Count_Lab", .kind = kit_label, .label = "Count", .rect = {12, 14, 50, 20}},
    {.depth = 0, .name = "Count", .kind = kit_int_field, .rect = {66, 12, 80, 22}, .value = 1},
    {.depth = 0, .name = "Increment", .kind = kit_exclusive, .label = "Unit", .rect = {12, 42, 316, 48}},
    {.depth = 1, .name = "Lines", .kind = kit_toggle, .label = "Lines", .rect = {8, 20, 96, 20}},
    {.depth = 1, .name = "Instructions", .kind = kit_toggle, .label = "Instructions", .rect = {108, 20, 96, 20}, .value = 1},
    {.depth = 0, .name = "Halt", .kind = kit_toggle, .label = "Halt at breakpoints", .rect = {12, 98, 200, 20}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {152, 128, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {244, 128, 80, 24}, .role = kit_role_close},
};

// Trace and Step.
constexpr kit_item_def count_unit_cycles_items[] = {
    {.depth = 0, .name = "Count_Lab", .kind = kit_label, .label = "Count", .rect = {12, 14, 50, 20}},
    {.depth = 0, .name = "Count", .kind = kit_int_field, .rect = {66, 12, 80, 22}, .value = 1},
    {.depth = 0, .name = "Increment", .kind = kit_exclusive, .label = "Unit", .rect = {12, 42, 316, 48}},
    {.depth = 1, .name = "Lines", .kind = kit_toggle, .label = "Lines", .rect = {8, 20, 96, 20}},
    {.depth = 1, .name = "Instructions", .kind = kit_toggle, .label = "Instructions", .rect = {108, 20, 96, 20}, .value = 1},
    {.depth = 1, .name = "Cycles", .kind = kit_toggle, .label = "Cycles", .rect = {208, 20, 96, 20}},
    {.depth = 0, .name = "Halt", .kind = kit_toggle, .label = "Halt at breakpoints", .rect = {12, 98, 200, 20}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {152, 128, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {244, 128, 80, 24}, .role = kit_role_close},
};

// The only table with three depths. The exclusive group Go_From holds just the two toggles and
// sits inside the From frame, so the address label and field can share the frame without being
// members of the choice. Offsets add up over the levels: Location appears at x 12 + 8 + 124 = 144
// and y 12 + 20 + 0 = 32. The path has two steps, From/Go_From. Location is on, so the address
// starts enabled; Go_Break is off, so the To group starts disabled.
constexpr kit_item_def go_items[] = {
    {.depth = 0, .name = "From", .kind = kit_group, .label = "Start", .rect = {12, 12, 376, 76}},
    {.depth = 1, .name = "Go_From", .kind = kit_exclusive, .rect = {8, 20, 360, 24}},
    {.depth = 2, .name = "Reset", .kind = kit_toggle, .label = "After reset", .rect = {0, 0, 120, 20}},
    {.depth = 2, .name = "Location", .kind = kit_toggle, .label = "At location", .rect = {124, 0, 120, 20}, .value = 1},
    {.depth = 1, .name = "Address_Lab", .kind = kit_label, .label = "Address", .rect = {8, 48, 60, 20}},
    {.depth = 1, .name = "Address", .kind = kit_text_field, .rect = {72, 46, 296, 22}},
    {.depth = 0, .name = "Go_Break", .kind = kit_toggle, .label = "Run to a breakpoint", .rect = {12, 96, 200, 20}},
    {.depth = 0, .name = "To", .kind = kit_group, .label = "Breakpoint", .rect = {12, 120, 376, 52}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Break_Num", .kind = kit_combo, .rect = {8, 20, 100, 22}},
    {.depth = 1, .name = "Count_Lab", .kind = kit_label, .label = "Occurrence", .rect = {124, 22, 80, 20}},
    {.depth = 1, .name = "Count", .kind = kit_int_field, .rect = {208, 20, 80, 22}, .value = 1},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {212, 192, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {304, 192, 80, 24}, .role = kit_role_close},
};

// Down and Up.
constexpr kit_item_def frames_items[] = {
    {.depth = 0, .name = "Count_Lab", .kind = kit_label, .label = "Frames", .rect = {12, 14, 60, 20}},
    {.depth = 0, .name = "Count", .kind = kit_int_field, .rect = {76, 12, 80, 22}, .value = 1},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {52, 60, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {144, 60, 80, 24}, .role = kit_role_close},
};

// Type is the selected action, and the Dev_Type group is enabled to go with it. The list allows
// several devices to be selected, so one action can apply to more than one. Names are close to
// each other here: the group is Device, the list in it is Devices, and the path is Device/Devices.
// The four actions stand in one column, 24 apart, in the order of their positions: Remove, the
// fourth, is at 20 + 3 * 24 = 92.
constexpr kit_item_def device_items[] = {
    {.depth = 0, .name = "Device", .kind = kit_group, .label = "Devices", .rect = {12, 12, 120, 240}},
    {.depth = 1, .name = "Devices", .kind = kit_list, .rect = {8, 20, 104, 212}, .flags = kit_flag_multiple},
    {.depth = 0, .name = "Option", .kind = kit_exclusive, .label = "Action", .rect = {144, 12, 204, 120}},
    {.depth = 1, .name = "Type", .kind = kit_toggle, .label = "Create of type", .rect = {8, 20, 186, 20}, .value = 1},
    {.depth = 1, .name = "On", .kind = kit_toggle, .label = "Switch on", .rect = {8, 44, 186, 20}},
    {.depth = 1, .name = "Off", .kind = kit_toggle, .label = "Switch off", .rect = {8, 68, 186, 20}},
    {.depth = 1, .name = "Remove", .kind = kit_toggle, .label = "Remove", .rect = {8, 92, 186, 20}},
    {.depth = 0, .name = "Dev_Type", .kind = kit_group, .label = "Type", .rect = {144, 140, 204, 52}},
    {.depth = 1, .name = "Device_Type", .kind = kit_combo, .rect = {8, 20, 188, 22}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {172, 264, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {264, 264, 80, 24}, .role = kit_role_close},
};

// Picks one device, so it uses a combo where the Device dialog has a list with multiple selection.
// The item is called Dev_List in spite of being a combo, and the contract row gives its kind as
// kit_combo. The buttons stand where Down and Up have theirs, as all three windows are 240 by 96.
constexpr kit_item_def set_device_items[] = {
    {.depth = 0, .name = "Dev_List_Lab", .kind = kit_label, .label = "Device", .rect = {12, 14, 50, 20}},
    {.depth = 0, .name = "Dev_List", .kind = kit_combo, .rect = {66, 12, 120, 22}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {52, 60, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {144, 60, 80, 24}, .role = kit_role_close},
};

// The radix order is not that of the watch dialogs: Hexadecimal is second here and fourth there,
// while Fractional is third here and second there. A position read from one dialog must not be
// interpreted with the table of another. There is no Default member, and Hexadecimal is on at
// opening. The Memory and Regs groups both start enabled, as neither depends on the radix choice,
// and several registers can be selected.
constexpr kit_item_def set_radix_items[] = {
    {.depth = 0, .name = "Radix", .kind = kit_exclusive, .label = "Radix", .rect = {12, 12, 416, 72}},
    {.depth = 1, .name = "Decimal", .kind = kit_toggle, .label = "Decimal", .rect = {8, 20, 130, 20}},
    {.depth = 1, .name = "Hexadecimal", .kind = kit_toggle, .label = "Hexadecimal", .rect = {142, 20, 130, 20}, .value = 1},
    {.depth = 1, .name = "Fractional", .kind = kit_toggle, .label = "Fractional", .rect = {276, 20, 130, 20}},
    {.depth = 1, .name = "Floating_Point", .kind = kit_toggle, .label = "Floating point", .rect = {8, 44, 130, 20}},
    {.depth = 1, .name = "Unsigned", .kind = kit_toggle, .label = "Unsigned", .rect = {142, 44, 130, 20}},
    {.depth = 0, .name = "Memory", .kind = kit_group, .label = "Memory", .rect = {12, 90, 416, 80}},
    {.depth = 1, .name = "Memory_Map_Lab", .kind = kit_label, .label = "Space", .rect = {8, 22, 44, 20}},
    {.depth = 1, .name = "Memory_Map", .kind = kit_combo, .rect = {56, 20, 120, 22}},
    {.depth = 1, .name = "Start_Lab", .kind = kit_label, .label = "Start", .rect = {8, 50, 44, 20}},
    {.depth = 1, .name = "Start_Addr", .kind = kit_text_field, .rect = {56, 48, 150, 22}},
    {.depth = 1, .name = "End_Lab", .kind = kit_label, .label = "End", .rect = {214, 50, 30, 20}},
    {.depth = 1, .name = "End_Addr", .kind = kit_text_field, .rect = {248, 48, 160, 22}},
    {.depth = 0, .name = "Regs", .kind = kit_group, .label = "Registers", .rect = {12, 176, 416, 106}},
    {.depth = 1, .name = "Registers", .kind = kit_list, .rect = {8, 20, 400, 78}, .flags = kit_flag_multiple},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {252, 294, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {344, 294, 80, 24}, .role = kit_role_close},
};

// Four radices with an order of their own: Unsigned is third here but fifth in Set_Radix, and
// Binary is fourth here but first in Evaluate. Fractional and floating point are not offered, nor
// is a Default member. The contract string for this group has to change together with these rows.
constexpr kit_item_def set_def_radix_items[] = {
    {.depth = 0, .name = "Radix", .kind = kit_exclusive, .label = "Radix", .rect = {12, 12, 236, 72}},
    {.depth = 1, .name = "Decimal", .kind = kit_toggle, .label = "Decimal", .rect = {8, 20, 108, 20}},
    {.depth = 1, .name = "Hexadecimal", .kind = kit_toggle, .label = "Hexadecimal", .rect = {120, 20, 108, 20}, .value = 1},
    {.depth = 1, .name = "Unsigned", .kind = kit_toggle, .label = "Unsigned", .rect = {8, 44, 108, 20}},
    {.depth = 1, .name = "Binary", .kind = kit_toggle, .label = "Binary", .rect = {120, 44, 108, 20}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {72, 100, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {164, 100, 80, 24}, .role = kit_role_close},
};

// The destination has a space and a start but no end, so the length of the copy can come only from
// the source range. Both groups use the same inner rectangles, and the To group lies 88 lower: its
// start field appears at 100 + 48 = 148 against 12 + 48 = 60. The item names carry a From_ or To_
// prefix besides standing in separate groups, and the contract paths repeat both, as in
// From/From_Start_Address.
constexpr kit_item_def copy_mem_items[] = {
    {.depth = 0, .name = "From", .kind = kit_group, .label = "From", .rect = {12, 12, 416, 80}},
    {.depth = 1, .name = "From_Space_Lab", .kind = kit_label, .label = "Space", .rect = {8, 22, 44, 20}},
    {.depth = 1, .name = "From_Memory_Space", .kind = kit_combo, .rect = {56, 20, 120, 22}},
    {.depth = 1, .name = "From_Start_Lab", .kind = kit_label, .label = "Start", .rect = {8, 50, 44, 20}},
    {.depth = 1, .name = "From_Start_Address", .kind = kit_text_field, .rect = {56, 48, 150, 22}},
    {.depth = 1, .name = "From_End_Lab", .kind = kit_label, .label = "End", .rect = {214, 50, 30, 20}},
    {.depth = 1, .name = "From_End_Address", .kind = kit_text_field, .rect = {248, 48, 160, 22}},
    {.depth = 0, .name = "To", .kind = kit_group, .label = "To", .rect = {12, 100, 416, 80}},
    {.depth = 1, .name = "To_Space_Lab", .kind = kit_label, .label = "Space", .rect = {8, 22, 44, 20}},
    {.depth = 1, .name = "To_Memory_Space", .kind = kit_combo, .rect = {56, 20, 120, 22}},
    {.depth = 1, .name = "To_Start_Lab", .kind = kit_label, .label = "Start", .rect = {8, 50, 44, 20}},
    {.depth = 1, .name = "To_Start_Address", .kind = kit_text_field, .rect = {56, 48, 150, 22}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {252, 196, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {344, 196, 80, 24}, .role = kit_role_close},
};

// No groups here, so the contract paths are bare names. The names are not uniform across dialogs:
// the space combo is Memory_Space here but Memory_Map in Save_Mem and Set_Radix, and the start
// field is Start_Address here but Start_Addr in Set_Radix. Code shared between dialogs has to use
// the names of each one. Value is a text field, not an integer field, and there is one value for
// the whole range.
constexpr kit_item_def change_mem_items[] = {
    {.depth = 0, .name = "Space_Lab", .kind = kit_label, .label = "Space", .rect = {12, 14, 44, 20}},
    {.depth = 0, .name = "Memory_Space", .kind = kit_combo, .rect = {60, 12, 120, 22}},
    {.depth = 0, .name = "Start_Lab", .kind = kit_label, .label = "Start", .rect = {12, 44, 44, 20}},
    {.depth = 0, .name = "Start_Address", .kind = kit_text_field, .rect = {60, 42, 150, 22}},
    {.depth = 0, .name = "End_Lab", .kind = kit_label, .label = "End", .rect = {218, 44, 30, 20}},
    {.depth = 0, .name = "End_Address", .kind = kit_text_field, .rect = {252, 42, 176, 22}},
    {.depth = 0, .name = "Value_Lab", .kind = kit_label, .label = "Value", .rect = {12, 74, 44, 20}},
    {.depth = 0, .name = "Value", .kind = kit_text_field, .rect = {60, 72, 368, 22}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {252, 128, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {344, 128, 80, 24}, .role = kit_role_close},
};

// The register frame and list have the same rectangles as in Disp_Reg, but the tables are
// separate, so a change of size has to be made in both. The list allows multiple selection while
// there is a single value field, so one typed value serves all the selected registers. The field
// is called Value_Text here, not Value as in Change_Mem.
constexpr kit_item_def change_reg_items[] = {
    {.depth = 0, .name = "Regs", .kind = kit_group, .label = "Registers", .rect = {12, 12, 276, 196}},
    {.depth = 1, .name = "Registers", .kind = kit_list, .rect = {8, 20, 260, 168}, .flags = kit_flag_multiple},
    {.depth = 0, .name = "Value_Lab", .kind = kit_label, .label = "Value", .rect = {12, 218, 44, 20}},
    {.depth = 0, .name = "Value_Text", .kind = kit_text_field, .rect = {60, 216, 228, 22}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {112, 264, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {204, 264, 80, 24}, .role = kit_role_close},
};

// ---- the I/O file dialogs ----
//
//   Output_Open (Input_Open the same, with To and From exchanged)
//   +----------------------------------------------------+
//   | File: [Select...] [File_Name                     ] |
//   | Number [  ]  [ ] Timed                             |
//   | Source:           Memory:  [map] Address [      ]  |
//   |  (Memory) ...     Port:    [port]                  |
//   |  (History)        Pins:    [start] .. [end]        |
//   |  (EHistory)       Register: [reg]                  |
//   |                   Peripheral: [group]              |
//   | Radix:  d f fp h u s default                       |
//   | Destination: (File) (Terminal)                     |
//   |                                      [OK] [Close]  |
//   +----------------------------------------------------+
// The opening state agrees with the selected members: a memory target
// (only Mem enabled) and a named file (File_Name enabled).

// The parts the two layouts share, joined in order.
template <size_t... N> constexpr std::array<kit_item_def, (N + ...)> join_items(const kit_item_def (&...parts)[N])
{
    // The length is the sum of the part lengths, worked out at compile time, so no part can
    // overrun the array. The braces give each element a defined value before the copies assign
    // over it, which keeps the function usable in constant expressions. The fold over the comma
    // operator runs from left to right, so the parts land in argument order and at is the start of
    // the next part.
    std::array<kit_item_def, (N + ...)> out{};
    size_t at = 0;
    ((std::copy(parts, parts + N, out.begin() + at), at += N), ...);
    // By now each slot has been assigned once, because at ends at the array's length: for
    // load_items it goes from 0 to 4 after the choices and to 9 after the file part. The result is
    // returned by value and owns its items. The variables that take it are constants at namespace
    // scope, so the resource table can refer to them for the whole run.
    return out;
}

// The first six items of both open dialogs. The group and the text field in it are both called
// File_Name, so the field's path is File_Name/File_Name and the bare name means the group. The
// last three rows are at depth 0, outside the frame. Everything ends at y 96, and the parts that
// follow begin at 104, so a taller part here would mean moving all of them.
constexpr kit_item_def iof_file_items[] = {
    {.depth = 0, .name = "File_Name", .kind = kit_group, .label = "File", .rect = {12, 12, 496, 52}},
    {.depth = 1, .name = "Select_File", .kind = kit_button, .label = "Select...", .rect = {8, 20, 80, 24}},
    {.depth = 1, .name = "File_Name", .kind = kit_text_field, .rect = {96, 21, 392, 22}},
    {.depth = 0, .name = "Number_Lab", .kind = kit_label, .label = "Number", .rect = {12, 76, 60, 20}},
    {.depth = 0, .name = "Number", .kind = kit_int_field, .rect = {76, 74, 64, 22}, .value = 1},
    {.depth = 0, .name = "Timed", .kind = kit_toggle, .label = "Timed", .rect = {160, 76, 100, 20}},
};

// One frame for each of the first five toggles in the attach part, in the same order, stacked 56
// apart from 104 to 328. They stand at x 184, right of the attach group, which ends at 172. Port,
// Register and Peripheral each name both the frame and the combo in it, hence paths such as
// Port/Port. The part begins at depth 0, which ends the exclusive group joined before it. The last
// frame ends at 380, just above the radix group at 388.
constexpr kit_item_def iof_target_items[] = {
    {.depth = 0, .name = "Mem", .kind = kit_group, .label = "Memory", .rect = {184, 104, 324, 52}},
    {.depth = 1, .name = "Memory_Map", .kind = kit_combo, .rect = {8, 20, 100, 22}},
    {.depth = 1, .name = "Address_Lab", .kind = kit_label, .label = "Address", .rect = {116, 22, 56, 20}},
    {.depth = 1, .name = "Address", .kind = kit_text_field, .rect = {176, 20, 140, 22}},
    {.depth = 0, .name = "Port", .kind = kit_group, .label = "Port", .rect = {184, 160, 324, 52}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Port", .kind = kit_combo, .rect = {8, 20, 160, 22}},
    {.depth = 0, .name = "Pin", .kind = kit_group, .label = "Pins", .rect = {184, 216, 324, 52}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Start_Pin", .kind = kit_combo, .rect = {8, 20, 130, 22}},
    {.depth = 1, .name = "Range_Lab", .kind = kit_label, .label = "..", .rect = {146, 22, 20, 20}},
    {.depth = 1, .name = "End_Pin", .kind = kit_combo, .rect = {170, 20, 130, 22}},
    {.depth = 0, .name = "Register", .kind = kit_group, .label = "Register", .rect = {184, 272, 324, 52}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Register", .kind = kit_combo, .rect = {8, 20, 160, 22}},
    {.depth = 0, .name = "Peripheral", .kind = kit_group, .label = "Peripheral", .rect = {184, 328, 324, 52}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Peripheral", .kind = kit_combo, .rect = {8, 20, 160, 22}},
};

// Seven sources in one column, 24 apart: the seventh is at 20 + 6 * 24 = 164, and 164 + 20 + 8
// gives the group's height of 192. The first five have a frame of their own in the target part.
// The two history sources have none, so choosing one of them leaves nothing to fill in there.
// From_Memory is on, in step with Mem being the enabled frame.
constexpr kit_item_def output_attach_items[] = {
    {.depth = 0, .name = "From", .kind = kit_exclusive, .label = "Source", .rect = {12, 104, 160, 192}},
    {.depth = 1, .name = "From_Memory", .kind = kit_toggle, .label = "Memory", .rect = {8, 20, 140, 20}, .value = 1},
    {.depth = 1, .name = "From_Port", .kind = kit_toggle, .label = "Port", .rect = {8, 44, 140, 20}},
    {.depth = 1, .name = "From_Pin", .kind = kit_toggle, .label = "Pins", .rect = {8, 68, 140, 20}},
    {.depth = 1, .name = "From_Register", .kind = kit_toggle, .label = "Register", .rect = {8, 92, 140, 20}},
    {.depth = 1, .name = "From_Peripheral", .kind = kit_toggle, .label = "Peripheral", .rect = {8, 116, 140, 20}},
    {.depth = 1, .name = "From_History", .kind = kit_toggle, .label = "History", .rect = {8, 140, 140, 20}},
    {.depth = 1, .name = "From_EHistory", .kind = kit_toggle, .label = "Extended history", .rect = {8, 164, 140, 20}},
};

// Radix members in the positions of both dialogs; Output_Open adds String.
constexpr kit_item_def iof_radix_items[] = {
    {.depth = 0, .name = "Radix", .kind = kit_exclusive, .label = "Radix", .rect = {12, 388, 496, 72}},
    {.depth = 1, .name = "Decimal", .kind = kit_toggle, .label = "Decimal", .rect = {8, 20, 116, 20}},
    {.depth = 1, .name = "Fractional", .kind = kit_toggle, .label = "Fractional", .rect = {128, 20, 116, 20}},
    {.depth = 1, .name = "Floating_Point", .kind = kit_toggle, .label = "Floating point", .rect = {248, 20, 116, 20}},
    {.depth = 1, .name = "Hexadecimal", .kind = kit_toggle, .label = "Hexadecimal", .rect = {368, 20, 116, 20}},
    {.depth = 1, .name = "Unsigned", .kind = kit_toggle, .label = "Unsigned", .rect = {8, 44, 116, 20}},
};

// The first two rows are at depth 1 with no group above them in this array: they continue the
// Radix group that iof_radix_items opens, so this part has to be joined directly after it. String
// thereby becomes the sixth radix and Default the seventh. The last row opens the To group and
// leaves it empty, for the File and Term members that iof_end_items brings.
constexpr kit_item_def output_tail_items[] = {
    {.depth = 1, .name = "String", .kind = kit_toggle, .label = "String", .rect = {128, 44, 116, 20}},
    {.depth = 1, .name = "Default", .kind = kit_toggle, .label = "Default", .rect = {248, 44, 116, 20}, .value = 1},
    {.depth = 0, .name = "To", .kind = kit_exclusive, .label = "Destination", .rect = {12, 468, 496, 48}},
};

// Continues the Radix group in the same way as the output tail but without String, so Default is
// the sixth radix here and the seventh in Output_Open. Code that serves both dialogs cannot use
// one fixed position for Default. The group left open for File and Term is called From here, since
// an input file takes its values from there, while in Output_Open the same choice is called To.
constexpr kit_item_def input_tail_items[] = {
    {.depth = 1, .name = "Default", .kind = kit_toggle, .label = "Default", .rect = {128, 44, 116, 20}, .value = 1},
    {.depth = 0, .name = "From", .kind = kit_exclusive, .label = "Values from", .rect = {12, 468, 496, 48}},
};

// The members of the file-or-terminal group, and the buttons.
constexpr kit_item_def iof_end_items[] = {
    {.depth = 1, .name = "File", .kind = kit_toggle, .label = "File", .rect = {8, 20, 116, 20}, .value = 1},
    {.depth = 1, .name = "Term", .kind = kit_toggle, .label = "Terminal", .rect = {128, 20, 116, 20}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {336, 530, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {428, 530, 80, 24}, .role = kit_role_close},
};

// The first five choices of the output dialog, with To_ in place of From_ in the names, at the
// same positions and heights. Without the two history rows the group is 2 * 24 = 48 lower, 144
// against 192. The group is called To, which in Output_Open is the name of the file-or-terminal
// choice, so a group name has to be read together with its resource.
constexpr kit_item_def input_attach_items[] = {
    {.depth = 0, .name = "To", .kind = kit_exclusive, .label = "Target", .rect = {12, 104, 160, 144}},
    {.depth = 1, .name = "To_Memory", .kind = kit_toggle, .label = "Memory", .rect = {8, 20, 140, 20}, .value = 1},
    {.depth = 1, .name = "To_Port", .kind = kit_toggle, .label = "Port", .rect = {8, 44, 140, 20}},
    {.depth = 1, .name = "To_Pin", .kind = kit_toggle, .label = "Pins", .rect = {8, 68, 140, 20}},
    {.depth = 1, .name = "To_Register", .kind = kit_toggle, .label = "Register", .rect = {8, 92, 140, 20}},
    {.depth = 1, .name = "To_Peripheral", .kind = kit_toggle, .label = "Peripheral", .rect = {8, 116, 140, 20}},
};

// Joins 6 + 8 + 14 + 6 + 3 + 4 = 41 items. The order of the last three parts is binding, because
// the tail and the end part both start at depth 1 and belong to whatever group was opened last.
// With the end part placed straight after the radix part, File and Term would become radix
// members. The first three parts each start at depth 0 and bring complete groups.
constexpr auto output_open_items = join_items(iof_file_items, output_attach_items, iof_target_items, iof_radix_items, output_tail_items, iof_end_items);
// Joins 6 + 6 + 14 + 6 + 2 + 4 = 38 items, three fewer than for output: the two history sources
// and the String radix. Four of the six parts are the same arrays as in the output dialog, so an
// edit to one of those shows in both, and the contract rows of both dialogs have to follow it.
constexpr auto input_open_items = join_items(iof_file_items, input_attach_items, iof_target_items, iof_radix_items, input_tail_items, iof_end_items);

// To and From are plain frames here, not exclusive groups as in Input_Open, so they have no member
// order and the contract lists only the items inside them. The receiving side needs just a pin, as
// it is on this device, while the sending side needs a device and a pin. None of the three combos
// gets entries from the table.
constexpr kit_item_def input_pin_items[] = {
    {.depth = 0, .name = "Number_Lab", .kind = kit_label, .label = "Number", .rect = {12, 14, 60, 20}},
    {.depth = 0, .name = "Number", .kind = kit_int_field, .rect = {76, 12, 64, 22}, .value = 1},
    {.depth = 0, .name = "To", .kind = kit_group, .label = "Pin of this device", .rect = {12, 42, 376, 52}},
    {.depth = 1, .name = "To_Pin", .kind = kit_combo, .rect = {8, 20, 140, 22}},
    {.depth = 0, .name = "From", .kind = kit_group, .label = "Values from", .rect = {12, 100, 376, 52}},
    {.depth = 1, .name = "From_Dev", .kind = kit_combo, .rect = {8, 20, 100, 22}},
    {.depth = 1, .name = "From_Pin", .kind = kit_combo, .rect = {116, 20, 140, 22}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {216, 166, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {308, 166, 80, 24}, .role = kit_role_close},
};

// Space and Addr each occur twice, once in the To frame and once in the From frame, so they can be
// told apart only by full paths such as To/Space and From/Space. A search by bare name could not
// say which one is meant. The frames and buttons are placed as in Input_Pin. The From frame takes
// a third field, which ends at 224 + 140 = 364 within the width of 376.
constexpr kit_item_def input_addr_items[] = {
    {.depth = 0, .name = "Number_Lab", .kind = kit_label, .label = "Number", .rect = {12, 14, 60, 20}},
    {.depth = 0, .name = "Number", .kind = kit_int_field, .rect = {76, 12, 64, 22}, .value = 1},
    {.depth = 0, .name = "To", .kind = kit_group, .label = "Address of this device", .rect = {12, 42, 376, 52}},
    {.depth = 1, .name = "Space", .kind = kit_combo, .rect = {8, 20, 100, 22}},
    {.depth = 1, .name = "Addr", .kind = kit_text_field, .rect = {116, 20, 140, 22}},
    {.depth = 0, .name = "From", .kind = kit_group, .label = "Values from", .rect = {12, 100, 376, 52}},
    {.depth = 1, .name = "Dev", .kind = kit_combo, .rect = {8, 20, 100, 22}},
    {.depth = 1, .name = "Space", .kind = kit_combo, .rect = {116, 20, 100, 22}},
    {.depth = 1, .name = "Addr", .kind = kit_text_field, .rect = {224, 20, 140, 22}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {216, 166, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {308, 166, 80, 24}, .role = kit_role_close},
};

// ---- load, save, log and stream dialogs ----

// A file picked or typed below a group of choices, then the buttons
// (Load_COFF, Load_ELF, Redir_Stream).
constexpr kit_item_def file_pick_items[] = {
    {.depth = 0, .name = "File_Name", .kind = kit_group, .label = "File", .rect = {12, 68, 456, 52}},
    {.depth = 1, .name = "Select_File", .kind = kit_button, .label = "Select...", .rect = {8, 20, 80, 24}},
    {.depth = 1, .name = "File_Name", .kind = kit_text_field, .rect = {96, 21, 352, 22}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {296, 132, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {388, 132, 80, 24}, .role = kit_role_close},
};

// Only the choice, without buttons, as it is meant to be joined with file_pick_items. The group
// ends at 12 + 48 = 60 and the file frame of that part begins at 68, so the height cannot grow
// without moving the shared part. Both is third in order and is the choice that is on at opening.
constexpr kit_item_def load_choice_items[] = {
    {.depth = 0, .name = "Load", .kind = kit_exclusive, .label = "Load", .rect = {12, 12, 456, 48}},
    {.depth = 1, .name = "Memory", .kind = kit_toggle, .label = "Memory only", .rect = {8, 20, 140, 20}},
    {.depth = 1, .name = "Symbols", .kind = kit_toggle, .label = "Symbols only", .rect = {152, 20, 140, 20}},
    {.depth = 1, .name = "Both", .kind = kit_toggle, .label = "Memory and symbols", .rect = {296, 20, 150, 20}, .value = 1},
};
// Four choice rows followed by five file rows, nine in all. The choice has to come first, to match
// the place on screen; the file part starts at depth 0, which ends the Load group. Load_COFF and
// Load_ELF use this one array and differ only in name, class and title, yet each has its own
// contract rows, which have to be kept alike.
constexpr auto load_items = join_items(load_choice_items, file_pick_items);

// The file row is built differently from the other file dialogs: File is the button and File_Name
// a text field at depth 0, with no frame around them. The contract path is therefore File_Name,
// not File_Name/File_Name. The space, start and end rows have the rectangles of
// memory_range_items, but the combo is called Memory_Map, so that shared part cannot be used
// without renaming the item in the contract and the code.
constexpr kit_item_def save_mem_items[] = {
    {.depth = 0, .name = "Space_Lab", .kind = kit_label, .label = "Space", .rect = {12, 14, 44, 20}},
    {.depth = 0, .name = "Memory_Map", .kind = kit_combo, .rect = {60, 12, 120, 22}},
    {.depth = 0, .name = "Start_Lab", .kind = kit_label, .label = "Start", .rect = {12, 44, 44, 20}},
    {.depth = 0, .name = "Start_Address", .kind = kit_text_field, .rect = {60, 42, 150, 22}},
    {.depth = 0, .name = "End_Lab", .kind = kit_label, .label = "End", .rect = {218, 44, 30, 20}},
    {.depth = 0, .name = "End_Address", .kind = kit_text_field, .rect = {252, 42, 176, 22}},
    {.depth = 0, .name = "File", .kind = kit_button, .label = "File...", .rect = {12, 72, 44, 24}},
    {.depth = 0, .name = "File_Name", .kind = kit_text_field, .rect = {60, 73, 368, 22}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {252, 110, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {344, 110, 80, 24}, .role = kit_role_close},
};

// The toggles start off and disabled; the dialog enables those of the
// logs that are open.
constexpr kit_item_def log_close_items[] = {
    {.depth = 0, .name = "File_Type", .kind = kit_group, .label = "Close", .rect = {12, 12, 236, 120}},
    {.depth = 1, .name = "Commands", .kind = kit_toggle, .label = "Command log", .rect = {8, 20, 216, 20}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Session", .kind = kit_toggle, .label = "Session log", .rect = {8, 44, 216, 20}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Profile", .kind = kit_toggle, .label = "Profile", .rect = {8, 68, 216, 20}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Source", .kind = kit_toggle, .label = "Source status line", .rect = {8, 92, 216, 20}, .flags = kit_flag_disabled},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {76, 144, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {168, 144, 80, 24}, .role = kit_role_close},
};

// Counterpart of load_choice_items with a group of the same rectangle, which is what lets the
// shared file part fit beneath it. The three streams stand in the order input, output, error, and
// the contract fixes that order. Standard output, the second, is on at opening.
constexpr kit_item_def stream_choice_items[] = {
    {.depth = 0, .name = "Stream", .kind = kit_exclusive, .label = "Stream", .rect = {12, 12, 456, 48}},
    {.depth = 1, .name = "Std_In", .kind = kit_toggle, .label = "Standard input", .rect = {8, 20, 140, 20}},
    {.depth = 1, .name = "Std_Out", .kind = kit_toggle, .label = "Standard output", .rect = {152, 20, 140, 20}, .value = 1},
    {.depth = 1, .name = "Std_Err", .kind = kit_toggle, .label = "Standard error", .rect = {296, 20, 140, 20}},
};
// Four rows of choice and five of file name, as in load_items. The file part is copied into each
// joined array, so the Load dialogs and this one have items of their own, but an edit to
// file_pick_items reaches all three dialogs.
constexpr auto redir_stream_items = join_items(stream_choice_items, file_pick_items);

// The toggles stand in a plain frame, not an exclusive group, so several redirections can be ended
// with one OK. For the same reason the contract lists each toggle by its path, such as
// Streams/Std_In, where Redir_Stream has only its group and a member order. All three start off
// and disabled, so the table alone offers nothing to tick; enabling them is left to the dialog's
// code, as in Log_Close.
constexpr kit_item_def redir_off_items[] = {
    {.depth = 0, .name = "Streams", .kind = kit_group, .label = "End the redirection of", .rect = {12, 12, 236, 96}},
    {.depth = 1, .name = "Std_In", .kind = kit_toggle, .label = "Standard input", .rect = {8, 20, 216, 20}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Std_Out", .kind = kit_toggle, .label = "Standard output", .rect = {8, 44, 216, 20}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Std_Err", .kind = kit_toggle, .label = "Standard error", .rect = {8, 68, 216, 20}, .flags = kit_flag_disabled},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {76, 120, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {168, 120, 80, 24}, .role = kit_role_close},
};

// ---- the Display menu's dialogs ----

constexpr kit_item_def where_items[] = {
    {.depth = 0, .name = "Count_Lab", .kind = kit_label, .label = "Frames", .rect = {12, 14, 60, 20}},
    {.depth = 0, .name = "Count", .kind = kit_int_field, .rect = {76, 12, 80, 22}},
    {.depth = 0, .name = "Frames", .kind = kit_exclusive, .label = "Show", .rect = {12, 42, 376, 48}},
    {.depth = 1, .name = "Innermost", .kind = kit_toggle, .label = "Innermost", .rect = {8, 20, 100, 20}},
    {.depth = 1, .name = "Outermost", .kind = kit_toggle, .label = "Outermost", .rect = {112, 20, 100, 20}},
    {.depth = 1, .name = "All", .kind = kit_toggle, .label = "From the innermost", .rect = {216, 20, 150, 20}, .value = 1},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {216, 102, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {308, 102, 80, 24}, .role = kit_role_close},
};

// Seven radices, with Binary in front. That moves the others one place on compared with the watch
// dialogs: Decimal is second here and first there, Default seventh here and sixth there. They are
// laid out three to a row, which leaves Default alone in the third at y 20 + 2 * 24 = 68. Default
// is on at opening, so an expression can be evaluated without choosing a radix.
constexpr kit_item_def evaluate_items[] = {
    {.depth = 0, .name = "Expression_Lab", .kind = kit_label, .label = "Expression", .rect = {12, 14, 80, 20}},
    {.depth = 0, .name = "Expression", .kind = kit_text_field, .rect = {96, 12, 300, 22}},
    {.depth = 0, .name = "Radix", .kind = kit_exclusive, .label = "Radix", .rect = {12, 44, 384, 96}},
    {.depth = 1, .name = "Binary", .kind = kit_toggle, .label = "Binary", .rect = {8, 20, 108, 20}},
    {.depth = 1, .name = "Decimal", .kind = kit_toggle, .label = "Decimal", .rect = {120, 20, 108, 20}},
    {.depth = 1, .name = "Fractional", .kind = kit_toggle, .label = "Fractional", .rect = {232, 20, 108, 20}},
    {.depth = 1, .name = "Floating_Point", .kind = kit_toggle, .label = "Floating point", .rect = {8, 44, 108, 20}},
    {.depth = 1, .name = "Hexadecimal", .kind = kit_toggle, .label = "Hexadecimal", .rect = {120, 44, 108, 20}},
    {.depth = 1, .name = "Unsigned", .kind = kit_toggle, .label = "Unsigned", .rect = {232, 44, 108, 20}},
    {.depth = 1, .name = "Default", .kind = kit_toggle, .label = "Default", .rect = {8, 68, 108, 20}, .value = 1},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {220, 152, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {312, 152, 80, 24}, .role = kit_role_close},
};

// Opens on the current position: the address group starts disabled.
constexpr kit_item_def list_file_items[] = {
    {.depth = 0, .name = "List", .kind = kit_exclusive, .label = "List", .rect = {12, 12, 376, 48}},
    {.depth = 1, .name = "Current", .kind = kit_toggle, .label = "Current", .rect = {8, 20, 84, 20}, .value = 1},
    {.depth = 1, .name = "Next", .kind = kit_toggle, .label = "Next", .rect = {96, 20, 84, 20}},
    {.depth = 1, .name = "Previous", .kind = kit_toggle, .label = "Previous", .rect = {184, 20, 84, 20}},
    {.depth = 1, .name = "Addr", .kind = kit_toggle, .label = "At", .rect = {272, 20, 84, 20}},
    {.depth = 0, .name = "Address", .kind = kit_group, .label = "Address or line", .rect = {12, 68, 376, 52}, .flags = kit_flag_disabled},
    {.depth = 1, .name = "Address", .kind = kit_text_field, .rect = {8, 20, 356, 22}},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {216, 132, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {308, 132, 80, 24}, .role = kit_role_close},
};

// A memory range (Disassemble, Disp_Mem).
constexpr kit_item_def memory_range_items[] = {
    {.depth = 0, .name = "Space_Lab", .kind = kit_label, .label = "Space", .rect = {12, 14, 44, 20}},
    {.depth = 0, .name = "Memory_Space", .kind = kit_combo, .rect = {60, 12, 120, 22}},
    {.depth = 0, .name = "Start_Lab", .kind = kit_label, .label = "Start", .rect = {12, 44, 44, 20}},
    {.depth = 0, .name = "Start_Address", .kind = kit_text_field, .rect = {60, 42, 150, 22}},
    {.depth = 0, .name = "End_Lab", .kind = kit_label, .label = "End", .rect = {218, 44, 30, 20}},
    {.depth = 0, .name = "End_Address", .kind = kit_text_field, .rect = {252, 42, 176, 22}},
};

// Just the two buttons, kept apart from the range because Disp_Mem puts its own group between the
// range and the buttons. The range ends at 42 + 22 = 64, the buttons stand at 80, and 80 + 24 + 12
// gives the window's height of 116.
constexpr kit_item_def disassemble_buttons[] = {
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {252, 80, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {344, 80, 80, 24}, .role = kit_role_close},
};
// Six range rows and two buttons make eight items. No row is deeper than 0, so nothing depends on
// an open group here, but the rectangles do assume that the range is on top.
constexpr auto disassemble_items = join_items(memory_range_items, disassemble_buttons);

// The group starts at 72, under the shared range that ends at 64. The buttons belong to this part
// because their height depends on the group: 72 + 72 + 12 = 156. Now is the sixth member and on at
// opening. The member order is the same as in Disp_Reg, where the contract string is identical, so
// a new choice has to be put in the same place in both.
constexpr kit_item_def disp_mem_mode_items[] = {
    {.depth = 0, .name = "Display", .kind = kit_exclusive, .label = "Display", .rect = {12, 72, 416, 72}},
    {.depth = 1, .name = "Always", .kind = kit_toggle, .label = "Always", .rect = {8, 20, 130, 20}},
    {.depth = 1, .name = "Never", .kind = kit_toggle, .label = "Never", .rect = {142, 20, 130, 20}},
    {.depth = 1, .name = "Read", .kind = kit_toggle, .label = "When read", .rect = {276, 20, 130, 20}},
    {.depth = 1, .name = "Write", .kind = kit_toggle, .label = "When written", .rect = {8, 44, 130, 20}},
    {.depth = 1, .name = "Read_Write", .kind = kit_toggle, .label = "When accessed", .rect = {142, 44, 130, 20}},
    {.depth = 1, .name = "Now", .kind = kit_toggle, .label = "Now", .rect = {276, 44, 130, 20}, .value = 1},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {252, 156, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {344, 156, 80, 24}, .role = kit_role_close},
};
// Six range rows and nine rows of choice and buttons, fifteen in all. Since memory_range_items
// also serves Disassemble, renaming one of its items needs new contract rows for both dialogs.
constexpr auto disp_mem_items = join_items(memory_range_items, disp_mem_mode_items);

// The six display choices of Disp_Mem in the same order, but stacked in one column beside the
// register list: Now, the sixth, is at 20 + 5 * 24 = 140. The places on screen differ, yet the
// positions mean the same in both dialogs. The buttons stand 12 below the register frame, at 12 +
// 196 + 12 = 220. The list allows several registers to be selected, so one choice can serve them
// all.
constexpr kit_item_def disp_reg_items[] = {
    {.depth = 0, .name = "Regs", .kind = kit_group, .label = "Registers", .rect = {12, 12, 276, 196}},
    {.depth = 1, .name = "Registers", .kind = kit_list, .rect = {8, 20, 260, 168}, .flags = kit_flag_multiple},
    {.depth = 0, .name = "Display", .kind = kit_exclusive, .label = "Display", .rect = {300, 12, 150, 172}},
    {.depth = 1, .name = "Always", .kind = kit_toggle, .label = "Always", .rect = {8, 20, 130, 20}},
    {.depth = 1, .name = "Never", .kind = kit_toggle, .label = "Never", .rect = {8, 44, 130, 20}},
    {.depth = 1, .name = "Read", .kind = kit_toggle, .label = "When read", .rect = {8, 68, 130, 20}},
    {.depth = 1, .name = "Write", .kind = kit_toggle, .label = "When written", .rect = {8, 92, 130, 20}},
    {.depth = 1, .name = "Read_Write", .kind = kit_toggle, .label = "When accessed", .rect = {8, 116, 130, 20}},
    {.depth = 1, .name = "Now", .kind = kit_toggle, .label = "Now", .rect = {8, 140, 130, 20}, .value = 1},
    {.depth = 0, .name = "OK", .kind = kit_button, .label = "OK", .rect = {278, 220, 80, 24}, .role = kit_role_ok},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {370, 220, 80, 24}, .role = kit_role_close},
};

// In every row the class name equals the resource name, and the height is the lower edge of the
// buttons plus 12: Set_Break has 490 + 24 + 12 = 526. Moving the buttons in a table therefore
// means changing the height here. Some item tables serve several rows: number_list_items stands
// behind six dialogs, and load_items, frames_items and count_unit_cycles_items behind two each, so
// an edit there shows in all of them. No minimum sizes are given, unlike for the debug windows.
constexpr kit_resource resources[] = {
    {.name = "Watch_Win", .kind = kit_res_dialog, .class_name = "Watch_Win", .title = "Watch Window", .width = 408, .height = 196, .items = watch_win_items},
    {.name = "Memory_Win", .kind = kit_res_dialog, .class_name = "Memory_Win", .title = "Memory Window", .width = 468, .height = 96, .items = memory_win_items},
    {.name = "Register_Win", .kind = kit_res_dialog, .class_name = "Register_Win", .title = "Register Window", .width = 328, .height = 96, .items = register_win_items},
    {.name = "Add_Watch", .kind = kit_res_dialog, .class_name = "Add_Watch", .title = "Add Watch", .width = 408, .height = 166, .items = add_watch_items},
    {.name = "Type", .kind = kit_res_dialog, .class_name = "Type", .title = "Type", .width = 408, .height = 96, .items = type_items},
    {.name = "Set_Break", .kind = kit_res_dialog, .class_name = "Set_Break", .title = "Set Breakpoint", .width = 460, .height = 526, .items = set_break_items},
    {.name = "Disable_Break", .kind = kit_res_dialog, .class_name = "Disable_Break", .title = "Disable Breakpoints", .width = 220, .height = 232, .items = number_list_items},
    {.name = "Enable_Break", .kind = kit_res_dialog, .class_name = "Enable_Break", .title = "Enable Breakpoints", .width = 220, .height = 232, .items = number_list_items},
    {.name = "Clear_Break", .kind = kit_res_dialog, .class_name = "Clear_Break", .title = "Clear Breakpoints", .width = 220, .height = 232, .items = number_list_items},
    {.name = "Watch_Off", .kind = kit_res_dialog, .class_name = "Watch_Off", .title = "Remove Watches", .width = 220, .height = 232, .items = number_list_items},
    {.name = "Reset", .kind = kit_res_dialog, .class_name = "Reset", .title = "Reset Device", .width = 300, .height = 140, .items = reset_items},
    {.name = "Wait", .kind = kit_res_dialog, .class_name = "Wait", .title = "Wait", .width = 260, .height = 104, .items = wait_items},
    {.name = "Until", .kind = kit_res_dialog, .class_name = "Until", .title = "Run Until", .width = 360, .height = 104, .items = until_items},
    {.name = "Next", .kind = kit_res_dialog, .class_name = "Next", .title = "Next", .width = 340, .height = 164, .items = next_items},
    {.name = "Trace", .kind = kit_res_dialog, .class_name = "Trace", .title = "Trace", .width = 340, .height = 164, .items = count_unit_cycles_items},
    {.name = "Step", .kind = kit_res_dialog, .class_name = "Step", .title = "Step", .width = 340, .height = 164, .items = count_unit_cycles_items},
    {.name = "Go", .kind = kit_res_dialog, .class_name = "Go", .title = "Go", .width = 400, .height = 228, .items = go_items},
    {.name = "Down", .kind = kit_res_dialog, .class_name = "Down", .title = "Down", .width = 240, .height = 96, .items = frames_items},
    {.name = "Up", .kind = kit_res_dialog, .class_name = "Up", .title = "Up", .width = 240, .height = 96, .items = frames_items},
    {.name = "Device", .kind = kit_res_dialog, .class_name = "Device", .title = "Devices", .width = 360, .height = 300, .items = device_items},
    {.name = "Set_Device", .kind = kit_res_dialog, .class_name = "Set_Device", .title = "Current Device", .width = 240, .height = 96, .items = set_device_items},
    {.name = "Set_Radix", .kind = kit_res_dialog, .class_name = "Set_Radix", .title = "Display Radix", .width = 440, .height = 330, .items = set_radix_items},
    {.name = "Set_Def_Radix", .kind = kit_res_dialog, .class_name = "Set_Def_Radix", .title = "Default Radix", .width = 260, .height = 136, .items = set_def_radix_items},
    {.name = "Copy_Mem", .kind = kit_res_dialog, .class_name = "Copy_Mem", .title = "Copy Memory", .width = 440, .height = 232, .items = copy_mem_items},
    {.name = "Change_Mem", .kind = kit_res_dialog, .class_name = "Change_Mem", .title = "Change Memory", .width = 440, .height = 164, .items = change_mem_items},
    {.name = "Change_Reg", .kind = kit_res_dialog, .class_name = "Change_Reg", .title = "Change Registers", .width = 300, .height = 300, .items = change_reg_items},
    {.name = "Output_Open", .kind = kit_res_dialog, .class_name = "Output_Open", .title = "Open Output File", .width = 520, .height = 566, .items = output_open_items},
    {.name = "Input_Open", .kind = kit_res_dialog, .class_name = "Input_Open", .title = "Open Input File", .width = 520, .height = 566, .items = input_open_items},
    {.name = "Input_Pin", .kind = kit_res_dialog, .class_name = "Input_Pin", .title = "Input from a Pin", .width = 400, .height = 202, .items = input_pin_items},
    {.name = "Input_Addr", .kind = kit_res_dialog, .class_name = "Input_Addr", .title = "Input from an Address", .width = 400, .height = 202, .items = input_addr_items},
    {.name = "Output_Close", .kind = kit_res_dialog, .class_name = "Output_Close", .title = "Close Output Files", .width = 220, .height = 232, .items = number_list_items},
    {.name = "Input_Close", .kind = kit_res_dialog, .class_name = "Input_Close", .title = "Close Input Files", .width = 220, .height = 232, .items = number_list_items},
    {.name = "Load_COFF", .kind = kit_res_dialog, .class_name = "Load_COFF", .title = "Load COFF File", .width = 480, .height = 168, .items = load_items},
    {.name = "Load_ELF", .kind = kit_res_dialog, .class_name = "Load_ELF", .title = "Load ELF File", .width = 480, .height = 168, .items = load_items},
    {.name = "Save_Mem", .kind = kit_res_dialog, .class_name = "Save_Mem", .title = "Save Memory", .width = 440, .height = 146, .items = save_mem_items},
    {.name = "Log_Close", .kind = kit_res_dialog, .class_name = "Log_Close", .title = "Close Logs", .width = 260, .height = 180, .items = log_close_items},
    {.name = "Redir_Stream", .kind = kit_res_dialog, .class_name = "Redir_Stream", .title = "Redirect Stream", .width = 480, .height = 168, .items = redir_stream_items},
    {.name = "Redir_Off", .kind = kit_res_dialog, .class_name = "Redir_Off", .title = "End Redirection", .width = 260, .height = 156, .items = redir_off_items},
    {.name = "Where", .kind = kit_res_dialog, .class_name = "Where", .title = "Where", .width = 400, .height = 138, .items = where_items},
    {.name = "Evaluate", .kind = kit_res_dialog, .class_name = "Evaluate", .title = "Evaluate", .width = 408, .height = 188, .items = evaluate_items},
    {.name = "List_File", .kind = kit_res_dialog, .class_name = "List_File", .title = "List Source", .width = 400, .height = 168, .items = list_file_items},
    {.name = "Disassemble", .kind = kit_res_dialog, .class_name = "Disassemble", .title = "Disassemble", .width = 440, .height = 116, .items = disassemble_items},
    {.name = "Disp_Mem", .kind = kit_res_dialog, .class_name = "Disp_Mem", .title = "Display Memory", .width = 440, .height = 192, .items = disp_mem_items},
    {.name = "Disp_Reg", .kind = kit_res_dialog, .class_name = "Disp_Reg", .title = "Display Registers", .width = 462, .height = 256, .items = disp_reg_items},
};

// Only what the dialogs' code looks up is listed, so labels are mostly absent and the OK and Close
// buttons entirely. A slash leads from a group to an item inside it: Mem/Space is the Space row
// that follows Mem at depth 1. Members of exclusive groups have no rows here; the group has one,
// and its members are in contract_members. Toggles outside such groups, like Timed or Forever, are
// listed themselves. Renaming, regrouping or changing the kind of a listed item needs a matching
// change here and in the code that uses it.
constexpr kit_contract_item contract_items[] = {
    {.resource = "Watch_Win", .path = "Win_Num", .kind = kit_int_field},
    {.resource = "Watch_Win", .path = "Expression", .kind = kit_text_field},
    {.resource = "Watch_Win", .path = "Radix", .kind = kit_exclusive},
    {.resource = "Memory_Win", .path = "Memory_Map", .kind = kit_combo},
    {.resource = "Register_Win", .path = "Peripheral", .kind = kit_combo},
    {.resource = "Add_Watch", .path = "Expression", .kind = kit_text_field},
    {.resource = "Add_Watch", .path = "Radix", .kind = kit_exclusive},
    {.resource = "Type", .path = "Expression", .kind = kit_text_field},
    {.resource = "Set_Break", .path = "Number", .kind = kit_int_field},
    {.resource = "Set_Break", .path = "Type", .kind = kit_exclusive},
    {.resource = "Set_Break", .path = "Mem", .kind = kit_group},
    {.resource = "Set_Break", .path = "Mem/Space", .kind = kit_combo},
    {.resource = "Set_Break", .path = "Mem/Start_Addr", .kind = kit_text_field},
    {.resource = "Set_Break", .path = "Mem/End_Addr", .kind = kit_text_field},
    {.resource = "Set_Break", .path = "Reg", .kind = kit_group},
    {.resource = "Set_Break", .path = "Reg/Reg_Combo", .kind = kit_combo},
    {.resource = "Set_Break", .path = "Expr", .kind = kit_group},
    {.resource = "Set_Break", .path = "Expr/Expression", .kind = kit_text_field},
    {.resource = "Set_Break", .path = "Access", .kind = kit_exclusive},
    {.resource = "Set_Break", .path = "Action", .kind = kit_exclusive},
    {.resource = "Set_Break", .path = "Cmd", .kind = kit_group},
    {.resource = "Set_Break", .path = "Cmd/Command_Text", .kind = kit_text_field},
    {.resource = "Disable_Break", .path = "Number", .kind = kit_list},
    {.resource = "Enable_Break", .path = "Number", .kind = kit_list},
    {.resource = "Clear_Break", .path = "Number", .kind = kit_list},
    {.resource = "Watch_Off", .path = "Number", .kind = kit_list},
    {.resource = "Reset", .path = "Mode", .kind = kit_exclusive},
    {.resource = "Wait", .path = "Forever", .kind = kit_toggle},
    {.resource = "Wait", .path = "Count", .kind = kit_int_field},
    {.resource = "Until", .path = "Address_Lab", .kind = kit_label},
    {.resource = "Until", .path = "Address", .kind = kit_text_field},
    {.resource = "Until", .path = "Halt", .kind = kit_toggle},
    {.resource = "Next", .path = "Count", .kind = kit_int_field},
    {.resource = "Next", .path = "Increment", .kind = kit_exclusive},
    {.resource = "Next", .path = "Halt", .kind = kit_toggle},
    {.resource = "Trace", .path = "Count", .kind = kit_int_field},
    {.resource = "Trace", .path = "Increment", .kind = kit_exclusive},
    {.resource = "Trace", .path = "Halt", .kind = kit_toggle},
    {.resource = "Step", .path = "Count", .kind = kit_int_field},
    {.resource = "Step", .path = "Increment", .kind = kit_exclusive},
    {.resource = "Step", .path = "Halt", .kind = kit_toggle},
    {.resource = "Go", .path = "From", .kind = kit_group},
    {.resource = "Go", .path = "From/Go_From", .kind = kit_exclusive},
    {.resource = "Go", .path = "From/Address_Lab", .kind = kit_label},
    {.resource = "Go", .path = "From/Address", .kind = kit_text_field},
    {.resource = "Go", .path = "Go_Break", .kind = kit_toggle},
    {.resource = "Go", .path = "To", .kind = kit_group},
    {.resource = "Go", .path = "To/Break_Num", .kind = kit_combo},
    {.resource = "Go", .path = "To/Count", .kind = kit_int_field},
    {.resource = "Down", .path = "Count", .kind = kit_int_field},
    {.resource = "Up", .path = "Count", .kind = kit_int_field},
    {.resource = "Device", .path = "Device", .kind = kit_group},
    {.resource = "Device", .path = "Device/Devices", .kind = kit_list},
    {.resource = "Device", .path = "Option", .kind = kit_exclusive},
    {.resource = "Device", .path = "Dev_Type", .kind = kit_group},
    {.resource = "Device", .path = "Dev_Type/Device_Type", .kind = kit_combo},
    {.resource = "Set_Device", .path = "Dev_List", .kind = kit_combo},
    {.resource = "Set_Radix", .path = "Radix", .kind = kit_exclusive},
    {.resource = "Set_Radix", .path = "Memory", .kind = kit_group},
    {.resource = "Set_Radix", .path = "Memory/Memory_Map", .kind = kit_combo},
    {.resource = "Set_Radix", .path = "Memory/Start_Addr", .kind = kit_text_field},
    {.resource = "Set_Radix", .path = "Memory/End_Addr", .kind = kit_text_field},
    {.resource = "Set_Radix", .path = "Regs", .kind = kit_group},
    {.resource = "Set_Radix", .path = "Regs/Registers", .kind = kit_list},
    {.resource = "Set_Def_Radix", .path = "Radix", .kind = kit_exclusive},
    {.resource = "Copy_Mem", .path = "From", .kind = kit_group},
    {.resource = "Copy_Mem", .path = "From/From_Memory_Space", .kind = kit_combo},
    {.resource = "Copy_Mem", .path = "From/From_Start_Address", .kind = kit_text_field},
    {.resource = "Copy_Mem", .path = "From/From_End_Address", .kind = kit_text_field},
    {.resource = "Copy_Mem", .path = "To", .kind = kit_group},
    {.resource = "Copy_Mem", .path = "To/To_Memory_Space", .kind = kit_combo},
    {.resource = "Copy_Mem", .path = "To/To_Start_Address", .kind = kit_text_field},
    {.resource = "Change_Mem", .path = "Memory_Space", .kind = kit_combo},
    {.resource = "Change_Mem", .path = "Start_Address", .kind = kit_text_field},
    {.resource = "Change_Mem", .path = "End_Address", .kind = kit_text_field},
    {.resource = "Change_Mem", .path = "Value", .kind = kit_text_field},
    {.resource = "Change_Reg", .path = "Regs", .kind = kit_group},
    {.resource = "Change_Reg", .path = "Regs/Registers", .kind = kit_list},
    {.resource = "Change_Reg", .path = "Value_Text", .kind = kit_text_field},
    {.resource = "Output_Open", .path = "File_Name", .kind = kit_group},
    {.resource = "Output_Open", .path = "File_Name/Select_File", .kind = kit_button},
    {.resource = "Output_Open", .path = "File_Name/File_Name", .kind = kit_text_field},
    {.resource = "Output_Open", .path = "Number", .kind = kit_int_field},
    {.resource = "Output_Open", .path = "Timed", .kind = kit_toggle},
    {.resource = "Output_Open", .path = "Mem", .kind = kit_group},
    {.resource = "Output_Open", .path = "Mem/Memory_Map", .kind = kit_combo},
    {.resource = "Output_Open", .path = "Mem/Address", .kind = kit_text_field},
    {.resource = "Output_Open", .path = "Port", .kind = kit_group},
    {.resource = "Output_Open", .path = "Port/Port", .kind = kit_combo},
    {.resource = "Output_Open", .path = "Pin", .kind = kit_group},
    {.resource = "Output_Open", .path = "Pin/Start_Pin", .kind = kit_combo},
    {.resource = "Output_Open", .path = "Pin/End_Pin", .kind = kit_combo},
    {.resource = "Output_Open", .path = "Peripheral", .kind = kit_group},
    {.resource = "Output_Open", .path = "Peripheral/Peripheral", .kind = kit_combo},
    {.resource = "Output_Open", .path = "Register", .kind = kit_group},
    {.resource = "Output_Open", .path = "Register/Register", .kind = kit_combo},
    {.resource = "Output_Open", .path = "Radix", .kind = kit_exclusive},
    {.resource = "Output_Open", .path = "From", .kind = kit_exclusive},
    {.resource = "Output_Open", .path = "To", .kind = kit_exclusive},
    {.resource = "Input_Open", .path = "File_Name", .kind = kit_group},
    {.resource = "Input_Open", .path = "File_Name/Select_File", .kind = kit_button},
    {.resource = "Input_Open", .path = "File_Name/File_Name", .kind = kit_text_field},
    {.resource = "Input_Open", .path = "Number", .kind = kit_int_field},
    {.resource = "Input_Open", .path = "Timed", .kind = kit_toggle},
    {.resource = "Input_Open", .path = "Mem", .kind = kit_group},
    {.resource = "Input_Open", .path = "Mem/Memory_Map", .kind = kit_combo},
    {.resource = "Input_Open", .path = "Mem/Address", .kind = kit_text_field},
    {.resource = "Input_Open", .path = "Port", .kind = kit_group},
    {.resource = "Input_Open", .path = "Port/Port", .kind = kit_combo},
    {.resource = "Input_Open", .path = "Pin", .kind = kit_group},
    {.resource = "Input_Open", .path = "Pin/Start_Pin", .kind = kit_combo},
    {.resource = "Input_Open", .path = "Pin/End_Pin", .kind = kit_combo},
    {.resource = "Input_Open", .path = "Peripheral", .kind = kit_group},
    {.resource = "Input_Open", .path = "Peripheral/Peripheral", .kind = kit_combo},
    {.resource = "Input_Open", .path = "Register", .kind = kit_group},
    {.resource = "Input_Open", .path = "Register/Register", .kind = kit_combo},
    {.resource = "Input_Open", .path = "Radix", .kind = kit_exclusive},
    {.resource = "Input_Open", .path = "To", .kind = kit_exclusive},
    {.resource = "Input_Open", .path = "From", .kind = kit_exclusive},
    {.resource = "Input_Pin", .path = "Number", .kind = kit_int_field},
    {.resource = "Input_Pin", .path = "To/To_Pin", .kind = kit_combo},
    {.resource = "Input_Pin", .path = "From/From_Dev", .kind = kit_combo},
    {.resource = "Input_Pin", .path = "From/From_Pin", .kind = kit_combo},
    {.resource = "Input_Addr", .path = "Number", .kind = kit_int_field},
    {.resource = "Input_Addr", .path = "To/Space", .kind = kit_combo},
    {.resource = "Input_Addr", .path = "To/Addr", .kind = kit_text_field},
    {.resource = "Input_Addr", .path = "From/Dev", .kind = kit_combo},
    {.resource = "Input_Addr", .path = "From/Space", .kind = kit_combo},
    {.resource = "Input_Addr", .path = "From/Addr", .kind = kit_text_field},
    {.resource = "Output_Close", .path = "Number", .kind = kit_list},
    {.resource = "Input_Close", .path = "Number", .kind = kit_list},
    {.resource = "Load_COFF", .path = "Load", .kind = kit_exclusive},
    {.resource = "Load_COFF", .path = "File_Name/Select_File", .kind = kit_button},
    {.resource = "Load_COFF", .path = "File_Name/File_Name", .kind = kit_text_field},
    {.resource = "Load_ELF", .path = "Load", .kind = kit_exclusive},
    {.resource = "Load_ELF", .path = "File_Name/Select_File", .kind = kit_button},
    {.resource = "Load_ELF", .path = "File_Name/File_Name", .kind = kit_text_field},
    {.resource = "Save_Mem", .path = "Memory_Map", .kind = kit_combo},
    {.resource = "Save_Mem", .path = "Start_Address", .kind = kit_text_field},
    {.resource = "Save_Mem", .path = "End_Address", .kind = kit_text_field},
    {.resource = "Save_Mem", .path = "File", .kind = kit_button},
    {.resource = "Save_Mem", .path = "File_Name", .kind = kit_text_field},
    {.resource = "Log_Close", .path = "File_Type/Commands", .kind = kit_toggle},
    {.resource = "Log_Close", .path = "File_Type/Session", .kind = kit_toggle},
    {.resource = "Log_Close", .path = "File_Type/Profile", .kind = kit_toggle},
    {.resource = "Log_Close", .path = "File_Type/Source", .kind = kit_toggle},
    {.resource = "Redir_Stream", .path = "Stream", .kind = kit_exclusive},
    {.resource = "Redir_Stream", .path = "File_Name/Select_File", .kind = kit_button},
    {.resource = "Redir_Stream", .path = "File_Name/File_Name", .kind = kit_text_field},
    {.resource = "Redir_Off", .path = "Streams/Std_In", .kind = kit_toggle},
    {.resource = "Redir_Off", .path = "Streams/Std_Out", .kind = kit_toggle},
    {.resource = "Redir_Off", .path = "Streams/Std_Err", .kind = kit_toggle},
    {.resource = "Where", .path = "Count", .kind = kit_int_field},
    {.resource = "Where", .path = "Frames", .kind = kit_exclusive},
    {.resource = "Evaluate", .path = "Expression", .kind = kit_text_field},
    {.resource = "Evaluate", .path = "Radix", .kind = kit_exclusive},
    {.resource = "List_File", .path = "List", .kind = kit_exclusive},
    {.resource = "List_File", .path = "Address", .kind = kit_group},
    {.resource = "List_File", .path = "Address/Address", .kind = kit_text_field},
    {.resource = "Disassemble", .path = "Memory_Space", .kind = kit_combo},
    {.resource = "Disassemble", .path = "Start_Address", .kind = kit_text_field},
    {.resource = "Disassemble", .path = "End_Address", .kind = kit_text_field},
    {.resource = "Disp_Mem", .path = "Memory_Space", .kind = kit_combo},
    {.resource = "Disp_Mem", .path = "Start_Address", .kind = kit_text_field},
    {.resource = "Disp_Mem", .path = "End_Address", .kind = kit_text_field},
    {.resource = "Disp_Mem", .path = "Display", .kind = kit_exclusive},
    {.resource = "Disp_Reg", .path = "Display", .kind = kit_exclusive},
    {.resource = "Disp_Reg", .path = "Regs/Registers", .kind = kit_list},
};

// Each exclusive group in contract_items has one row here, with its members in table order and
// separated by bars. The order matters because a member's position is its meaning to the code:
// inserting a radix before Default in Input_Open would move Default from sixth to seventh,
// although nothing on screen need show it. A new member therefore has to be added in the item
// table, in this string and in the code that reads the position. Group paths work as above, so the
// nested one in Go is From/Go_From.
constexpr kit_contract_members contract_members[] = {
    {.resource = "Watch_Win", .group = "Radix", .members = "Decimal|Fractional|Floating_Point|Hexadecimal|Unsigned|Default"},
    {.resource = "Add_Watch", .group = "Radix", .members = "Decimal|Fractional|Floating_Point|Hexadecimal|Unsigned|Default"},
    {.resource = "Set_Break", .group = "Type", .members = "Memory|Register|Expression"},
    {.resource = "Set_Break", .group = "Access", .members = "Read|Write|Read_Write|DMA_Read|DMA_Write|DMA_Read_Write|Execute"},
    {.resource = "Set_Break", .group = "Action", .members = "Halt|Note|Show|Command|Inc1|Inc2|Inc3|Inc4"},
    {.resource = "Reset", .group = "Mode", .members = "M0|M1|M2|M3|M4|M5|M6|M7|M8"},
    {.resource = "Next", .group = "Increment", .members = "Lines|Instructions"},
    {.resource = "Trace", .group = "Increment", .members = "Lines|Instructions|Cycles"},
    {.resource = "Step", .group = "Increment", .members = "Lines|Instructions|Cycles"},
    {.resource = "Go", .group = "From/Go_From", .members = "Reset|Location"},
    {.resource = "Device", .group = "Option", .members = "Type|On|Off|Remove"},
    {.resource = "Set_Radix", .group = "Radix", .members = "Decimal|Hexadecimal|Fractional|Floating_Point|Unsigned"},
    {.resource = "Set_Def_Radix", .group = "Radix", .members = "Decimal|Hexadecimal|Unsigned|Binary"},
    {.resource = "Output_Open", .group = "From", .members = "From_Memory|From_Port|From_Pin|From_Register|From_Peripheral|From_History|From_EHistory"},
    {.resource = "Output_Open", .group = "To", .members = "File|Term"},
    {.resource = "Output_Open", .group = "Radix", .members = "Decimal|Fractional|Floating_Point|Hexadecimal|Unsigned|String|Default"},
    {.resource = "Input_Open", .group = "To", .members = "To_Memory|To_Port|To_Pin|To_Register|To_Peripheral"},
    {.resource = "Input_Open", .group = "From", .members = "File|Term"},
    {.resource = "Input_Open", .group = "Radix", .members = "Decimal|Fractional|Floating_Point|Hexadecimal|Unsigned|Default"},
    {.resource = "Load_COFF", .group = "Load", .members = "Memory|Symbols|Both"},
    {.resource = "Load_ELF", .group = "Load", .members = "Memory|Symbols|Both"},
    {.resource = "Redir_Stream", .group = "Stream", .members = "Std_In|Std_Out|Std_Err"},
    {.resource = "Where", .group = "Frames", .members = "Innermost|Outermost|All"},
    {.resource = "Evaluate", .group = "Radix", .members = "Binary|Decimal|Fractional|Floating_Point|Hexadecimal|Unsigned|Default"},
    {.resource = "List_File", .group = "List", .members = "Current|Next|Previous|Addr"},
    {.resource = "Disp_Mem", .group = "Display", .members = "Always|Never|Read|Write|Read_Write|Now"},
    {.resource = "Disp_Reg", .group = "Display", .members = "Always|Never|Read|Write|Read_Write|Now"},
};

} // namespace

// Makes all the dialogs known to the kit in one call, apart from the debug windows, which have
// their own function. The resource table and the item arrays, joined ones included, are constants
// with static storage, so nothing has to be kept alive by the caller.
void gui_register_dialog_resources()
{
    // Set_Break stands for the whole table, so once it is known a further call adds nothing. The
    // name tested has to remain one of the table's rows. If only the row were renamed, the test
    // would fail every time and each call would add all the dialogs again.
    if (!kit_find_resource("Set_Break"))
        kit_add_resources(resources);
}

// A view of the constant array, valid for the whole run and independent of whether the resources
// have been registered yet.
std::span<const kit_contract_item> gui_dialog_contract_items() { return contract_items; }
// Goes together with the item rows: those say that a group exists and is exclusive, these say in
// which order its members count. A check of only one of the two lists would miss half of what the
// dialogs' code relies on.
std::span<const kit_contract_members> gui_dialog_contract_members() { return contract_members; }
