// Device records: `dev_state` (the machine state the simulation reads and
// writes) and `dev_debug` (the debugger's state around it), the two device
// tables of `dev_max` slots, the current-device pointers through which
// nearly all code reaches the device being worked on, and the device life
// cycle (create, select, reset, delete) with the file-path helpers.
#pragma once

#include <cstdint>
#include <cstdio>

#include "fe/fe_output.h"
#include "kernel/dev_records.h"
#include "kernel/dev_type.h"
#include "kernel/display_state_watch.h"

constexpr int dev_max = 32;

struct core_support;
struct iof_file;
struct pipe_steady;
struct brk_point;
struct cdb_frame;
struct cdb_prologue_entry;
struct cdb_epilogue_entry;
struct dbg_info;

// Run flags of dev_state (`dev_run_flags`).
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

// The clock edges of the models on the pin-level bus while they stand
// parked in a steady cycle (core/core_pins_park.cpp).
struct dev_edge_park {
    static constexpr int bus_max = 80; // bus words a parked device may have
    uint8_t parked;    // cycles run without the edges
    uint8_t at;        // where the device is in its cycle (core_park_where)
    uint8_t fall_owed; // woken inside the core's step: the last edge is due
    uint8_t candidate; // the last cycle was quiet; `snap` is the bus after it
    uint32_t mode;     // fast_mode of the quiet cycles
    // The models' own count of the device's cycles: every cycle counted
    // (also those a step with wait states adds to the cycle count in one
    // go), never set back -- a write of the cycle count or of pc leaves
    // it alone.
    uint32_t ticks;
    uint32_t synced;     // the tick the models' time has reached
    uint32_t woke_count; // woken inside a step: the cycle count then
    uint32_t snap[bus_max];
};

struct dev_state {
    int32_t type_index;
    int32_t elf_flag;
    int32_t dev_num;
    uint32_t **reg_blocks;     // per group: state_words words
    region_store *regions;     // per memory-map row
    FILE *page_file;           // null until the first page-out
    page_slot *free_pages;     // page-file slots whose blocks were read back
    pin_group_pair *pin_pairs; // per pin group: dev_pins / dev_pins_edit
    int32_t analog_pins;       // 1 once an analog pin value was set (cycle copies them)
    int32_t pins_touched;      // a current half may differ from its previous half
    uint32_t pc;
    uint32_t cycle_count;
    uint32_t insn_count;
    sim_control *sim;
    uint32_t run_flags; // dev_run_flags
    int32_t user_break;
    // The halt checks a user break has waited through without an
    // instruction boundary (a core that never completes its instruction
    // still stops, after brk_break_wait_max of them).
    uint32_t user_break_waited;
    char work_dir[256];
    uint32_t *bus_pins;       // pin-level bus record, or null
    int32_t pin_read_pending; // a claimed peripheral read waits for bus word 5
    char page_path[256];      // the page file this run created ("" none)
    // Clock calls that the tight loop owes the clocked groups (kernel/dev_run.h).
    uint32_t clocks_owed;
    // 1 while the owed calls may pass the groups' edges (quiet calls): they
    // are paid cycle by cycle in step, with the pin links between.
    uint32_t owed_in_step;
    // Groups that may hold an interrupt request (bit g, bit 31 for every
    // group from 31 up).  Models whose operations set `irq_marks` set their
    // bit when a request may have become pending; the arbitration asks the
    // groups only while a bit is set and clears the word when none asks.
    uint32_t irq_groups;
    // The groups whose requests follow pin levels (periph_ops::irq_pins), in
    // the bits of irq_groups: a pin change marks them.
    uint32_t pin_irq_groups;
    dev_edge_park edges;

    // Tests only: a variant of the type (another core id, extra register
    // rows) that the device takes whenever it becomes current; null in
    // every real device.
    const dev_type *type_override;

    // The hardware debuggers' own fields of the target record (clock,
    // saved pipeline words, status counters); null in the simulator.
    struct hw_target_ext *hw;

    // The cycle model's steady loops (pipeline/steady.h): made on the
    // first cycle in mode 0, freed with the device.
    pipe_steady *steady;
};

struct dev_debug {
    // 1. Display state per memory region.
    dbg_region_display *region_display;
    // The access rings' count epoch: a ring's count holds while the epoch
    // it was counted in is this one, and is 0 after it.  The clear at each
    // instruction boundary steps it.
    uint64_t ring_epoch;
    // Rows whose rings may have a nonzero total (bit n: row n; a type of
    // more than 64 rows sets every bit): the clear before a run visits only
    // these.
    uint64_t rings_totalled;
    // 2. Register flags per register group.
    reg_flag_pair *reg_flags;

    // 3. Run words.  Everything from here up to brk_list is cleared at
    //    every run-state reset.
    uint32_t boundary_word; // set by the cycle model, cleared per instruction
    uint32_t end_of_input;  // set by the input readers, cleared per instruction
    uint32_t run_word;      // cleared by dev_clear_run_state
    int32_t run_count;
    int32_t run_break_number; // breakpoint that `go` counts, 0 any
    int32_t reset_word;       // 1 after a run-state reset
    int32_t run_stop_mode;    // 0 go, 1-4 counted stepping, 5+ source level
    int32_t next_unit;        // step unit
    int32_t halt_at_breaks;
    int32_t running;
    // Break lines of stops found between instruction boundaries (a cycle
    // condition): printed with the pc and cycle of the boundary where the
    // device stops, which the displays then show too.
    int32_t held_break_count;
    char held_breaks[4][600];
    FILE *dev_log; // the session log ("log s")

