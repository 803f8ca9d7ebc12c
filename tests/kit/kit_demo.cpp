// The demo application of the kit tests (see kit_demo.h).
#include "kit_demo.h"

#include "platform/kit/kit_layout.h"

// One line for each note that reaches log_note, in order of arrival. Emptied by SetUp and again at
// the end of demo_open.
std::vector<std::string> demo_log;
// The names of the commands run, oldest first. Emptied by SetUp.
std::vector<std::string> demo_commands_run;

//  depth name       kind            label / rect / flags / init
static constexpr kit_item_def demo_items[] = {
    {.depth = 0, .name = "Count",    .kind = kit_int_field,  .rect = {10, 10, 60, 20}, .value = 3},
    {.depth = 0, .name = "Name",     .kind = kit_text_field, .rect = {80, 10, 200, 20}},
    {.depth = 0, .name = "Forever",  .kind = kit_toggle,     .label = "Forever", .rect = {10, 40, 80, 20}},
    {.depth = 0, .name = "Radix",    .kind = kit_exclusive,  .label = "Radix", .rect = {10, 70, 120, 100}},
    {.depth = 1, .name = "Decimal",     .kind = kit_toggle,  .label = "Decimal", .rect = {4, 4, 100, 20}, .value = 1},
    {.depth = 1, .name = "Hexadecimal", .kind = kit_toggle,  .label = "Hexadecimal", .rect = {4, 28, 100, 20}},
    {.depth = 1, .name = "Unsigned",    .kind = kit_toggle,  .label = "Unsigned", .rect = {4, 52, 100, 20}},
    {.depth = 1, .name = "Binary",      .kind = kit_toggle,  .label = "Binary", .rect = {4, 76, 100, 20}, .flags = kit_flag_disabled},
    {.depth = 0, .name = "Mem",      .kind = kit_group,      .label = "Memory", .rect = {140, 70, 200, 60}},
    {.depth = 1, .name = "Space",       .kind = kit_combo,   .rect = {4, 4, 80, 20}, .init = "x|y|p"},
    {.depth = 1, .name = "Start",       .kind = kit_text_field, .rect = {90, 4, 100, 20}},
    {.depth = 0, .name = "Rows",     .kind = kit_list,       .rect = {140, 140, 200, 60}, .flags = kit_flag_multiple, .init = "one|two|three"},
    {.depth = 0, .name = "Run",      .kind = kit_button,     .label = "Run", .rect = {10, 180, 60, 24}},
    {.depth = 0, .name = "Caption",  .kind = kit_label,      .label = "ready", .rect = {80, 180, 200, 20}},
    {.depth = 0, .name = "Notes",    .kind = kit_text_view,  .rect = {10, 210, 330, 60}, .anchors = kit_anchor_all, .flags = kit_flag_read_only},
    {.depth = 0, .name = "Picture",  .kind = kit_canvas,     .rect = {350, 10, 500, 200}, .anchors = kit_anchor_left | kit_anchor_top | kit_anchor_right},
    {.depth = 0, .name = "Scroll",   .kind = kit_scroll_bar, .rect = {860, 10, 16, 200}, .anchors = kit_anchor_top | kit_anchor_right, .value = 100, .min = 0, .max = 100},
    {.depth = 0, .name = "Ruler",    .kind = kit_ruler,      .rect = {10, 280, 330, 16}, .value = 5, .init = "40 120 200"},
    {.depth = 0, .name = "Grid",     .kind = kit_cells,      .rect = {10, 300, 330, 100}, .value = 4, .init = "45 75 80"},
    {.depth = 0, .name = "OK",       .kind = kit_button,     .label = "OK", .rect = {700, 420, 80, 24}, .anchors = kit_anchor_right | kit_anchor_bottom, .role = kit_role_ok},
    {.depth = 0, .name = "Cancel",   .kind = kit_button,     .label = "Cancel", .rect = {790, 420, 80, 24}, .anchors = kit_anchor_right | kit_anchor_bottom, .role = kit_role_cancel},
};

