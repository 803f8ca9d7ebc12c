// Stack frames of the C debugger: the frame operations a device type may
// supply (through slot cdb_ops of its core support record), and the frame
// and stack pointers that frame-relative objects are located from.
#pragma once

#include <cstdint>

// Frame operations of a device type; any slot may be null, and the
// C debugger then falls back to its own per-core rules.
struct cdb_frame_ops {
    // Rebuilds the operations' own tables after debug information loads.
    int (*init)();
    // The return address of the activation at pc (0 when unknown); may
    // consume hardware-stack levels through *hw_level.
    uint32_t (*caller_pc)(uint32_t pc, uint32_t fp, uint32_t sp, int32_t *hw_level);
    uint32_t (*caller_sp)(uint32_t pc, uint32_t sp, uint32_t caller_pc);
    uint32_t (*caller_fp)(uint32_t pc, uint32_t fp, uint32_t sp, uint32_t caller_pc);
    uint32_t (*read_sp)(); // stack pointer of the current device state
    uint32_t (*read_fp)(); // frame pointer of the current device state
};

// The frame operations of the current device type, or null.
const cdb_frame_ops *cdb_current_frame_ops();

// The frame pointer and stack pointer of the current frame: the type's
// read_fp / read_sp, else the core's frame or stack register.  0 after a
// message when the register cannot be read.
uint32_t cdb_frame_pointer();
uint32_t cdb_stack_pointer();

// The signed change of the stack pointer, in words, that the code at the
// address is about to make.
int32_t cdb_stack_adjust(uint32_t address);
