// Layout tables of the front end's windows and dialogs (Session,
// Interact_Input, AppPrefs) and the chooser's filter dictionary; the main
// window's family is in gui_layout_main.cpp.
#include "gui/gui_resources.h"

#include "platform/kit/kit_layout.h"

namespace {

// The Session window: 81 characters of the 6-pixel session font wide plus
// the scroll bar, 22 lines of 12 pixels high, so that the first layout
// already gives 80 columns and 21 rows.
//  depth name              kind             rect                 anchors
constexpr kit_item_def session_items[] = {
    {.depth = 0, .name = "Session_Text",   .kind = kit_canvas,     .rect = {0, 0, 486, 264},  .anchors = kit_anchor_all},
    {.depth = 0, .name = "Session_Scroll", .kind = kit_scroll_bar, .rect = {486, 0, 16, 264}, .anchors = kit_anchor_top | kit_anchor_right | kit_anchor_bottom, .value = 100, .min = 0, .max = 100},
};

// Prompt and Input are anchored left and right, so they widen with the dialog, while the buttons
// keep their size and follow its lower right corner. The numbers fit the 400 by 110 size given in
// `resources`: 12 + 376 and 308 + 80 both end at 388, and 74 + 24 ends at 98, which leaves a
// margin of 12 on each side.
constexpr kit_item_def interact_items[] = {
    {.depth = 0, .name = "Prompt", .kind = kit_label,      .rect = {12, 12, 376, 20},  .anchors = kit_anchor_left | kit_anchor_top | kit_anchor_right},
    {.depth = 0, .name = "Input",  .kind = kit_text_field, .rect = {12, 40, 376, 22},  .anchors = kit_anchor_left | kit_anchor_top | kit_anchor_right},
    {.depth = 0, .name = "OK",     .kind = kit_button,     .label = "OK",     .rect = {220, 74, 80, 24}, .anchors = kit_anchor_right | kit_anchor_bottom, .role = kit_role_ok},
    {.depth = 0, .name = "Cancel", .kind = kit_button,     .label = "Cancel", .rect = {308, 74, 80, 24}, .anchors = kit_anchor_right | kit_anchor_bottom, .role = kit_role_cancel},
};

// No row names an anchor, so the kit's default applies to all of them. The margin of 12 holds here
// too: 184 + 80 = 264 of 276 across and 252 + 24 = 276 of 288 down.
constexpr kit_item_def prefs_items[] = {
    {.depth = 0, .name = "Save_Pos",     .kind = kit_toggle, .label = "Save window positions", .rect = {12, 12, 240, 20}},
    {.depth = 0, .name = "Windows_List", .kind = kit_list,   .rect = {12, 40, 160, 200}},
    {.depth = 0, .name = "Font",         .kind = kit_button, .label = "Font...", .rect = {184, 40, 80, 24}},
    {.depth = 0, .name = "OK",           .kind = kit_button, .label = "OK",      .rect = {96, 252, 80, 24},  .role = kit_role_ok},
    {.depth = 0, .name = "Close",        .kind = kit_button, .label = "Close",   .rect = {184, 252, 80, 24}, .role = kit_role_close},
};

// The sizes must agree with the item tables: Session is 486 of canvas plus 16 of scroll bar, 502
// wide, and both items fill its height of 264. Only Session sets a minimum size.
constexpr kit_resource resources[] = {
    {.name = "Session", .kind = kit_res_dialog, .class_name = "session", .title = "Session", .width = 502, .height = 264,
     .min_width = 64, .min_height = 48, .items = session_items},
    {.name = "Interact_Input", .kind = kit_res_dialog, .class_name = "Interact_Input", .title = "Input", .width = 400,
     .height = 110, .items = interact_items},
    {.name = "AppPrefs", .kind = kit_res_dialog, .class_name = "AppPrefs", .title = "Preferences", .width = 276,
     .height = 288, .items = prefs_items},
};

//                   file kind         patterns
constexpr kit_dict_entry filter_types[] = {
    {.key = "Default",  .value = "*"},
    {.key = "SimState", .value = "*.sim"},
    {.key = "COFF",     .value = "*.cld"},
    {.key = "ELF",      .value = "*.eld"},
    {.key = "IO",       .value = "*.io"},
    {.key = "Log",      .value = "*.log"},
    {.key = "Macro",    .value = "*.cmd"},
    {.key = "OMF",      .value = "*.lod"},
    {.key = "TIO",      .value = "*.tio"},
};

constexpr kit_dict dicts[] = {
    {.name = "Filter Types", .entries = filter_types},
};

// Each row repeats a name and kind from the tables above, so renaming an item or changing its kind
// means changing both places. The buttons that carry a role have no row.
constexpr kit_contract_item contract_items[] = {
    {.resource = "Session", .path = "Session_Text", .kind = kit_canvas},
    {.resource = "Session", .path = "Session_Scroll", .kind = kit_scroll_bar},
    {.resource = "Interact_Input", .path = "Prompt", .kind = kit_label},
    {.resource = "Interact_Input", .path = "Input", .kind = kit_text_field},
    {.resource = "AppPrefs", .path = "Save_Pos", .kind = kit_toggle},
    {.resource = "AppPrefs", .path = "Windows_List", .kind = kit_list},
    {.resource = "AppPrefs", .path = "Font", .kind = kit_button},
};

} // namespace

void gui_register_resources()
{
    // One name stands for the whole table: when Session is found, the other two layouts are taken
    // as registered too.
    if (!kit_find_resource("Session"))
        kit_add_resources(resources);
    // The probe relies on the "Default" entry; without it in `filter_types` the dictionary would
    // be added again on every call.
    if (!kit_dict_lookup("Filter Types", "Default"))
        kit_add_dicts(dicts);
    // These run on every call, as the two tests above cover only the tables of this file.
    gui_register_main_resources();
    gui_register_debug_resources();
    gui_register_dialog_resources();
}

std::span<const kit_contract_item> gui_contract_items() { return contract_items; }
std::span<const kit_contract_members> gui_contract_members() { return {}; }