// The depth values make the tree: an item belongs to the nearest earlier item of smaller depth, so
// moving a row can change its parent. The bars fill the window's height exactly: 20 for the menu,
// 28 for the palette, 532 for the view and 20 for the status bar make 600.
static constexpr kit_item_def demo_main_items[] = {
    {.depth = 0, .name = "Menu_Bar",  .kind = kit_menu_bar,  .rect = {0, 0, 800, 20}, .anchors = kit_anchor_left | kit_anchor_right | kit_anchor_top},
    {.depth = 1, .name = "FileMenu",     .kind = kit_menu,      .label = "File", .mnemonic = 'f'},
    {.depth = 2, .name = "Cmd_Open",        .kind = kit_menu_item, .label = "Open..."},
    {.depth = 2, .name = "Cmd_Log",         .kind = kit_menu,      .label = "Log"},
    {.depth = 3, .name = "Cmd_Log_On",         .kind = kit_menu_item, .label = "On"},
    {.depth = 3, .name = "Cmd_Log_Off",        .kind = kit_menu_item, .label = "Off"},
    {.depth = 2, .name = "Cmd_Quit",        .kind = kit_menu_item, .label = "Quit", .mnemonic = 'q'},
    {.depth = 1, .name = "ViewMenu",     .kind = kit_menu,      .label = "View"},
    {.depth = 2, .name = "Cmd_Tile",        .kind = kit_menu_item, .label = "Tile"},
    {.depth = 0, .name = "Palette",   .kind = kit_palette,   .rect = {0, 20, 800, 28}},
    {.depth = 1, .name = "Pal_Go",       .kind = kit_button,    .label = "Go", .rect = {2, 2, 40, 24}},
    {.depth = 1, .name = "Pal_Stop",     .kind = kit_button,    .label = "Stop", .rect = {44, 2, 40, 24}},
    {.depth = 0, .name = "View",      .kind = kit_mdi_area,  .rect = {0, 48, 800, 532}, .anchors = kit_anchor_all},
    {.depth = 0, .name = "Status",    .kind = kit_status_bar, .rect = {0, 580, 800, 20}, .anchors = kit_anchor_left | kit_anchor_right | kit_anchor_bottom},
};

// A single canvas as large as the window, anchored on all sides.
static constexpr kit_item_def demo_child_items[] = {
    {.depth = 0, .name = "Text", .kind = kit_canvas, .rect = {0, 0, 300, 200}, .anchors = kit_anchor_all},
};

// The names here are the ones kit_load is given, so a rename must be made in both places.
static constexpr kit_resource demo_resources[] = {
    {.name = "Demo", .kind = kit_res_dialog, .class_name = "DemoDialog", .title = "Demo", .width = 880, .height = 450,
     .min_width = 400, .min_height = 300, .items = demo_items},
    {.name = "DemoMain", .kind = kit_res_window, .class_name = "DemoMain", .title = "Demo Main", .width = 800,
     .height = 600, .items = demo_main_items},
    {.name = "DemoChild", .kind = kit_res_window, .class_name = "DemoChild", .title = "Child", .width = 300,
     .height = 200, .items = demo_child_items},
};

static constexpr kit_dict_entry demo_filters[] = {
    {.key = "Default", .value = "*"},
    {.key = "Macro", .value = "*.cmd"},
};

static constexpr kit_dict demo_dicts[] = {
    {.name = "Filter Types", .entries = demo_filters},
};

// SetUp calls this before each test, but the tables are added once per process. They must
// therefore outlast the kit_shutdown at the end of each test.
void demo_register()
{
    static bool done;
    if (done)
        return;
    done = true;
    kit_add_resources(demo_resources);
    kit_add_dicts(demo_dicts);
}

// Writes the item's path, a word for the kind and then the detail that fits it: the key, a row and
// column, or the value. A press at row 2, column 1 ends in "press 2,1".
static void log_note(const kit_item *item, const kit_note *n)
{
    // Indexed by the note's kind, so the words must stay in the order of the kind values, and a
    // new kind needs its word at the matching place.
    static const char *const kinds[] = {
        "key", "enter", "changed", "clicked", "scrolled", "marker", "press", "release", "double",
        "selection", "close", "resized", "moved", "shown", "ok", "apply", "activated",
    };
    std::string s = kit_item_path(item) + " " + kinds[n->kind];
    if (n->kind == kit_note_key)
        s += " " + std::to_string(n->key);
    else if (n->kind == kit_note_press || n->kind == kit_note_release || n->kind == kit_note_double_click ||
             n->kind == kit_note_selection)
        s += " " + std::to_string(n->row) + "," + std::to_string(n->col);
    else
        s += " " + std::to_string(n->value);
    demo_log.push_back(s);
}

// Logs the note before acting on it, so a note caused by the reaction comes later in demo_log.
// Each branch gives a test something visible to check, and the result is 0 whatever happened.
static int demo_item_note(kit_item *item, const kit_note *n)
{
    log_note(item, n);
    kit_window *w = item->window;
    if (n->kind == kit_note_enter) {
        // The text has to be copied to Notes before the next line empties the field.
        kit_view_append(kit_find(w, "Notes"), "entered " + kit_text(item) + "\n");
        kit_set_text(item, "");
    } else if (n->kind == kit_note_clicked && item->name == "Run") {
        kit_set_text(kit_find(w, "Caption"), "run " + kit_text(kit_find(w, "Count")));
    } else if (n->kind == kit_note_marker) {
        kit_item *grid = kit_find(w, "Grid");
        // The marker's index picks the grid column, and the ruler's offset is added to its value:
        // a value of 40 with an offset of 5 makes the column 45 wide.
        kit_cells_set_width(grid, n->index, n->value + kit_ruler_offset(item));
    } else if (n->kind == kit_note_double_click && item->kind == kit_cells) {
        kit_cells_set_text(item, n->row, n->col, "hit");
    } else if (n->kind == kit_note_changed && item->name == "Forever") {
        // Turning Forever on disables Count, and turning it off enables it again.
        kit_item_enable(kit_find(w, "Count"), !n->value);
    }
    return 0;
}