    // 4. I/O files and the break-action counters CNT1 to CNT4.
    iof_file *iof_in_untimed;
    iof_file *iof_in_timed;
    iof_file *iof_out_untimed;
    iof_file *iof_out_timed;
    int32_t cnt[4];
    int32_t iof_next_id;

    // 5. Profiler.
    prof_block prof;

    // 6. Command and view state of the debugger commands.
    int32_t default_radix;
    int32_t display_labels;
    uint32_t disasm_next;
    int32_t disasm_space;
    int32_t disasm_continue;
    uint32_t asm_address;
    int32_t log_status_line;
    int32_t source_window_open;
    uint32_t step_target;
    int32_t step_target_space;
    int32_t step_line;
    // The stack level when a call was stepped over: its return address
    // (step_target) counts only once the level is back to this one, so a
    // deeper activation of a recursive function that returns to the same
    // address does not end the step.  step_level_kind 0: no level (any
    // arrival counts), 1: the hardware stack pointer, 2: it and the C
    // stack pointer (the return address lies in a C function).
    int32_t step_level_kind;
    uint32_t step_level_sp;
    uint32_t step_level_csp;
    char dev_log_path[256];
    char load_path[256];

    // 7. Breakpoint list (sorted by number).
    brk_point *brk_list;
    // 8. Watch list and C frame list.
    watch_list watches;
    cdb_frame *frame_head;
    cdb_frame *frame_tail;
    cdb_frame *frame_sel;
    int32_t c_data_space; // memory-space code of C data (cdb_set_data_space)
    // 9. Session lines.
    session_ring *ring;
    // 10. Instruction history.
    int32_t hist_index;
    int32_t hist_count;
    uint32_t (*hist)[dev_history_words];
    // 11. Debug information of the loaded program, and the C debugger's
    //     stack-offset tables built from its code (freed with it).
    dbg_info *debug_info;
    int32_t prologue_count;
    cdb_prologue_entry *prologue_table;
    int32_t epilogue_count;
    cdb_epilogue_entry *epilogue_table;
    // 12. Host I/O.
    hio_state hio;
    // 13. View mode: 0 session, 1 and 2 the source and disassembly views.
    int32_t view_mode;
    // 14. 1 = host input and output of the target program are served.
    int32_t streams_enabled;
};

// One down on a run count (a state file may hold any value): it stops at
// the smallest value instead of passing it.
inline int32_t dev_count_down(int32_t &n) {
    if (n > INT32_MIN) n--;
    return n;
}

// Pin groups.  Readers take dev_pins; anything that changes a half takes
// dev_pins_edit (or dev_pin_cur for one current half), which notes that
// the halves may now differ and marks the groups that request by pin
// levels.  The cycle copies the current halves to the
// previous ones only while that note stands, so a change that bypassed
// these would leave a stale previous half behind.
inline const pin_group_pair *dev_pins(const dev_state *st) {
    return st->pin_pairs;
}
inline pin_group_pair *dev_pins_edit(dev_state *st) {
    st->pins_touched = 1;
    st->irq_groups |= st->pin_irq_groups;
    return st->pin_pairs;
}
inline pin_group &dev_pin_cur(dev_state *st, int group) {
    return dev_pins_edit(st)[group].cur;
}

extern dev_debug *dev_debugs[dev_max];
extern dev_state *dev_states[dev_max];

extern dev_debug *cur_dev_debug;
extern dev_state *cur_dev_state;
extern const dev_type *cur_dev_type;
extern const core_support *cur_core_support;
extern int cur_dev_num;
// The device that a user break stops: the one dev_select made current last.
extern int dev_break_target;

// The comma-separated search path of the `path` command.
extern char dbg_search_path[1024];

// Life cycle.
int dev_create(int num, const char *type_name); // 1 created, 0 failed
void dev_delete(int num);
void dev_delete_all(); // program end
void dev_reset(int num, int mode);
int dev_select(int num); // type index, -1 failed
void dev_set_elf_flag(int num, int value);
// Makes a device current for the kernel (not cur_dev_num); 0 when empty.
int dev_make_current(int num);
// The type a device runs with: its type_override, else its table entry.
const dev_type *dev_type_of_state(const dev_state *st);
// The device the kernel is working on now (cur_dev_state's number), which
// differs from the prompt's device (cur_dev_num) while another device
// runs, stops or reads a file; the prompt's device when none is current.
// Everything done on behalf of a device reads and writes through this.
int dev_working();

// On the current device.
void dev_reset_run_state();
void dev_reset_groups(int kind, int32_t arg);
void dev_clear_run_state();
// A warning line for the user about the current device's run (the run
// goes on).
void dev_warn(const char *text);

// The register block and flag words of a group of the current device.
uint32_t *dev_group_block(int group);

// Paths: the result is at most 255 characters (out holds 256); a path
// that does not fit whole comes back empty.
void dbg_path_join(const char *dir, const char *name, const char *ext, char *out);
int dbg_path_find(const char *name, const char *ext, char *out);
