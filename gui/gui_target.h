// What the windows do differently when the devices are real chips: the
// program installs its table (the simulator's, all null, is in force
// unless another is installed).  Every field may be null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct iof_file;

struct gui_target_ops {
    // A window of `device` keeps its contents: the chip runs or is
    // switched off, so there is nothing to read now.
    bool (*refresh_held)(int device);
    // The current device's breakpoints, one row each.
    void (*breakpoint_rows)(std::vector<std::string> *rows);
    // A row of the Input (output 0) or Output (output 1) window; only the
    // untimed list is shown.
    void (*iof_row)(int output, const iof_file *f, char *text, size_t size);
    // The line of a double click on a row without a breakpoint: the
    // Assembly window's (an address text) and the Source window's (a line).
    const char *asm_break_format;   // "break p:$%.19s"
    const char *src_break_format;   // "break @%d"
    // The current device's stack levels 1-15 (ssh, ssl) for the Stack
    // window, sp being `sp`; false after a failure (reported, what could
    // be read kept).  Null: the core's own stack read.
    bool (*read_stack)(uint32_t sp, uint32_t words[16][2]);
    // One read of `count` one-word values of the current device (the
    // Memory window's shown words); false when it failed (not reported).
    bool (*read_block)(int32_t space, uint32_t addr, uint32_t count, uint32_t *out);
    // The breakpoint planted at a program address of a device: its number,
    // negative when disabled, 0 none.  Null: the kernel's breakpoints.
    int (*program_breakpoint_at)(int device, uint32_t addr);
    // The numbers of the current device's breakpoints in ascending order,
    // negative for a disabled one (the dialogs' lists and next free
    // number).  Null: the kernel's breakpoints.
    void (*breakpoint_numbers)(std::vector<int> *numbers);
};
extern const gui_target_ops *gui_target;
void gui_install_target_ops(const gui_target_ops *ops);
