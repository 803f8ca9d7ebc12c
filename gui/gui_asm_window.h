// The Assembly window: a device's program memory disassembled one
// instruction a row (address, label, instruction, the symbolic forms of
// the locations it accesses), the pc's row red and breakpoint rows blue
// or magenta.  A double click on an address or label sets, disables and
// deletes a breakpoint in turn; typing over an instruction assembles the
// line into memory and moves the edit on.  One window per device.
#pragma once

#include <cstdint>

#include "platform/kit/kit_loop.h"
#include "platform/kit/kit_model.h"

// The view of one Assembly window, hung on its list as the model's data.
struct asm_view {
    int asm_idle = 1;            // 0 while a command runs
    int pc_row = -1;             // row of the last fill that shows the view pc
    kit_item *asm_list = nullptr;
    int device = -1;
    int64_t shown_cycles = -1;   // the cycle count at the last fill
    int64_t shown_pc = -1;       // the view pc at the last fill
    uint32_t region_mask = 0xffff;
    kit_event resize_event;      // the deferred refill after a resize
};

// The open and OFF forms of `wasm` on the current device.
void gui_asm_open();
void gui_asm_off();
void gui_asm_refresh(kit_window *w, int relayout);
void gui_asm_set_busy(kit_window *w, int busy);
void gui_asm_close(kit_window *w);
// The breakpoint at a row's address: its number when enabled, minus it
// when disabled, 0 when none (or no such row).
int gui_asm_row_breakpoint(kit_item *list, int row);
// The first breakpoint of a device on a program address (not one on a
// register, a C expression or data memory): its number, negative when
// it is disabled; 0 when none.
int gui_program_breakpoint_at(int dev, uint32_t addr);
