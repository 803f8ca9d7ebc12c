// The core support record of a device type: the services that depend on
// the core family -- display widths and help lines per memory space, the
// peripheral module of each register group, the one-line assembler and the
// disassembler, the extra help topics of `help`, the instruction
// statistics of the profiler and the C debugger's stack-frame operations.
// The kernel owns the record and keeps the current device's in
// cur_core_support; the core fills one in for each device type.
#pragma once

#include <cstdint>

struct dis_ea_info;
struct periph_module;
struct insn_stats_ops;
struct cdb_frame_ops;
struct dev_fast_plan;
struct dev_fast_result;

constexpr int core_space_width_count = 32;
constexpr int core_space_help_count = 31;

// One extra help topic: its lines come from the generator when it has one,
// else from the text lines.
struct help_topic {
    const char *name;
    const char *const *lines;          // null-ended, or null
    const char *description;           // the line of the help index
    const char *const *(*generate)();  // null-ended lines in static storage, or null
    const void *reserved;              // null
};

// Register display layout of a register group for the change display:
// entries {register, piece width, name width}; register -1 is an empty slot
// of the piece width, a register below -1 ends a display row.
struct reg_layout_entry {
    int32_t reg;
    int32_t piece_width;
    int32_t name_width;
};
struct reg_layout {
    int32_t count;
    const reg_layout_entry *entries;
};
constexpr int32_t reg_layout_gap = -1;
constexpr int32_t reg_layout_row_end = -2;

struct core_support {
    const int32_t *space_width;     // display width per space code (32 entries)
    const char *const *space_help;  // one line per space code 0-30, null where none
    // The peripheral module (help and window layout) of a register group.
    const periph_module *(*group_help)(int type_index, int group);
    // One-line assembler: assembles into asm_result (asm/).
    void (*assemble_line)(const char *line, uint32_t location);
    // Disassembler: dis_disassemble.
    int (*disassemble)(const uint32_t words[2], char *text, uint32_t sr, uint32_t omr,
                       dis_ea_info *ea);
    int32_t help_count;
    const help_topic *help_topics;
    const insn_stats_ops *prof_classes;  // instruction statistics of the profiler
    // C stack frames: the frame operations of the type (every type installs
    // the default core's).
    const cdb_frame_ops *const *cdb_ops;
    void (*step_hook)();                 // null in every instance
    // The tight loop of fast mode on the current device (kernel/dev_run.h);
    // null where the core has none.
    dev_fast_result (*run_fast)(const dev_fast_plan &plan);
    // How many steps the current device runs from where it stands before
    // it could stop (at most `most`), with the plan's marked addresses;
    // null where the core cannot tell (kernel/dev_run.h).
    uint32_t (*run_horizon)(const dev_fast_plan &plan, uint32_t most);
    // Change-display layout of register group g of the type, null when the
    // group has none (the display then shows its registers four to a row).
    const reg_layout *(*reg_layout_of)(int type_index, int group);
    // Level 0-15 of the current device's hardware stack: out[0] its ssh
    // word, out[1] its ssl word, sp untouched; 1 when read.  Null where the
    // core has no such stack.
    int (*read_stack_level)(int level, uint32_t *out);
    // Before output files of the current device close: the writes that
    // instructions already completed still owe to them are made now (a
    // model whose bus writes lag behind its instructions).  Null where
    // none lag.
    void (*outputs_closing)();
    // When a run of the current device stops: the writes to peripherals
    // that instructions already completed still owe are made now.  Null
    // where none lag.
    void (*run_stopped)();
};

// The record of a device type (kernel/dev_type.h declares it too).
const core_support *dev_core_support(int type_index);
