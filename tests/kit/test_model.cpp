// The window model: layouts built from tables, lookup by name, enabling,
// stretch anchors, program changes versus user changes, fields, cells,
// canvases, menus, MDI areas and destruction inside handlers.
#include "kit_demo.h"

#include "platform/kit/kit_font.h"

namespace {

using KitModel = KitTest;

TEST_F(KitModel, ItemsAreFoundByNameOrGroupPathExactly)
{
    kit_window *w = demo_open();
    EXPECT_EQ(kit_find(w, "Mem/Space")->kind, kit_combo);
    EXPECT_EQ(kit_item_path(kit_find(w, "Radix/Binary")), "Radix/Binary");
    EXPECT_EQ(kit_fault_count(), faults_at_start);
    // Nested items are not found without their group, nor by another case.
    for (const char *missing : {"Space", "mem/Space", "Mem/space", "Mem/Space/x", ""}) {
        EXPECT_EQ(kit_find(w, missing), nullptr) << missing;
    }
    EXPECT_EQ(kit_fault_count(), faults_at_start + 5);
    EXPECT_NE(kit_last_fault().find("Demo: no item"), std::string::npos);
    // Setters take the failed lookup without harm.
    kit_set_text(kit_find(w, "Nothing"), "x");
    kit_item_enable(nullptr, false);
    EXPECT_EQ(kit_load("NoSuchResource"), nullptr);
}

TEST_F(KitModel, ExclusiveGroupReportsMemberPositionsInLayoutOrder)
{
    kit_window *w = demo_open();
    kit_item *radix = kit_find(w, "Radix");
    EXPECT_EQ(kit_group_position(radix), 0);
    EXPECT_TRUE(kit_drive_select_member(radix, 2));
    EXPECT_EQ(kit_group_position(radix), 2);
    EXPECT_TRUE(kit_toggle_on(kit_find(w, "Radix/Unsigned")));
    EXPECT_FALSE(kit_toggle_on(kit_find(w, "Radix/Decimal")));
    // The old member turns off, then the new one on, then the group notes.
    EXPECT_EQ(demo_log, (std::vector<std::string>{"Radix/Decimal changed 0", "Radix/Unsigned changed 1", "Radix changed 2"}));
    // A disabled member cannot be chosen; the program can clear the group.
    EXPECT_FALSE(kit_drive_select_member(radix, 3));
    EXPECT_NE(kit_drive_error().find("disabled"), std::string::npos);
    kit_group_select(radix, -1);
    EXPECT_EQ(kit_group_position(radix), -1);
    EXPECT_TRUE(kit_drive_toggle(kit_find(w, "Radix/Hexadecimal"), true));
    EXPECT_EQ(kit_group_position(radix), 1);
}

TEST_F(KitModel, DisablingAGroupDisablesWhatItHolds)
{
    kit_window *w = demo_open();
    kit_item *mem = kit_find(w, "Mem"), *start = kit_find(w, "Mem/Start");
    kit_item_enable(mem, false);
    EXPECT_TRUE(start->enabled);
    EXPECT_FALSE(kit_item_enabled(start));
    EXPECT_FALSE(kit_drive_type(start, "12"));
    kit_item_enable(mem, true);
    EXPECT_TRUE(kit_drive_type(start, "12"));
    EXPECT_EQ(kit_text(start), "12");
}

TEST_F(KitModel, ProgramChangesNeverNotifyUserChangesDo)
{
    kit_window *w = demo_open();
    kit_item *bar = kit_find(w, "Scroll"), *ruler = kit_find(w, "Ruler");
    kit_scroll_set(bar, 0, 200, 50, 20);
    kit_scroll_set_value(bar, 60);
    kit_ruler_set(ruler, 1, 130);
    kit_toggle_set(kit_find(w, "Forever"), true);
    kit_combo_select(kit_find(w, "Mem/Space"), 2);
    kit_set_text(kit_find(w, "Name"), "quiet");
    EXPECT_TRUE(demo_log.empty());
    EXPECT_TRUE(kit_drive_scroll(bar, 500));   // clamped to the range
    EXPECT_EQ(kit_scroll_value(bar), 200);
    EXPECT_TRUE(kit_drive_scroll(bar, 200));   // no move, no note
    kit_scroll_set_steps(bar, 3, 20);
    EXPECT_TRUE(kit_drive_scroll_step(bar, kit_page_up));
    EXPECT_TRUE(kit_drive_ruler(ruler, 0, 70));
    EXPECT_EQ(demo_log, (std::vector<std::string>{"Scroll scrolled 200", "Scroll scrolled 180", "Ruler marker 70"}));
    // The demo's ruler handler widens the grid's column by the marker.
    EXPECT_EQ(kit_cells_width(kit_find(w, "Grid"), 0), 75);
    EXPECT_FALSE(kit_drive_ruler(ruler, 3, 10));
}

TEST_F(KitModel, TypingNotesEachKeyAfterTheFieldTookItThenEnter)
{
    kit_window *w = demo_open();
    kit_item *name = kit_find(w, "Name");
    struct seen {
        std::string text;
        int caret;
    };
    static std::vector<seen> texts;
    texts.clear();
    kit_item_set_handler(name, [](kit_item *it, const kit_note *n) {
        if (n->kind == kit_note_key || n->kind == kit_note_enter)
            texts.push_back({kit_text(it), kit_field_caret(it)});
        return 0;
    });
    EXPECT_TRUE(kit_drive_type(name, "ab"));
    EXPECT_TRUE(kit_drive_key(w, name, kit_key_left));
    EXPECT_TRUE(kit_drive_key(w, name, 'X'));
    EXPECT_TRUE(kit_drive_key(w, name, kit_key_enter));
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0].text, "a");
    EXPECT_EQ(texts[1].text, "ab");
    EXPECT_EQ(texts[3].text, "aXb");
    EXPECT_EQ(texts[3].caret, 2);
    EXPECT_EQ(texts[5].text, "aXb");   // the Enter note follows the key note
    // Escape leaves the text to the handler; select-all then typing replaces.
    EXPECT_TRUE(kit_drive_key(w, name, kit_key_escape));
    EXPECT_EQ(kit_text(name), "aXb");
    EXPECT_TRUE(kit_drive_set_text(name, "new"));
    EXPECT_EQ(kit_text(name), "new");
    kit_field_select(name, 0, 1);
    EXPECT_TRUE(kit_drive_key(w, name, kit_key_backspace));
    EXPECT_EQ(kit_text(name), "ew");
    int a, b;
    kit_field_selection(name, &a, &b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(kit_int(kit_find(w, "Count")), 3);
    kit_set_text(kit_find(w, "Count"), "12x");
    EXPECT_EQ(kit_int(kit_find(w, "Count")), 0);
}

