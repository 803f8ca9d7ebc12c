// Layout tables of the Command, Memory, Register, Assembly, Stack,
// Breakpoints, Source, Watch and Calls windows, with the contract rows of the names their code
// looks up.
//
//   Command                      Memory                     Register
//   +------------------------+   +---------------------+   +----------------+
//   | Command_History        |   | Scroll_To           |   | Ruler          |
//   |                        |   +-----------------+---+   +----------------+
//   +------------------------+   | Memory_List     | M |   | Register_List  |
//   | Command_Prompt Line    |   |                 | e |   |                |
//   | Error_Line             |   |                 | m |   |                |
//   | Help_Line              |   +-----------------+---+   +----------------+
//   +------------------------+
//
//   Assembly                         Stack            Breakpoints
//   +----------------------------+   +------------+   +-----------------+
//   | Scroll_To                  |   | Ruler      |   | Breakpoint_List |
//   | Ruler                      |   +------------+   |                 |
//   +------------------------+---+   | Stack_List |   +-----------------+
//   | Asm_List               | A |   |            |
//   |                        | s |   +------------+
//   +------------------------+---+
#include "gui/gui_resources.h"

#include "platform/kit/kit_layout.h"

namespace {

// Leaves out the top edge, so a row with these anchors keeps its height, stays at the bottom and
// follows the width of the window, while Command_History above it, anchored on all sides, takes up
// the change in height. Command_Line, Error_Line and Help_Line share the value. Command_Prompt
// leaves out the right edge as well, because the label must stay 32 wide beside the line it
// belongs to.
constexpr unsigned bottom_row = kit_anchor_left | kit_anchor_right | kit_anchor_bottom;

//  depth name                kind             rect
constexpr kit_item_def command_items[] = {
    {.depth = 0, .name = "Command_History", .kind = kit_cells,     .rect = {0, 0, 440, 164},   .anchors = kit_anchor_all, .value = 10, .init = "2000"},
    {.depth = 0, .name = "Command_Prompt",  .kind = kit_label,     .rect = {4, 168, 32, 22},   .anchors = kit_anchor_left | kit_anchor_bottom},
    {.depth = 0, .name = "Command_Line",    .kind = kit_text_field, .rect = {40, 168, 400, 22}, .anchors = bottom_row},
    {.depth = 0, .name = "Error_Line",      .kind = kit_text_view, .rect = {0, 192, 440, 20},  .anchors = bottom_row, .flags = kit_flag_read_only},
    {.depth = 0, .name = "Help_Line",       .kind = kit_text_view, .rect = {0, 214, 440, 20},  .anchors = bottom_row, .flags = kit_flag_read_only},
};

// Room for an address column and four value columns of the default font.
constexpr kit_item_def memory_items[] = {
    {.depth = 0, .name = "Scroll_To",   .kind = kit_text_field, .rect = {0, 0, 200, 22},    .anchors = kit_anchor_left | kit_anchor_top},
    {.depth = 0, .name = "Memory_List", .kind = kit_cells,      .rect = {0, 24, 540, 196},  .anchors = kit_anchor_all},
    {.depth = 0, .name = "Mem_Scroll",  .kind = kit_scroll_bar, .rect = {540, 24, 16, 196}, .anchors = kit_anchor_top | kit_anchor_right | kit_anchor_bottom},
};

// The ruler's markers are the name and value column widths less 5.
constexpr kit_item_def register_items[] = {
    {.depth = 0, .name = "Ruler",         .kind = kit_ruler, .rect = {0, 0, 600, 20},   .anchors = kit_anchor_left | kit_anchor_top | kit_anchor_right, .value = 5, .init = "40 120"},
    {.depth = 0, .name = "Register_List", .kind = kit_cells, .rect = {0, 20, 600, 240}, .anchors = kit_anchor_all},
};

// The ruler's markers are the address, label, instruction and annotation
// column widths less 5; the label column holds 13 characters.
constexpr kit_item_def assembly_items[] = {
    {.depth = 0, .name = "Scroll_To",  .kind = kit_text_field, .rect = {0, 0, 200, 22},    .anchors = kit_anchor_left | kit_anchor_top},
    {.depth = 0, .name = "Ruler",      .kind = kit_ruler,      .rect = {0, 24, 760, 20},   .anchors = kit_anchor_left | kit_anchor_top | kit_anchor_right, .value = 5, .init = "51 107 235 315"},
    {.depth = 0, .name = "Asm_List",   .kind = kit_cells,      .rect = {0, 44, 744, 256},  .anchors = kit_anchor_all},
    {.depth = 0, .name = "Asm_Scroll", .kind = kit_scroll_bar, .rect = {744, 44, 16, 256}, .anchors = kit_anchor_top | kit_anchor_right | kit_anchor_bottom},
};

// Level, ssh and ssl columns; sixteen rows.
constexpr kit_item_def stack_items[] = {
    {.depth = 0, .name = "Ruler",      .kind = kit_ruler, .rect = {0, 0, 240, 20},   .anchors = kit_anchor_left | kit_anchor_top | kit_anchor_right, .value = 5, .init = "35 91 91"},
    {.depth = 0, .name = "Stack_List", .kind = kit_cells, .rect = {0, 20, 240, 260}, .anchors = kit_anchor_all},
};

// One list covers the whole client area, so its 420 by 160 has to agree with the width and height
// in the Breakpoints row of the resource table. With all four anchors it then keeps filling the
// window at other sizes. There is no ruler, so the list starts at y 0, not at 20 as in Stack or
// Watch.
constexpr kit_item_def breakpoints_items[] = {
    {.depth = 0, .name = "Breakpoint_List", .kind = kit_cells, .rect = {0, 0, 420, 160}, .anchors = kit_anchor_all},
};

// The rows are drawn on the canvas in the fixed font, whatever the
// window's font.
constexpr kit_item_def source_items[] = {
    {.depth = 0, .name = "Source_Text",   .kind = kit_canvas,     .rect = {0, 0, 564, 244},  .anchors = kit_anchor_all},
    {.depth = 0, .name = "Source_Scroll", .kind = kit_scroll_bar, .rect = {564, 0, 16, 244}, .anchors = kit_anchor_top | kit_anchor_right | kit_anchor_bottom, .value = 0, .min = 0, .max = 1},
};

// The ruler's markers are the number, radix, text and value column
// widths less 5.
constexpr kit_item_def watch_items[] = {
    {.depth = 0, .name = "Ruler",      .kind = kit_ruler, .rect = {0, 0, 480, 20},   .anchors = kit_anchor_left | kit_anchor_top | kit_anchor_right, .value = 5, .init = "35 15 130 280"},
    {.depth = 0, .name = "Watch_List", .kind = kit_cells, .rect = {0, 20, 480, 180}, .anchors = kit_anchor_all},
};

// Same shape and size as the breakpoint list, but kept as its own table because the two lists are
// looked up under different names. A change to one does not carry over to the other.
constexpr kit_item_def calls_items[] = {
    {.depth = 0, .name = "Calls_List", .kind = kit_cells, .rect = {0, 0, 420, 160}, .anchors = kit_anchor_all},
};

// Each width and height is the extent of the items in its table, so the two must change together:
// Memory is 540 + 16 = 556 wide for list and scroll bar, and 24 + 196 = 220 high. Command is 236
// high, 2 more than the lower edge of Help_Line at 214 + 20. Register is the one row whose class
// name, Win_Register, differs from its resource name, so the two cannot be swapped there. The
// minimum sizes are well below the opening sizes.
constexpr kit_resource resources[] = {
    {.name = "Command", .kind = kit_res_dialog, .class_name = "Command", .title = "Command", .width = 440, .height = 236,
     .min_width = 120, .min_height = 90, .items = command_items},
    {.name = "Memory", .kind = kit_res_dialog, .class_name = "Memory", .title = "Memory", .width = 556, .height = 220,
     .min_width = 64, .min_height = 48, .items = memory_items},
    {.name = "Register", .kind = kit_res_dialog, .class_name = "Win_Register", .title = "Register", .width = 600,
     .height = 260, .min_width = 20, .min_height = 70, .items = register_items},
    {.name = "Assembly", .kind = kit_res_dialog, .class_name = "Assembly", .title = "Assembly", .width = 760, .height = 300,
     .min_width = 120, .min_height = 80, .items = assembly_items},
    {.name = "Stack", .kind = kit_res_dialog, .class_name = "Stack", .title = "Stack", .width = 240, .height = 280,
     .min_width = 80, .min_height = 60, .items = stack_items},
    {.name = "Breakpoints", .kind = kit_res_dialog, .class_name = "Breakpoints", .title = "Breakpoints", .width = 420,
     .height = 160, .min_width = 80, .min_height = 40, .items = breakpoints_items},
    {.name = "Source", .kind = kit_res_dialog, .class_name = "Source", .title = "Source", .width = 580, .height = 244,
     .min_width = 80, .min_height = 40, .items = source_items},
    {.name = "Watch", .kind = kit_res_dialog, .class_name = "Watch", .title = "Watch", .width = 480, .height = 200,
     .min_width = 80, .min_height = 50, .items = watch_items},
    {.name = "Calls", .kind = kit_res_dialog, .class_name = "Calls", .title = "Calls", .width = 420, .height = 160,
     .min_width = 80, .min_height = 40, .items = calls_items},
};

// Lists every item of the nine tables above, with the kind the looking code expects. All items are
// at depth 0, so a path is just the item's name. Renaming an item or changing its kind means
// changing its table row, its row here and the code that asks for it. The order of the rows
// carries no layout: Command_Line stands before Command_Prompt here but after it in its table.
constexpr kit_contract_item contract_items[] = {
    {.resource = "Command", .path = "Command_History", .kind = kit_cells},
    {.resource = "Command", .path = "Command_Line", .kind = kit_text_field},
    {.resource = "Command", .path = "Command_Prompt", .kind = kit_label},
    {.resource = "Command", .path = "Error_Line", .kind = kit_text_view},
    {.resource = "Command", .path = "Help_Line", .kind = kit_text_view},
    {.resource = "Memory", .path = "Memory_List", .kind = kit_cells},
    {.resource = "Memory", .path = "Mem_Scroll", .kind = kit_scroll_bar},
    {.resource = "Memory", .path = "Scroll_To", .kind = kit_text_field},
    {.resource = "Register", .path = "Register_List", .kind = kit_cells},
    {.resource = "Register", .path = "Ruler", .kind = kit_ruler},
    {.resource = "Assembly", .path = "Asm_List", .kind = kit_cells},
    {.resource = "Assembly", .path = "Asm_Scroll", .kind = kit_scroll_bar},
    {.resource = "Assembly", .path = "Ruler", .kind = kit_ruler},
    {.resource = "Assembly", .path = "Scroll_To", .kind = kit_text_field},
    {.resource = "Stack", .path = "Stack_List", .kind = kit_cells},
    {.resource = "Stack", .path = "Ruler", .kind = kit_ruler},
    {.resource = "Breakpoints", .path = "Breakpoint_List", .kind = kit_cells},
    {.resource = "Source", .path = "Source_Text", .kind = kit_canvas},
    {.resource = "Source", .path = "Source_Scroll", .kind = kit_scroll_bar},
    {.resource = "Watch", .path = "Watch_List", .kind = kit_cells},
    {.resource = "Watch", .path = "Ruler", .kind = kit_ruler},
    {.resource = "Calls", .path = "Calls_List", .kind = kit_cells},
};

} // namespace

// Hands the whole resource table to the kit in one step, so the nine windows become known
// together. The table and the item arrays it refers to have static storage and outlive the call.
void gui_register_debug_resources()
{
    // One name stands for the whole table: if Command is already known, nothing is added, which
    // makes a repeated call harmless. The string has to stay the name of a row in the table. If
    // that row were renamed alone, the test would no longer see an earlier registration and a
    // second call would add the nine rows again.
    if (!kit_find_resource("Command"))
        kit_add_resources(resources);
}

// Returns a view of the constant array, not a copy. It stays valid for the whole run and can be
// asked for before or after the resources are registered.
std::span<const kit_contract_item> gui_debug_contract_items() { return contract_items; }
