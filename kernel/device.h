// Device records: `dev_state` (the machine state the simulation reads and
// writes) and `dev_debug` (the debugger's state around it), the two device
// tables of `dev_max` slots, and the current-device pointers through which
// nearly all code reaches the device being worked on.
#pragma once

#include <cstdio>
#include <cstdint>

#include "gui/fe_output.h"

constexpr int dev_max = 32;

struct dev_type;
struct core_support;

// Run flags of dev_state.
enum dev_run_flags : uint32_t {
    run_insn_done = 0x1,
    run_rep_done = 0x2,
    run_illegal_opcode = 0x4,
    run_pc_written = 0x8,
    run_stop_requested = 0x10,
    run_switched_off = 0x20,
    run_illegal_program = 0x40,
    run_testbench_hit = 0x100,
};

struct dev_state {
    int32_t type_index;
    int32_t elf_flag;
    int32_t dev_num;
    uint32_t pc;
    uint32_t cycle_count;
    uint32_t insn_count;
    uint32_t run_flags;
    int32_t user_break;
    char work_dir[256];
};

struct dev_debug {
    int32_t running;
    FILE *dev_log;  // the session log ("log s"), closed at reset and delete
    session_ring *ring;
    int32_t view_mode;  // 0 session, 1 source view, 2 disassembly view
};

extern dev_debug *dev_debugs[dev_max];
extern dev_state *dev_states[dev_max];

extern dev_debug *cur_dev_debug;
extern dev_state *cur_dev_state;
extern const dev_type *cur_dev_type;
extern const core_support *cur_core_support;
extern int cur_dev_num;
// The device that a user break stops: the one dev_select made current last.
extern int dev_break_target;

int dev_create(int num, const char *type_name);
void dev_delete(int num);
int dev_select(int num);
