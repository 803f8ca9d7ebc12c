// The profile of one device: its instruction records, address records,
// symbols and subroutines (all in the profile's arena, ordered in trees),
// the counter table, and the state of the collection.  `prof_block` in the
// device record (kernel/dev_records.h) holds what the kernel touches and
// points here.
#pragma once

#include <cstdint>

#include "kernel/insn_stats.h"
#include "kernel/dev_records.h"
#include "profiler/prof_arena.h"
#include "profiler/prof_tree.h"

struct prof_sub;
struct prof_sym;
struct prof_hot;

// Counters of the table (see prof_counter in core/core_support_stats.h for
// those the core's counting rules add to).  k is a statistics kind, class a
// space class.
enum prof_counter_index : int {
    pc_init_data = 0,          // + class (X 1, Y 2, P 3): initialized data words
    pc_uninit_data = 5,        // + class: uninitialized data words
    pc_undefined_writes = 10,  // + class: locations written without a definition
    pc_static_words = 15,
    pc_dynamic_words = 16,
    pc_static_insns = 17,
    pc_dynamic_insns = 18,
    pc_calls = 19,
    pc_total_cycles = 20,
    pc_stall_cycles = 21,
    pc_static_nesting = 22,
    pc_static_kind = 223,      // + k
    pc_dynamic_kind = 423,     // + k
    pc_static_deepest_count = 623,
    pc_static_deepest = 823,
    pc_static_outside = 1023,
    pc_dynamic_deepest = 1223,
    pc_dynamic_deepest_count = 1423,
    pc_dynamic_outside = 1623,
    pc_static_moves = 1823,    // + 200 n + k
    pc_accesses = 3023,        // + 4 direction + memory kind
    pc_flags = 3357,
    pc_last_cycle = 3358,
};

// Flags of counter 3357.
enum prof_flag : uint64_t {
    pf_stack_overflow = 0x2,
    pf_stack_underflow = 0x4,
    pf_out_of_memory = 0x10,
};

// The source file of instruction records made during the run.
extern const char prof_new_file[];

// Flags of an instruction record (added to the decoder's flags).
constexpr uint32_t pi_created_in_run = 0x1000;

// Flags of an address record.
enum prof_loc_flag : uint32_t {
    pl_defined = 0x2,   // defined by the load file
    pl_unwritten = 0x4, // not defined by the load file and not yet written
};

// One instruction of the program as the profile keeps it.  `insn` is the
// decoder's record (its move list copied into the arena); the rest is the
// profiler's.
struct prof_insn_rec {
    prof_insn insn;
    uint32_t first_sr, first_omr; // status at its first execution
    prof_sub *enter_sub;          // named by an "enter" directive
    prof_sub *call_sub;           // named by a "call" directive
    prof_sym *symbol;             // the code label at its address
    const char *label;            // first non-label token of a marked section's line
    const char *file;             // source file, "{new}" for records made during the run
    int32_t line;                 // -2 for records made during the run
    int32_t load_class;           // overlay: where the word is loaded from (0 none)
    uint32_t load_address;
    uint64_t last_cycle;          // cycle count at the end of its latest execution
    int32_t section;
    int32_t sequence;             // number of records after its insertion
    uint64_t passes;
    uint64_t cond_passes;         // conditional and the condition held
    uint64_t loop_passes;         // inside a do-loop
    uint64_t cycles;
    uint64_t stalls;
    uint64_t repeat_cycles;       // of the instruction a rep here repeated
    uint32_t directives;          // call-graph directive flags
};

// A data location.
struct prof_loc {
    int32_t space_class;
    uint32_t address;
    uint32_t flags; // prof_loc_flag
    uint64_t reads;
    uint64_t writes;
};

// A symbol of the load file, or the name of a subroutine (kinds 4 and 5).
struct prof_sym {
    const char *name;
    int32_t section;
    int32_t storage_class;
    int32_t kind;
    int32_t class_or_value;
    uint32_t address_or_space;
    uint32_t range_end;
    void *target; // the instruction record, or the subroutine
};