TEST_F(KitModel, AnchorsStretchAndMoveItemsWithTheWindow)
{
    kit_window *w = demo_open();
    kit_item *picture = kit_find(w, "Picture"), *ok = kit_find(w, "OK"), *notes = kit_find(w, "Notes");
    ASSERT_TRUE(kit_drive_resize(w, 980, 500));
    EXPECT_EQ(picture->rect, (kit_rect{350, 10, 600, 200}));   // left and right: wider
    EXPECT_EQ(ok->rect, (kit_rect{800, 470, 80, 24}));          // right and bottom: moved
    EXPECT_EQ(notes->rect, (kit_rect{10, 210, 430, 110}));      // all four: both
    ASSERT_TRUE(kit_drive_resize(w, 100, 100));                  // the minimum size holds
    EXPECT_EQ(w->rect.w, 400);
    EXPECT_EQ(w->rect.h, 300);
    EXPECT_EQ(demo_log.back(), " resized 0");
}

TEST_F(KitModel, ListsAndCombosReportUserChoices)
{
    kit_window *w = demo_open();
    kit_item *rows = kit_find(w, "Rows"), *space = kit_find(w, "Mem/Space");
    EXPECT_EQ(kit_text(space), "x");
    EXPECT_TRUE(kit_drive_combo(space, 2));
    EXPECT_EQ(kit_text(space), "p");
    EXPECT_FALSE(kit_drive_combo(space, 3));
    EXPECT_TRUE(kit_drive_list(rows, 2, true));
    EXPECT_TRUE(kit_drive_list(rows, 0, true));
    EXPECT_EQ(kit_list_selected(rows), (std::vector<std::string>{"one", "three"}));
    kit_list_set_rows(rows, {"a", "b"});
    EXPECT_TRUE(kit_list_selected(rows).empty());
    kit_combo_clear(space);
    kit_combo_append(space, "e0");
    EXPECT_EQ(kit_combo_selected(space), -1);
    kit_combo_select(space, 0);
    EXPECT_EQ(kit_text(space), "e0");
}

