// The retained window model: windows built from layout tables, their
// items found by name, and what the program may change on them.
//
// Program changes never notify handlers (a scroll bar set by the program
// does not report a scroll); user actions arrive through the driver
// (kit_drive.h) and do.  Every setter accepts a null item and does
// nothing, so that a lookup that failed loudly cannot crash its caller.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/kit/kit_draw.h"
#include "platform/kit/kit_layout.h"
#include "platform/kit/kit_types.h"

// A span of styled text in a text view.
struct kit_style {
    kit_colour fg;
    bool has_fg;   // false: the view's own foreground
};

struct kit_span {
    size_t start, len;
    kit_style style;
};

// Cell list hooks (the front end's list classes install them).
struct kit_cells_hooks {
    // Pointer press, release and double click: called instead of the
    // list's own handling, which the hook may run (kit_cells_base_mouse).
    int (*mouse)(kit_item *list, const kit_note *note);
    // Chooses a cell's colour at drawing time; 0 leaves the cell undrawn.
    int (*draw_cell)(kit_item *list, int row, int col, kit_colour *fg);
    // Runs after every user change of the selection; may drop cells.
    void (*selection_filter)(kit_item *list);
    // Column widths, the first shown row or the list's size changed.
    void (*geometry)(kit_item *list);
};

struct kit_cells_data {
    int rows = 0, cols = 0;
    std::vector<int> widths;
    int row_height = 16;
    int first_row = 0;      // first shown row
    int first_x = 0;        // pixels scrolled sideways (cells wider than the list)
    int frame = 1;          // frame width around the cells
    int spacing = 0;        // cell spacing
    int margin = 2;         // cell margin (left and right inside a cell)
    std::vector<std::string> text;          // rows * cols
    std::vector<unsigned char> selected;
    std::vector<kit_colour> drawn;          // colour of the last drawing
    std::vector<unsigned char> undrawn;     // 1: the hook left it undrawn
    std::vector<int> writes, redraws;       // per-cell counters
    std::vector<unsigned char> dirty;
    bool all_dirty = true;
    void *model_data = nullptr;             // the data model's user data
    kit_item *edit = nullptr;               // the overlay field "edit"
    kit_cells_hooks hooks = {};
};

struct kit_canvas_data {
    void (*draw)(kit_item *canvas, kit_gc *gc) = nullptr;
    kit_colour fg = kit_black, bg = kit_white;
    std::vector<kit_draw_op> ops;           // the last drawing
    int paints = 0;
    bool pending = true;                    // a redraw waits for the paint pass
};

struct kit_item {
    kit_window *window = nullptr;
    kit_item *parent = nullptr;
    std::vector<kit_item *> children;
    std::string name, label, class_name, command;
    kit_kind kind = kit_group;
    kit_role role = kit_role_none;
    char mnemonic = 0;
    kit_rect rect = {}, def_rect = {};
    int def_parent_w = 0, def_parent_h = 0;
    unsigned anchors = 0, flags = 0;
    bool enabled = true, visible = true, removed = false;
    bool has_font = false;
    kit_font font;
    void *user_data = nullptr;
    kit_item_fn handler = nullptr;
    // Texts: fields, labels, combo entry, status bar, text view.
    std::string text;
    int caret = 0, anchor = 0;
    // Numbers: toggle state, scroll bar, integer field bounds, ruler offset.
    int value = 0, min = 0, max = 0, page = 0, line_step = 1, page_step = 10;
    // Choices of a combo box and rows of a list.
    std::vector<std::string> choices;
    int selected = -1;
    std::vector<unsigned char> row_selected;
    // Ruler markers.
    std::vector<int> marks;
    // Styled spans of a text view.
    std::vector<kit_span> spans;
    kit_style default_style = {kit_black, false};
    std::unique_ptr<kit_cells_data> cells;
    std::unique_ptr<kit_canvas_data> canvas;
    kit_window *mdi_active = nullptr;       // MDI area
    int redraws = 0;                        // redraw requests
    void *backend_data = nullptr;
};

// Window kinds beyond resources: message boxes and choosers are windows
// built by the kit (kit_box.h).
enum kit_window_special { kit_special_none, kit_special_box, kit_special_chooser, kit_special_font_chooser };

struct kit_box_data;
struct kit_chooser_data;