// A subroutine of the call graph.
struct prof_sub {
    int32_t id;
    uint32_t address; // its lowest entry address (all ones without an entry)
    const char *name;
    prof_tree *entries;
    prof_tree *call_points;
    prof_tree *callees;
    prof_tree *callers;
    uint32_t flags;
    int64_t own_cycles;
    int64_t recursive_cycles;
    int64_t callee_cycles;
    uint64_t calls;
    int64_t mark;
    prof_sub *merged; // the subroutine it was merged into, once it was
};

// One direction of a caller-callee pair.
struct prof_edge {
    prof_sub *partner;
    uint64_t calls;
    int64_t cycles;
};

// Directive flags of an instruction record.
enum prof_directive_flag : uint32_t {
    pd_ignore = 0x1,
    pd_return = 0x2,
    pd_enter = 0x4,
    pd_enter_any = 0x8,
    pd_call = 0x10,
    pd_joint_return = 0x20,
};

// Flags of a subroutine.
enum prof_sub_flag : uint32_t {
    psf_inline = 0x1,
    psf_named = 0x2,
    psf_recursive = 0x4,
    psf_cycle = 0x8,
};

// Kinds of symbol records.
enum prof_sym_kind : int32_t {
    psk_plain = 0,
    psk_value = 1,
    psk_aggregate = 2,
    psk_label = 3, // a code or data label with an address
    psk_sub = 4,
    psk_inline_sub = 5,
};

// One frame of the call stack.
struct prof_frame {
    prof_sub *sub;
    uint32_t pc;              // address of the instruction that entered it
    uint64_t cycle;           // cycle count of its last accounting
    prof_edge *callee_edge;   // in sub's callees, for the call it is making
    prof_edge *caller_edge;   // in sub's callers, for the call that entered it
    prof_insn_rec *label_rec; // the label record to restore on return
    int32_t joint;
};
constexpr int prof_frame_count = 22;

// Two words, ordered by the first and then the second.
struct prof_pair {
    int32_t first;
    int32_t second;
};

// A recent data read.
struct prof_read {
    int32_t space_class;
    uint32_t address;
};
constexpr int prof_read_ring_size = 8;
static_assert((prof_read_ring_size & (prof_read_ring_size - 1)) == 0);

enum prof_state : int32_t {
    ps_none = 0,
    ps_started = 1,  // static data only
    ps_first = 2,    // the first instruction is being counted
    ps_dynamic = 3,  // instructions were counted
    ps_restoring = 4,
};

struct prof_data {
    uint32_t entry; // P address of the first executed instruction
    prof_tree *locations;
    prof_tree *insns;
    prof_tree *symbols;
    prof_tree *subroutines;
    prof_read reads[prof_read_ring_size];
    int32_t next_read;
    const char *main_source;
    const char *output_path;
    const char *object_path;
    int64_t object_time;
    const char *file_mode; // "w" or "r+"
    prof_stats stats;      // the counter table
    prof_arena arena;
    int32_t saving; // trees and nodes come from prof_alloc while set
    int32_t nested; // source-line nesting limit, -1 none
    int32_t section_count;
    const char **section_modules;
    const char **section_files;
    prof_sub *root;
    // The call graph as it is followed (frame 0 belongs to "__MOTHER__").
    int32_t sub_counter;
    prof_frame frames[prof_frame_count];
    int32_t depth;
    prof_insn_rec *prev_rec;
    int32_t prev_call;        // the previous instruction was a call that was taken
    prof_insn_rec *label_rec; // the active label record
    const char *error_file;   // where the call graph stopped
    int32_t error_line;
    int64_t search_stamp;     // of the latest reachability search
    int32_t state; // prof_state
    prof_hot *hot; // lookup caches of the collection, outside the arena
};

inline uint64_t &prof_counter(prof_data *d, int index)
{
    return d->stats.counter[index];
}

// Space class (1 X, 2 Y, 3 P, 4 L, 0 not recorded) and memory kind (0
// internal, 1 external, 2 internal ROM) of a memory-space code.
int32_t prof_classify_space(int32_t space);
int32_t prof_memory_kind(int32_t space);
