// In-place editing of one cell of a cell list: a one-line field laid over
// the cell, started by a click on it and ended by a refresh, a press
// outside the field, Escape or switching editing off.  The windows with
// editable grids (Command history, Memory, Register) attach this to their
// list with a class record that says which cells may be edited and how
// the others are coloured; what Enter in the field does is the window's
// (it reads the field's text and the edited cell and runs a command line).
// Nothing here ever builds a command line.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kit/kit_model.h"

// A list class derived from the base "xincell".
struct incell_class {
    const char *name;
    // Called after a click on (row, col); decides whether that cell is
    // edited (incell_edit_begin starts the edit).  Null: every cell.
    void (*edit_begin)(kit_item *list, int row, int col);
    // Colour of a cell that is not under edit; null: black.  Answering 0
    // leaves the cell undrawn.
    int (*draw_cell)(kit_item *list, int row, int col, kit_colour *fg);
};

// The base class ("xincell"): every cell may be edited.
extern const incell_class incell_base_class;

// Bits of `edit_flags`.
enum : uint32_t {
    incell_active = 4,    // an edit is active
    incell_enabled = 8,   // editing is enabled
};

struct incell_state {
    const incell_class *cls;
    int press_x = -1, press_y = -1;   // last press the list handled itself
    int edit_row = -1, edit_column = -1;
    uint32_t edit_flags = incell_enabled;
    kit_item *edit_field = nullptr;
    kit_item_fn field_handler = nullptr;           // the window's
    void (*selection_filter)(kit_item *list) = nullptr;
};

// Makes `list` an in-place edit list of the class: its pointer, drawing
// and geometry hooks, its field's handler (`on_field` gets the field's
// notes, Enter among them) and the window's selection filter.  The state
// lives until incell_detach, which the window's close calls.
void incell_attach(kit_item *list, const incell_class *cls, kit_item_fn on_field,
                   void (*selection_filter)(kit_item *list));
void incell_detach(kit_item *list);
// The state of a list; nullptr when none is attached.
incell_state *incell_of(const kit_item *list);
bool incell_editing(const kit_item *list);

// Starts (1) or ends (0) the edit of (edit_row, edit_column).  Starting
// acts only while editing is enabled and no edit is active; ending stores
// nothing.
void incell_set_editing(kit_item *list, int on);
// On sets the enabled bit; off clears it and ends an active edit unstored.
void incell_enable_editing(kit_item *list, int on);
void incell_select_all(kit_item *field);
void incell_cancel_edit(kit_item *list);
// Stores the field's text into the edited cell and ends the edit.
void incell_commit_edit(kit_item *list);
// The base edit-begin hook: keeps the cell and starts the edit.
void incell_edit_begin(kit_item *list, int row, int col);
// The edited cell's text; false when no cell is set.
bool incell_get_value(const kit_item *list, std::string *value);
void incell_set_value(kit_item *list, const std::string &value);
// The rectangle the field takes over the edited cell: the cell made
// taller by the cell spacing and frame at the top and at the bottom; `r`
// unchanged when no cell is set.
kit_rect incell_editing_rect(const kit_item *list, kit_rect r);
