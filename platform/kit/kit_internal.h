// State of the running kit shared by its own files (not for callers).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/kit/kit_backend.h"
#include "platform/kit/kit_loop.h"
#include "platform/kit/kit_model.h"

struct kit_box_record;

struct kit_state {
    std::string app_name;
    const kit_backend *backend = nullptr;
    kit_settings settings;
    std::vector<std::unique_ptr<kit_window>> windows;   // open, creation order
    std::vector<kit_window *> stacking;                 // bottom to top
    std::vector<std::unique_ptr<kit_window>> graveyard; // destroyed, not yet freed
    std::vector<kit_event *> queue;                     // sorted by (due, seq)
    uint64_t next_seq = 1;
    uint64_t events_run = 0;
    int next_window_id = 1;
    int depth = 0;
    bool stopping = false;
    std::vector<kit_window *> modal_stack;
    void (*break_hook)() = nullptr;
    void (*transcript)(const std::string &) = nullptr;
    const char *const *command_names = nullptr;
    int command_count = 0;
    int (*command_handler)(int) = nullptr;
    int last_place_x = 0, last_place_y = 0;
    bool started = false;
    bool paint_wanted = true;   // some canvas or cell list may wait for a paint
};

kit_state &kit_st();

// Builds an item of a window (no layout row).
kit_item *kit_item_new(kit_window *w, kit_item *parent, const char *name, kit_kind kind, kit_rect rect);
// Lays the window's items out again after a size change.
void kit_window_relayout(kit_window *w);
// Delivers a note to a window's handler inside a dispatch bracket.
int kit_window_note(kit_window *w, const kit_note &note);
int kit_item_note(kit_item *item, const kit_note &note);
kit_note kit_make_note(kit_note_kind kind);
// Takes a window out of the stacking order and the MDI area.
void kit_window_detach(kit_window *w);
// Logs a box the first time it shows.
void kit_box_log_shown(kit_window *w);
// Cancels every pending event whose target is `w`.
void kit_cancel_for(kit_window *w);