struct kit_window {
    int id = 0;                      // creation serial, from 1
    const kit_resource *res = nullptr;
    std::string resource, class_name, title;
    kit_rect rect = {};
    int min_w = 0, min_h = 0;
    bool visible = false, shown_once = false, busy = false, destroyed = false;
    bool modal = false, modal_ended = false;
    kit_item *ended_by = nullptr;
    kit_item *root = nullptr;        // holds the top-level items
    kit_item *focus = nullptr;
    kit_item *mdi = nullptr;         // MDI area holding the window, if any
    void *user_data = nullptr;
    kit_window_fn handler = nullptr;
    kit_window_special special = kit_special_none;
    std::unique_ptr<kit_box_data> box;
    std::unique_ptr<kit_chooser_data> chooser;
    std::vector<std::unique_ptr<kit_item>> items;   // every item it owns
    void *backend_data = nullptr;
    ~kit_window();
};

// Windows.
// Builds a window from a registered resource, hidden.  nullptr with a
// loud message when the resource is unknown.
kit_window *kit_load(const char *resource);
// Makes a window without a resource (boxes, choosers, tests).
kit_window *kit_window_new(const char *name, const char *title, int w, int h);
void kit_window_show(kit_window *w);
void kit_window_hide(kit_window *w);
// Hides and detaches at once; frees when the outermost dispatch returns
// (at once outside any dispatch), so a handler may still touch the window
// after destroying it, but nobody may keep the pointer past that.
void kit_window_destroy(kit_window *w);
// Not yet destroyed (only for pointers that are still valid).
bool kit_window_alive(const kit_window *w);
void kit_window_set_title(kit_window *w, const std::string &title);
void kit_window_set_rect(kit_window *w, kit_rect r);
void kit_window_set_min_size(kit_window *w, int min_w, int min_h);
void kit_window_set_busy(kit_window *w, bool busy);
void kit_window_raise(kit_window *w);
void kit_window_set_handler(kit_window *w, kit_window_fn fn);
void kit_window_set_user_data(kit_window *w, void *data);

enum kit_place {
    kit_place_center,        // centred on the screen
    kit_place_center_over,   // centred over `rel`
    kit_place_at,            // at (dx, dy) of the screen or MDI area
    kit_place_top_right,     // flush with the top right corner of the screen
    kit_place_offset,        // (dx, dy) from `rel`
    kit_place_default,       // the kit's choice: cascading from the last placed window
};
void kit_window_place(kit_window *w, kit_place how, const kit_window *rel = nullptr, int dx = 0, int dy = 0);

// The frame a top-level window gets from the window system around its
// client area: left, top, right and bottom widths (zeros when unknown).
void kit_window_frame(const kit_window *w, int *left, int *top, int *right, int *bottom);

// Open windows (not destroyed), in creation order.
std::vector<kit_window *> kit_windows();
// The active window: the last raised or shown visible one.
kit_window *kit_active_window();
// Finds an open window by exact title, else by resource name (the first
// in creation order).
kit_window *kit_find_window(const std::string &title_or_resource);

// Items.
// Finds "name" among the top-level items or "group/name" down a path,
// exactly.  A name the layout lacks is reported loudly and gives nullptr.
kit_item *kit_find(kit_window *w, const char *path);
// The same without the report (for probing).
kit_item *kit_try_find(kit_window *w, const char *path);
// The item's path in its window ("Group/Name").
std::string kit_item_path(const kit_item *item);
void kit_item_enable(kit_item *item, bool on);
// Enabled itself and through every group above it.
bool kit_item_enabled(const kit_item *item);
void kit_item_show(kit_item *item, bool on);
bool kit_item_visible(const kit_item *item);
void kit_item_set_rect(kit_item *item, kit_rect r);
void kit_item_set_handler(kit_item *item, kit_item_fn fn);
void kit_item_set_user_data(kit_item *item, void *data);
void kit_item_set_label(kit_item *item, const std::string &label, char mnemonic = 0);
void kit_item_set_font(kit_item *item, const kit_font &font);
// The item's font: its own, else the window's inherited one, else the
// application's default.
kit_font kit_item_font(const kit_item *item);
void kit_item_focus(kit_item *item);
void kit_item_redraw(kit_item *item);
// Takes an item out of its parent (menus prepared by the front end).
void kit_item_remove(kit_item *item);

