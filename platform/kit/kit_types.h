// Plain value types of the window kit: rectangles, 16-bit colours, fonts,
// item kinds, button roles, stretch anchors, key codes and the
// notifications that items and windows receive.
//
// The kit is a retained model: the front end builds windows from static
// layout tables, changes them by name and installs handlers; a back end
// (headless for the tests, Qt for people) shows the model and feeds user
// input back into it as driver actions.
#pragma once

#include <cstdint>
#include <string>

struct kit_rect {
    int x, y, w, h;
};

inline bool operator==(const kit_rect &a, const kit_rect &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Colour components of 16 bits each (0xffff full intensity).
struct kit_colour {
    uint16_t r, g, b;
};

inline bool operator==(const kit_colour &a, const kit_colour &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

constexpr kit_colour kit_black = {0, 0, 0};
constexpr kit_colour kit_white = {0xffff, 0xffff, 0xffff};
constexpr kit_colour kit_red = {0xffff, 0, 0};
constexpr kit_colour kit_green = {0, 0xffff, 0};
constexpr kit_colour kit_blue = {0, 0, 0xffff};
constexpr kit_colour kit_magenta = {0xffff, 0, 0xffff};
constexpr kit_colour kit_grey = {0xc000, 0xc000, 0xc000};

// A font as its spec string describes it ("family:F-face:X-size:N").
// An empty family means the application's default font.
struct kit_font {
    std::string family;
    std::string face;
    double size;
};

// Item kinds.  Containers: group, exclusive group, menu bar, menu,
// palette, cell list (its overlay field).
enum kit_kind {
    kit_group,        // container; enabling it enables what it holds
    kit_exclusive,    // exclusive group of toggles; position = member index
    kit_int_field,    // integer field (a text field holding a number)
    kit_text_field,   // one-line text field with caret and selection
    kit_toggle,       // check box, or member of an exclusive group
    kit_combo,        // combo box: editable text and a list of choices
    kit_list,         // list of text rows, single or multiple selection
    kit_button,       // push button, optionally with a dialog role
    kit_label,        // static text
    kit_text_view,    // read-only text with styled spans
    kit_canvas,       // replaceable draw operation into a drawing context
    kit_scroll_bar,   // vertical or horizontal scroll bar
    kit_ruler,        // ruler with draggable markers (column widths)
    kit_cells,        // list of text cells in rows and columns
    kit_menu_bar,     // holds menus
    kit_menu,         // holds menu items and submenus
    kit_menu_item,    // an item naming a command
    kit_palette,      // button palette; its buttons name commands
    kit_status_bar,   // one line of status text
    kit_mdi_area,     // multiple-document area holding child windows
    kit_kind_count
};

const char *kit_kind_name(kit_kind kind);

// Dialog roles of buttons: clicking one confirms, applies, cancels or
// closes the window (and ends a modal run with that button).
enum kit_role { kit_role_none, kit_role_ok, kit_role_apply, kit_role_cancel, kit_role_close, kit_role_no };

// Stretch anchors: an item keeps its distance to each anchored edge of
// its parent when the parent changes size.  Left and top by default.
enum : unsigned {
    kit_anchor_left = 1,
    kit_anchor_top = 2,
    kit_anchor_right = 4,
    kit_anchor_bottom = 8,
    kit_anchor_all = 15,
};

// Item flags of a layout row.
enum : unsigned {
    kit_flag_disabled = 1,     // starts disabled
    kit_flag_hidden = 2,       // starts hidden
    kit_flag_read_only = 4,    // text field or text view the user cannot edit
    kit_flag_multiple = 8,     // list or cell list with multiple selection
    kit_flag_no_select = 16,   // list or cell list that selects nothing
    kit_flag_horizontal = 32,  // horizontal scroll bar
};

// Key codes of key notifications: printable characters are themselves.
enum : int {
    kit_key_backspace = 8,
    kit_key_tab = 9,
    kit_key_enter = 13,
    kit_key_escape = 27,
    kit_key_delete = 127,
    kit_key_left = 0x101,
    kit_key_right,
    kit_key_home,
    kit_key_end,
    kit_key_up,
    kit_key_down,
    kit_key_select_all,
};

// Notifications.  Program changes never notify; user actions do.
enum kit_note_kind {
    kit_note_key,           // a key reached a field (after the field took it) or a window
    kit_note_enter,         // Enter in a one-line field (after the key note)
    kit_note_changed,       // user changed the value: toggle, member, combo choice, list selection
    kit_note_clicked,       // button clicked
    kit_note_scrolled,      // scroll bar moved by the user; value = new position
    kit_note_marker,        // ruler marker dragged; index = marker, value = position
    kit_note_press,         // pointer pressed on a canvas or cell list (x, y)
    kit_note_release,       // pointer released (x, y)
    kit_note_double_click,  // double click (x, y; row and col on a cell list)
    kit_note_selection,     // cell list selection changed by the user
    kit_note_close_request, // window close box; a handler answering 1 keeps it
    kit_note_resized,       // window size changed by the user or the kit
    kit_note_moved,         // window moved by the user or the kit
    kit_note_shown,         // first showing of a window
    kit_note_ok,            // OK-role button of a modeless dialog
    kit_note_apply,         // Apply-role button of a modeless dialog
    kit_note_activated,     // window became the active one
};

struct kit_note {
    kit_note_kind kind;
    int key;        // key notes
    int value;      // new value, position or state
    int index;      // marker index, member index
    int x, y;       // pointer position, item coordinates
    int row, col;   // cell under the pointer (-1 none)
};

struct kit_item;
struct kit_window;

// Handlers.  Item handlers receive the item and the note; window
// handlers the window.  The result matters only where a note says so.
using kit_item_fn = int (*)(kit_item *item, const kit_note *note);
using kit_window_fn = int (*)(kit_window *win, const kit_note *note);