TEST_F(KitModel, ComboBoxesGrowToTheInstalledSizeRule)
{
    kit_window *w = demo_open();
    kit_item *space = kit_find(w, "Mem/Space");
    kit_combo_metrics m = kit_combo_measure(space);
    EXPECT_EQ(m.content_width, 8);   // one character of the 8-pixel default font
    // The front end's rule: the larger of content + 40 + button and the
    // list's natural width + margins; 1.5 times the height under look 3.
    kit_set_combo_size_rule([](const kit_item *, const kit_combo_metrics &m, int *cw, int *ch) {
        *cw = std::max(m.content_width + 40 + m.button_width, m.natural_width + 2 * m.side_margin);
        if (kit_get_settings().look == 3)
            *ch = m.natural_height * 3 / 2;
    });
    kit_combo_append(space, "dogwood-a");
    EXPECT_EQ(space->rect.w, 72 + 40 + 16);
    EXPECT_EQ(space->rect.h, 20);
    kit_combo_clear(space);
    EXPECT_EQ(space->rect.w, 80);   // never below the layout's width
    kit_set_combo_size_rule(nullptr);
}

TEST_F(KitModel, CellListCountsWritesAndRedrawsAndDrawsHookColours)
{
    kit_window *w = demo_open();
    kit_item *grid = kit_find(w, "Grid");
    kit_cells_set_text(grid, 1, 2, "x");
    kit_cells_redraw_cell(grid, 1, 2);
    kit_cells_redraw_cell(grid, 1, 2);
    EXPECT_EQ(kit_cells_writes(grid, 1, 2), 1);
    EXPECT_EQ(kit_cells_redraws(grid, 1, 2), 2);
    EXPECT_EQ(kit_cells_writes(grid, 0, 0), 0);
    EXPECT_EQ(kit_cells_drawn_colour(grid, 1, 1), kit_blue);
    EXPECT_EQ(kit_cells_drawn_colour(grid, 2, 1), kit_black);
    // Geometry: frame 1, widths 45 75 80, rows of 16.
    EXPECT_EQ(kit_cells_cell_rect(grid, 2, 1), (kit_rect{46, 33, 75, 16}));
    int row, col;
    EXPECT_TRUE(kit_cells_hit(grid, 50, 40, &row, &col));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 1);
    EXPECT_FALSE(kit_cells_hit(grid, 250, 40, &row, &col));
    EXPECT_FALSE(kit_cells_hit(grid, 10, 90, &row, &col));   // below the last row
    // Rows inserted and deleted keep the texts of the rows that stay.
    kit_cells_insert_rows(grid, 1, 2);
    EXPECT_EQ(kit_cells_text(grid, 3, 2), "x");
    EXPECT_EQ(kit_cells_text(grid, 1, 0), "");
    kit_cells_delete_rows(grid, 0, 3);
    EXPECT_EQ(kit_cells_text(grid, 0, 2), "x");
    EXPECT_EQ(kit_cells_rows(grid), 3);
}