// Draws the Name field's text in red and the Count in the foreground.
static void demo_draw(kit_item *canvas, kit_gc *gc)
{
    kit_window *w = canvas->window;
    kit_font f;
    kit_font_from_spec("family:fixedsys-size:6", &f);
    // Set before the two texts, so both are drawn in this font. The second line sits 12 units
    // below the first.
    kit_gc_set_font(gc, f);
    kit_gc_text(gc, 2, 2, "count " + kit_text(kit_find(w, "Count")), kit_canvas_fg(canvas));
    kit_gc_text(gc, 2, 14, kit_text(kit_find(w, "Name")), kit_red);
}

// The Grid's second column is blue on odd rows.
static int demo_cell_colour(kit_item *, int row, int col, kit_colour *fg)
{
    // Rows and columns count from 0, so this colours rows 1, 3, 5 and so on. For other cells fg is
    // left as the caller set it.
    if (col == 1 && row % 2)
        *fg = kit_blue;
    return 1;
}

// Window notes are logged under the path of the root item, since they carry no item of their own.
static int demo_window_note(kit_window *w, const kit_note *n)
{
    log_note(w->root, n);
    if (n->kind == kit_note_ok)
        kit_view_append(kit_find(w, "Notes"), "ok\n");
    return 0;
}

// Loads the dialog, connects its handlers, fills the grid and shows the window. The caller gets it
// with demo_log empty.
kit_window *demo_open()
{
    kit_window *w = kit_load("Demo");
    // Items get demo_item_note only if listed here, and nested ones need their full path.
    // Radix/Binary, for one, is not listed, so its notes do not reach the log through that
    // handler.
    const char *const noted[] = {"Count", "Name", "Forever", "Radix", "Radix/Decimal", "Radix/Hexadecimal",
                                 "Radix/Unsigned", "Mem/Space", "Mem/Start", "Rows", "Run", "Scroll", "Ruler", "Grid"};
    for (const char *path : noted)
        kit_item_set_handler(kit_find(w, path), demo_item_note);
    kit_window_set_handler(w, demo_window_note);
    kit_item *grid = kit_find(w, "Grid");
    for (int r = 0; r < kit_cells_rows(grid); r++)
        for (int c = 0; c < kit_cells_cols(grid); c++)
            kit_cells_set_text(grid, r, c, std::to_string(r) + ":" + std::to_string(c));
    kit_cells_set_hooks(grid, {.mouse = nullptr, .draw_cell = demo_cell_colour, .selection_filter = nullptr, .geometry = nullptr});
    // Comes after the filling, so that the counts a test reads do not include the setup above.
    kit_cells_reset_counts(grid);
    kit_canvas_set_draw(kit_find(w, "Picture"), demo_draw);
    kit_window_place(w, kit_place_center);
    kit_window_show(w);
    // Must stay last: loading, filling and showing the window can send notes, and a test should
    // see only those from its own actions.
    demo_log.clear();
    return w;
}

// A name's position is the id that demo_command receives, so the order matters. The names are
// those of the menu items and palette buttons in demo_main_items.
static const char *const demo_command_names[] = {"Cmd_Open", "Cmd_Log_On", "Cmd_Log_Off", "Cmd_Quit", "Cmd_Tile", "Pal_Go", "Pal_Stop"};

// Records the command and shows it in the status bar, so that id 4 leaves "ran Cmd_Tile" there.
// The window is looked up by name, so DemoMain must be open when a command runs.
static int demo_command(int id)
{
    demo_commands_run.push_back(demo_command_names[id]);
    kit_window *main = kit_find_window("DemoMain");
    kit_set_text(kit_find(main, "Status"), std::string("ran ") + demo_command_names[id]);
    return 1;
}

// The commands are registered before the window is shown, so its menus and buttons have their
// handler from the start.
kit_window *demo_open_main()
{
    kit_window *w = kit_load("DemoMain");
    kit_commands_register(demo_command_names, int(std::size(demo_command_names)), demo_command);
    kit_window_place(w, kit_place_at, nullptr, 11, 11);
    kit_window_show(w);
    return w;
}

// Clears what an earlier test left behind and then starts the kit without a display. The fault
// count is read last, so a test can compare against it and count only its own faults.
void KitTest::SetUp()
{
    demo_register();
    demo_log.clear();
    demo_commands_run.clear();
    kit_boxes_clear();
    kit_headless_start("kittest");
    kit_set_transcript(nullptr);
    faults_at_start = kit_fault_count();
}

// Ends the kit after each test, as SetUp starts it anew for the next one.
void KitTest::TearDown()
{
    kit_shutdown();
}
