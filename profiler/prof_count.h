// Counting one executed instruction into the profile: finding (or making)
// its instruction record, its counters and the counter table, and the
// address records of the data it read and wrote.
#pragma once

#include <cstdint>

#include "kernel/dev_records.h"
#include "profiler/prof_data.h"
#include "profiler/prof_hot.h"

// An instruction being counted: the decoder's record and what this
// execution adds to it.
struct prof_exec {
    const prof_insn *insn; // the decoder's record of the words executed
    uint32_t sr, omr;      // status as the instruction started
    int32_t taken;         // the branch or condition held
    uint64_t cycles;       // this execution's cycles
    uint64_t end_cycle;    // the profile's cycle count at its end
    uint32_t stalls;
    uint32_t next_pc;
    const prof_loop *finished_repeat; // a repeat that ended with it, or null
    const prof_access *access;        // its data accesses
    int32_t access_count;
    bool p_operand;                   // P reads are its own, not instruction fetches
    prof_hot_insn *hot;               // the cache entry of its words, or null
};

// A source line that an instruction record is made from (from the load
// file's line records).
struct prof_source_line {
    const char *file;
    int32_t line;
    const char *label;     // first token that is not a label, marked sections only
    const char *directive; // the text from the first ";##", or null
    int32_t dc_ds;
};

// Counts the execution; the profile's state says whether any was counted.
// May leave through the error trap (out of memory).
void prof_update_insn(const prof_exec &r);

enum prof_insn_find_mode { insn_latest = 0, insn_same_words = 1, insn_last_static = 2 };
// The record at the address by mode: 0 the latest executed among the static
// ones and those that ran, 1 the latest with the executing words, 2 the last
// static one.  `count`, when given, gets the number of records there.
prof_insn_rec *prof_insn_find(uint32_t address, const prof_insn *executing, int mode,
                              int *count = nullptr);
// A new record for the instruction at `address`, decoded from the load
// address in the space of the class (P 3, X 1, Y otherwise), with its
// source line or as made during the run; null when the words do not decode.
prof_insn_rec *prof_insn_create(uint32_t address, int32_t space_class, uint32_t load_address,
                                const prof_source_line *line);
// The address record of (space class, address), made when missing.
prof_loc *prof_loc_get(int32_t space_class, uint32_t address);
prof_loc *prof_loc_create(int32_t space_class, uint32_t address);

// Call-graph services (the graph is built on the counted instructions).
void prof_apply_directives(prof_insn_rec *rec, const char *comment);
void prof_callgraph_step(prof_insn_rec *rec, int conditional, int taken, uint64_t start_cycle);
uint64_t prof_callgraph_finish();
