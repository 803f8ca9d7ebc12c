// Stack frames of the C debugger: the backtrace of the current device (a
// list of frames from the innermost activation out to main, kept in its
// dev_debug), the frame operations a device type may supply (through slot
// cdb_ops of its core support record), and the frame and stack pointers
// that frame-relative objects are located from.
//
//   frame_head (#0, innermost) <-> #1 <-> ... <-> frame_tail (main or ???)
//        inner links point toward #0, outer links toward main
#pragma once

#include <cstdint>

// Where an activation's prologue saved a register (register variables of
// outer frames are read from these slots).
struct cdb_saved_register {
    char name[8];
    uint32_t address;
    int32_t space; // 1 x, 2 y, 3 l
    cdb_saved_register *next;
};

struct cdb_frame {
    char *text;         // the frame line, owned by the frame
    uint32_t pc;        // device pc (#0) or the return address into the function
    uint32_t frame_ptr;
    uint32_t stack_ptr;
    cdb_saved_register *saved_regs; // owned by the frame
    cdb_frame *inner;   // toward #0; null for the innermost
    cdb_frame *outer;   // toward main; null for the outermost
};

// Frame operations of a device type; any slot may be null, and the
// C debugger then falls back to its own per-core methods.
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
// The default core's operations, which every device type installs.
extern const cdb_frame_ops cdb_frm_ops;

// One walk lists at most this many frames, and stops early when a frame
// repeats the pc and stack pointer of an earlier one; the list then ends
// with a "???" frame, so a corrupt stack cannot make `where` endless.
constexpr int cdb_frame_limit = 1000;

// The backtrace of the current device.
void cdb_build_backtrace();
void cdb_free_frames();
cdb_frame *cdb_innermost_frame();
cdb_frame *cdb_outermost_frame();
cdb_frame *cdb_selected_frame();
void cdb_select_frame(cdb_frame *frame);
// Rebuilds the frame's argument text from the current values.
void cdb_refresh_frame_args(cdb_frame *frame);
// The argument text of an activation of the function ("a=1, b=2"); valid
// until the next call.
const char *cdb_format_frame_args(int32_t function, uint32_t frame_ptr);

// The pc that the source view and the symbol scopes use: the selected
// frame's, else the device's.
uint32_t cdb_view_pc();

// The frame pointer and stack pointer of the current frame: the selected
// frame's, else the live values (the type's read_fp / read_sp, else the
// core's frame register).  0 after a message when none can be read.
uint32_t cdb_frame_pointer();
uint32_t cdb_stack_pointer();

// One step outward: the type's operation of that name, else the per-core
// method (0 for a core without one).
uint32_t cdb_caller_pc(uint32_t pc, uint32_t fp, uint32_t sp, int32_t *hw_level);
uint32_t cdb_caller_fp(uint32_t pc, uint32_t fp, uint32_t sp, uint32_t caller_pc);
uint32_t cdb_caller_sp(uint32_t pc, uint32_t sp, uint32_t caller_pc);

// Per-core methods for device types without frame operations, by the
// core id of the target parameters; 0 for a core without one.
uint32_t cdb_core_caller_pc(uint32_t pc, uint32_t fp, uint32_t sp, int32_t *hw_level);
uint32_t cdb_core_caller_fp(uint32_t pc, uint32_t fp, uint32_t sp, uint32_t caller_pc);
uint32_t cdb_core_caller_sp(uint32_t pc, uint32_t sp, uint32_t caller_pc);
// The registers that the prologue of the activation at pc saved, with
// their stack addresses (null when none are known).
cdb_saved_register *cdb_frame_args(uint32_t pc, uint32_t sp);

// The signed change of the stack pointer, in words, that the code at the
// address is about to make.
int32_t cdb_stack_adjust(uint32_t address);

// Calls the init operation of the current device type, when it has one.
void cdb_frame_ops_init();

// The default core's frame analysis (the operations of cdb_frm_ops and
// their lookups over the prologue and epilogue tables of the device).
int cdb_frm_init();
int32_t cdb_frm_stack_offset(uint32_t pc);
uint32_t cdb_frm_frame_base(uint32_t pc, uint32_t entry_sp);
bool cdb_frm_is_loop_start(uint32_t address);
uint32_t cdb_frm_hw_return(int32_t *level);

// What the hardware debuggers' target access changes in the frame
// analysis; every slot is null in the simulator.
struct cdb_frm_target_ops {
    // A program word of the table build from the target layer's pending
    // memory blocks: 1 with the word in *out when found there (the word is
    // read from the target otherwise).
    int (*pending_word)(int32_t space, uint32_t address, uint32_t *out);
};
extern cdb_frm_target_ops cdb_frm_target;