// Cells wider than their list: a bar of the kit's scroll-bar thickness
// along the bottom (the rows lose its height), and a sideways offset that
// cell rectangles, hits and the edit field follow.
TEST_F(KitModel, CellsWiderThanTheListScrollSideways)
{
    kit_window *w = demo_open();
    kit_item *grid = kit_find(w, "Grid");   // 330 x 100, frame 1, widths 45 75 80
    int bar = kit_get_settings().scroll_bar;
    EXPECT_EQ(kit_cells_hbar(grid), 0);
    int rows_before = kit_cells_visible_rows(grid);
    EXPECT_FALSE(kit_drive_scroll_cells(grid, 10));   // nothing to scroll
    kit_cells_set_width(grid, 2, 300);                 // 420 wide in 328
    EXPECT_EQ(kit_cells_hbar(grid), bar);
    EXPECT_EQ(kit_cells_visible_rows(grid), (98 - bar) / 16);
    EXPECT_LT(kit_cells_visible_rows(grid), rows_before);
    kit_cells_hooks hooks = kit_cells_of(grid)->hooks;
    static int geometry_calls;
    geometry_calls = 0;
    hooks.geometry = [](kit_item *) { geometry_calls++; };
    kit_cells_set_hooks(grid, hooks);
    EXPECT_TRUE(kit_drive_scroll_cells(grid, 50));
    EXPECT_EQ(kit_cells_first_x(grid), 50);
    EXPECT_EQ(geometry_calls, 1);
    EXPECT_EQ(kit_cells_cell_rect(grid, 0, 1), (kit_rect{1 + 45 - 50, 1, 75, 16}));
    int row, col;
    EXPECT_TRUE(kit_cells_hit(grid, 10, 5, &row, &col));
    EXPECT_EQ(col, 1);   // x 10 + 50 lies in the second column
    // No further than the last column's end; back to 0 when it fits again.
    EXPECT_TRUE(kit_drive_scroll_cells(grid, 1000));
    EXPECT_EQ(kit_cells_first_x(grid), 420 - 328);
    kit_cells_set_width(grid, 2, 80);
    EXPECT_EQ(kit_cells_hbar(grid), 0);
    EXPECT_EQ(kit_cells_first_x(grid), 0);
    EXPECT_EQ(kit_cells_cell_rect(grid, 0, 1).x, 46);
}

TEST_F(KitModel, CellClicksSelectAndDoubleClicksReachTheHandler)
{
    kit_window *w = demo_open();
    kit_item *grid = kit_find(w, "Grid");
    EXPECT_TRUE(kit_drive_click_cell(grid, 1, 1));
    EXPECT_TRUE(kit_cells_selected(grid, 1, 1));
    EXPECT_TRUE(kit_drive_click_cell(grid, 2, 0));
    EXPECT_FALSE(kit_cells_selected(grid, 1, 1));
    EXPECT_TRUE(kit_drive_double_click_cell(grid, 3, 2));
    EXPECT_EQ(kit_cells_text(grid, 3, 2), "hit");
    EXPECT_EQ(demo_log.back(), "Grid double 3,2");
    // A pointer hook replaces the list's own handling and sees press and
    // release positions (the in-place edit class measures drags so).
    static std::vector<std::string> seen;
    seen.clear();
    kit_cells_hooks hooks = {};
    hooks.mouse = [](kit_item *list, const kit_note *n) {
        seen.push_back(std::to_string(n->kind) + ":" + std::to_string(n->x) + "," + std::to_string(n->y));
        return kit_cells_base_mouse(list, n);
    };
    kit_cells_set_hooks(grid, hooks);
    EXPECT_TRUE(kit_drive_click_cell(grid, 0, 0, 5, 0));
    EXPECT_EQ(seen, (std::vector<std::string>{"6:23,9", "7:28,9"}));
    kit_item *edit = kit_cells_edit_field(grid);
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->visible);
    EXPECT_EQ(kit_try_find(w, "Grid/edit"), edit);
}

TEST_F(KitModel, CanvasDrawsIntoRecordedRunsWhenRedrawn)
{
    kit_window *w = demo_open();
    kit_item *pic = kit_find(w, "Picture");
    kit_set_text(kit_find(w, "Name"), "hello");
    kit_item_redraw(pic);
    const std::vector<kit_draw_op> &ops = kit_canvas_ops(pic);
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].kind, kit_draw_fill);
    EXPECT_EQ(ops[1].text, "count 3");
    EXPECT_EQ(ops[2].text, "hello");
    EXPECT_EQ(ops[2].colour, kit_red);
    EXPECT_EQ(ops[2].rect, (kit_rect{2, 14, 30, 12}));   // 5 characters of 6 pixels, lines of 12
    EXPECT_EQ(ops[2].font, "family:fixedsys-size:6");
    // Runs outside the clip are dropped; text is clipped to its rectangle.
    kit_gc gc;
    std::vector<kit_draw_op> rec;
    gc.ops = &rec;
    gc.clip = {0, 0, 100, 100};
    kit_gc_clip(&gc, {0, 0, 50, 50});
    kit_gc_text(&gc, 60, 0, "out", kit_black);
    kit_gc_fill(&gc, {40, 40, 20, 20}, kit_red);
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[1].rect, (kit_rect{40, 40, 10, 10}));
}