// Text of fields, labels, combo boxes, status bars and text views.
void kit_set_text(kit_item *item, const std::string &text);
std::string kit_text(const kit_item *item);
// One-line fields: caret and selection (character offsets).
void kit_field_set_caret(kit_item *item, int caret);
void kit_field_select(kit_item *item, int anchor, int caret);
void kit_field_select_all(kit_item *item);
int kit_field_caret(const kit_item *item);
void kit_field_selection(const kit_item *item, int *start, int *end);
// Integer fields.
void kit_set_int(kit_item *item, int value);
int kit_int(const kit_item *item);
// Toggles and exclusive groups.
void kit_toggle_set(kit_item *item, bool on);
bool kit_toggle_on(const kit_item *item);
int kit_group_position(const kit_item *group);   // -1: none selected
void kit_group_select(kit_item *group, int position);
// Combo boxes.
void kit_combo_clear(kit_item *item);
void kit_combo_append(kit_item *item, const std::string &choice);
void kit_combo_select(kit_item *item, int index);   // sets the text too
int kit_combo_selected(const kit_item *item);
int kit_combo_count(const kit_item *item);
std::string kit_combo_choice(const kit_item *item, int index);
// Preferred size of combo boxes.  A combo box whose choices change grows
// to its preferred size (never below its layout size); the application
// may replace the rule that computes it (its look is a kit setting).
struct kit_combo_metrics {
    int content_width;    // widest choice in the drop-down list
    int natural_width;    // the list's own width: content and margins
    int button_width;     // the drop-down button
    int side_margin;      // each side
    int natural_height;   // the entry field's height
};
kit_combo_metrics kit_combo_measure(const kit_item *combo);
using kit_combo_rule = void (*)(const kit_item *combo, const kit_combo_metrics &m, int *w, int *h);
void kit_set_combo_size_rule(kit_combo_rule rule);
void kit_combo_preferred_size(const kit_item *combo, int *w, int *h);
// Lists of text rows.
void kit_list_set_rows(kit_item *item, const std::vector<std::string> &rows);
const std::vector<std::string> &kit_list_rows(const kit_item *item);
void kit_list_select(kit_item *item, int row, bool on);
bool kit_list_is_selected(const kit_item *item, int row);
// The texts of the selected rows, in list order.
std::vector<std::string> kit_list_selected(const kit_item *item);
// Scroll bars: set by the program without notification.
void kit_scroll_set(kit_item *item, int min, int max, int value, int page);
void kit_scroll_set_value(kit_item *item, int value);
void kit_scroll_set_steps(kit_item *item, int line_step, int page_step);
int kit_scroll_value(const kit_item *item);
// Rulers.
void kit_ruler_set(kit_item *item, int marker, int position);
int kit_ruler_marker(const kit_item *item, int marker);
int kit_ruler_count(const kit_item *item);
int kit_ruler_offset(const kit_item *item);
// Read-only text views with styled spans.
void kit_view_clear(kit_item *item);
void kit_view_append(kit_item *item, const std::string &text, const kit_style *style = nullptr);
void kit_view_set_default_style(kit_item *item, kit_style style);
const std::vector<kit_span> &kit_view_spans(const kit_item *item);
// Canvases.
void kit_canvas_set_draw(kit_item *item, void (*draw)(kit_item *, kit_gc *));
void kit_canvas_set_colours(kit_item *item, kit_colour fg, kit_colour bg);
kit_colour kit_canvas_fg(const kit_item *item);
kit_colour kit_canvas_bg(const kit_item *item);
// The operations of the last drawing (after pending redraws have run).
const std::vector<kit_draw_op> &kit_canvas_ops(kit_item *item);
// MDI areas: child windows, tile, cascade, active child.  Without the
// kit's multiple-document setting windows stay top-level and these do
// nothing.
void kit_mdi_add(kit_item *area, kit_window *w);
void kit_mdi_remove(kit_window *w);
void kit_mdi_tile(kit_item *area);
void kit_mdi_cascade(kit_item *area);
kit_window *kit_mdi_active(const kit_item *area);
std::vector<kit_window *> kit_mdi_children(const kit_item *area);

// Runs pending redraws: canvases draw into their operation lists and
// cell lists decide their cells' colours.  The loop does this at the end
// of every turn; readers call it before looking.
void kit_flush_paints();
// The item's size inside its frame (cell lists, canvases).
void kit_item_inner_size(const kit_item *item, int *w, int *h);
