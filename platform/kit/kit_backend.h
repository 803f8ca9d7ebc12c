// The back-end interface of the kit: a clock, input and waiting, font
// metrics, and observers that keep a real window system in step with the
// model.  Null observers are skipped.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kit/kit_font.h"

struct kit_item;
struct kit_window;

// What changed on an item or window, for observers.
enum : unsigned {
    kit_change_text = 1,
    kit_change_value = 2,
    kit_change_choices = 4,
    kit_change_enabled = 8,
    kit_change_visible = 16,
    kit_change_rect = 32,
    kit_change_font = 64,
    kit_change_redraw = 128,
    kit_change_selection = 256,
    kit_change_cells = 512,
    kit_change_title = 1024,
    kit_change_busy = 2048,
    kit_change_children = 4096,
    kit_change_stacking = 8192,
    kit_change_focus = 16384,     // the item became its window's focus
    kit_change_painted = 32768,   // the paint pass drew the item anew (a
                                  // canvas's operations, a list's colours):
                                  // what the screen shows of it is stale
};

struct kit_backend {
    const char *name;
    int64_t (*now_ns)();
    // Runs input that is ready without waiting; 1 when something ran.
    int (*poll_input)();
    // Waits for input or until `deadline_ns` (-1: no deadline).  1 when
    // something may have happened, 0 when nothing ever can.
    int (*wait)(int64_t deadline_ns);
    // Called after every kit event has run.
    void (*event_ran)();
    // Moves a virtual clock forward to `ns` (driver's advance); null for
    // real clocks.
    void (*advance_to)(int64_t ns);
    kit_font_metrics (*measure)(const kit_font &font);
    double (*text_width)(const kit_font &font, const std::string &text);
    void (*window_created)(kit_window *w);
    void (*window_destroyed)(kit_window *w);
    void (*window_changed)(kit_window *w, unsigned what);
    void (*item_changed)(kit_item *item, unsigned what);
    // What a child window's frame adds to its size inside an MDI area
    // (title bar and borders), so that tiling fits frames in; null: none.
    void (*mdi_frame)(int *extra_w, int *extra_h);
    // What the window manager's frame adds around a top-level window's
    // client area (the title bar above it); null or zeros: unknown.
    void (*frame_margins)(const kit_window *w, int *left, int *top, int *right, int *bottom);
};

// Model code reports changes through these.
void kit_notify_item(kit_item *item, unsigned what);
void kit_notify_window(kit_window *w, unsigned what);