// A handler whose line closes its window, then touches the window: the
// window stays valid until the outermost dispatch returns.
int close_then_touch(kit_item *item, const kit_note *n)
{
    if (n->kind != kit_note_clicked)
        return 0;
    kit_window *w = item->window;
    kit_window_destroy(w);
    EXPECT_FALSE(kit_window_alive(w));
    kit_set_text(kit_try_find(w, "Caption"), "after");   // not found: destroyed
    kit_set_text(item, "touched");
    item->window->title = "still readable";
    kit_window_destroy(w);
    return 0;
}

TEST_F(KitModel, HandlerThatDestroysItsWindowMayStillTouchIt)
{
    kit_window *w = demo_open();
    kit_item *run = kit_find(w, "Run");
    kit_item_set_handler(run, close_then_touch);
    EXPECT_TRUE(kit_drive_click(run));
    EXPECT_TRUE(kit_windows().empty());
    EXPECT_EQ(kit_find_window("Demo"), nullptr);
}

int destroy_from_event(kit_event *ev)
{
    auto *w = static_cast<kit_window *>(ev->data);
    kit_window_destroy(w);
    kit_set_text(kit_try_find(w, "Name"), "gone");
    w->busy = true;   // the record is still there until the event returns
    kit_loop_stop();
    return 1;
}

TEST_F(KitModel, EventThatDestroysAWindowFreesItAfterReturning)
{
    kit_window *w = demo_open();
    kit_event ev;
    ev.callback = destroy_from_event;
    ev.data = w;
    kit_post(&ev, 0, 1);
    EXPECT_EQ(kit_run(), kit_run_stopped);
    EXPECT_TRUE(kit_windows().empty());
}

TEST_F(KitModel, WindowsKeepCreationOrderAndStackingApart)
{
    kit_window *a = demo_open();
    kit_window *main = demo_open_main();
    kit_window *b = kit_load("DemoChild");
    kit_window_show(b);
    kit_window_raise(a);
    EXPECT_EQ(kit_windows(), (std::vector<kit_window *>{a, main, b}));
    EXPECT_EQ(kit_active_window(), a);
    kit_window_set_busy(main, true);
    EXPECT_TRUE(main->busy);
    kit_window_set_title(b, "Dv00 Child");
    EXPECT_EQ(kit_find_window("Dv00 Child"), b);
    EXPECT_EQ(kit_find_window("DemoChild"), b);
    kit_window_place(a, kit_place_center);
    EXPECT_EQ(a->rect.x, (1280 - 880) / 2);
    kit_window_place(b, kit_place_top_right);
    EXPECT_EQ(b->rect.x, 1280 - 300);
    EXPECT_EQ(b->rect.y, 0);
}

TEST_F(KitModel, MenusRunCommandsOnlyThroughEnabledItems)
{
    kit_window *main = demo_open_main();
    EXPECT_TRUE(kit_drive_command(main, "Cmd_Log_Off"));
    EXPECT_TRUE(kit_drive_command(main, "Pal_Stop"));
    EXPECT_TRUE(kit_drive_click(kit_find(main, "Palette/Pal_Go")));
    EXPECT_EQ(demo_commands_run, (std::vector<std::string>{"Cmd_Log_Off", "Pal_Stop", "Pal_Go"}));
    EXPECT_EQ(kit_text(kit_find(main, "Status")), "ran Pal_Go");
    // A disabled menu disables what it holds; a removed item is gone.
    kit_item_enable(kit_find(main, "Menu_Bar/FileMenu"), false);
    EXPECT_FALSE(kit_drive_command(main, "Cmd_Log_On"));
    EXPECT_NE(kit_drive_error().find("disabled"), std::string::npos);
    kit_item_remove(kit_find_command(main, "Cmd_Tile"));
    EXPECT_EQ(kit_find_command(main, "Cmd_Tile"), nullptr);
    EXPECT_FALSE(kit_drive_command(main, "Cmd_Tile"));
    kit_item_set_label(kit_find(main, "Menu_Bar/FileMenu/Cmd_Quit"), "Exit", 'x');
    EXPECT_EQ(kit_find_command(main, "Cmd_Quit")->label, "Exit");
    EXPECT_EQ(demo_commands_run.size(), 3u);
}

