// The core support record of a device type: the services that depend on
// the core family -- display widths and help lines per memory space, the
// peripheral module of each register group, the one-line assembler and the
// disassembler, the extra help topics of `help`, the instruction
// statistics of the profiler and the C debugger's stack-frame operations.
// The kernel owns the record and keeps the current device's in
// cur_core_support; the core fills one in for each device type.
#pragma once

#include <cstdint>

struct periph_module;
struct insn_stats_ops;
struct cdb_frame_ops;
struct dev_fast_plan;
struct dev_fast_result;

// What the disassembler slot of the record fills in.
constexpr int dis_text_max = 100;  // the caller's buffer holds at least this many

// Effective-address record.  The caller fills pc and the r, n, m snapshot;
// the disassembler fills words, ea_flags and the addresses.
struct dis_ea_info {
    uint32_t pc;
    uint32_t r[8];
    uint32_t n[8];
    uint32_t m[8];
    uint32_t words;     // 0 (undecodable), 1 or 2
    uint32_t ea_flags;  // dis_ea_flag bits
    uint32_t p_addr;
    uint32_t x_addr;
    uint32_t y_addr;
};

// Which addresses of dis_ea_info are valid and where they point.
enum dis_ea_flag : uint32_t {
    dis_ea_p = 0x1,      // p_addr: program address (branch, jump, loop end, p: operand)
    dis_ea_x = 0x2,      // x_addr in X memory
    dis_ea_y = 0x4,      // y_addr in Y memory
    dis_ea_l = 0x8,      // x_addr in L memory (long moves)
    dis_ea_x2_y = 0x10,  // x_addr in Y memory (movep operand written y:)
    dis_ea_y2_x = 0x20,  // y_addr in X memory (movep operand written x:)
};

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

// The services the records of the dogwood types name, defined by the
// folders above the core: the disassembler (asm/), the help of a register
// group's peripheral module (periph/) and the C debugger's default frame
// analysis (cdb/).  The one-line assembler is in kernel/cmd_neighbours.h.
int dis_disassemble(const uint32_t words[2], char *text, uint32_t sr, uint32_t omr,
                    dis_ea_info *ea);
const periph_module *per_module(int type_index, int group);
extern const cdb_frame_ops cdb_frm_ops;

// The record of a device type (kernel/dev_type.h declares it too).
const core_support *dev_core_support(int type_index);
