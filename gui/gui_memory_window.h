// The Memory window: one row of a device's memory map as a grid of an
// address column and as many value columns as fit, scrolled with a scroll
// bar, jumped with an address field, and changed by typing over a value
// cell (which runs a `change` line).  A device may have several, told
// apart by their window number.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kit/kit_loop.h"
#include "platform/kit/kit_model.h"

// The view of one Memory window, hung on its list as the model's data.
struct mem_view {
    int region_index = 0;
    char region_name[12] = {};
    int addr_col_width = 0;
    int value_col_width = 0;
    kit_window *view_window = nullptr;
    // Values shown at the last refresh (two words and the display format
    // a cell), and the cell count and words a value they were filled for.
    std::vector<uint32_t> value_cache;
    int cache_count = 0;
    int cache_words = 0;
    std::vector<uint32_t> read_ahead;   // the shown words, read once a refresh
    bool redraw_all = true;
    int columns = 2;             // grid columns, the address column included
    kit_event resize_event;      // the deferred relayout after a resize
};

// The open form's action (the tokens of the `wmemory` line in cmd_tok).
void gui_memory_open();
// The OFF form's action.
void gui_memory_off();
void gui_memory_refresh(kit_window *w, int relayout);
void gui_memory_set_busy(kit_window *w, int busy);
void gui_memory_close(kit_window *w);