TEST_F(KitModel, MdiAreaHoldsTilesAndCascadesItsWindows)
{
    kit_window *main = demo_open_main();
    kit_item *view = kit_find(main, "View");
    std::vector<kit_window *> kids;
    for (int i = 0; i < 3; i++) {
        kit_window *c = kit_load("DemoChild");
        kit_mdi_add(view, c);
        kit_window_show(c);
        kids.push_back(c);
    }
    EXPECT_EQ(kit_mdi_children(view), kids);
    EXPECT_EQ(kit_mdi_active(view), kids[2]);
    kit_mdi_tile(view);
    EXPECT_EQ(kids[0]->rect, (kit_rect{0, 0, 400, 266}));
    EXPECT_EQ(kids[2]->rect, (kit_rect{0, 266, 400, 266}));
    EXPECT_EQ(kit_find(kids[0], "Text")->rect.w, 400);   // children follow the new size
    // Columns as wide as their windows are, the room left shared; too
    // wide for the area, in proportion.
    kit_window_set_rect(kids[0], {0, 0, 500, 100});
    kit_window_set_rect(kids[1], {0, 0, 200, 100});
    kit_window_set_rect(kids[2], {0, 0, 100, 100});
    kit_mdi_tile(view);
    EXPECT_EQ(kids[0]->rect, (kit_rect{0, 0, 550, 266}));
    EXPECT_EQ(kids[1]->rect, (kit_rect{550, 0, 250, 266}));
    EXPECT_EQ(kids[2]->rect.w, 550);
    kit_window_set_rect(kids[0], {0, 0, 900, 100});
    kit_window_set_rect(kids[1], {0, 0, 300, 100});
    kit_window_set_rect(kids[2], {0, 0, 100, 100});
    kit_mdi_tile(view);
    EXPECT_EQ(kids[0]->rect.w, 600);
    EXPECT_EQ(kids[1]->rect, (kit_rect{600, 0, 200, 266}));
    kit_mdi_cascade(view);
    EXPECT_EQ(kids[1]->rect.x, 24);
    kit_window_destroy(kids[2]);
    EXPECT_EQ(kit_mdi_active(view), kids[1]);
    kit_mdi_remove(kids[0]);
    EXPECT_EQ(kit_mdi_children(view), (std::vector<kit_window *>{kids[1]}));
}

TEST_F(KitModel, WithoutTheMdiSettingWindowsStayTopLevel)
{
    kit_shutdown();
    kit_headless_start("kittest", {.mdi = false});
    kit_window *main = demo_open_main();
    kit_window *c = kit_load("DemoChild");
    kit_mdi_add(kit_find(main, "View"), c);
    EXPECT_EQ(c->mdi, nullptr);
}

TEST(KitFont, SpecStringsRoundTripAndMetricsAreSynthetic)
{
    struct row {
        const char *spec;
        bool ok;
        const char *family, *face;
        double size;
        const char *back;
    };
    static constexpr row rows[] = {
        {"family:fixedsys-size:6", true, "fixedsys", "", 6, "family:fixedsys-size:6"},
        {"family:DejaVu Sans Mono-face:Bold-size:10.4", true, "DejaVu Sans Mono", "Bold", 10.4,
         "family:DejaVu Sans Mono-face:Bold-size:10"},
        {"family:Noto-Sans-size:9", true, "Noto-Sans", "", 9, "family:Noto-Sans-size:9"},
        {"size:12", true, "", "", 12, "size:12"},
        {"family:x-size:0", false, "x", "", 0, "family:x"},
        {"weight:bold", false, "", "", 0, ""},
        {"", false, "", "", 0, ""},
    };
    for (const row &r : rows) {
        kit_font f;
        EXPECT_EQ(kit_font_from_spec(r.spec, &f), r.ok) << r.spec;
        EXPECT_EQ(f.family, r.family) << r.spec;
        EXPECT_EQ(f.face, r.face) << r.spec;
        EXPECT_DOUBLE_EQ(f.size, r.size) << r.spec;
        EXPECT_EQ(kit_font_spec(f), r.back) << r.spec;
    }
    kit_headless_start("kittest");
    kit_font six;
    kit_font_from_spec("family:fixedsys-size:6", &six);
    // A 500-pixel canvas less 2 pixels a side in a 6-pixel font: 82 columns.
    EXPECT_EQ((500 - 4) / kit_font_char_width(six), 82);
    EXPECT_EQ(kit_font_line_height(six), 12);
    EXPECT_DOUBLE_EQ(kit_text_width(six, "abc"), 18);
    kit_shutdown();
}

} // namespace
