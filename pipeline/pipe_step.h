// The instruction-level step: in fast mode the whole core step of a cycle,
// in the cycle model the lockstep step that runs each instruction the
// pipeline completes on the debugger's register file.  Also the access list
// through which the lockstep model sees the values the pipeline read, and
// the pipeline's stall rule and stall report.
#pragma once

#include <cstdint>

#include "kernel/device.h"
#include "pipeline/cycle_ctx.h"

// The words of the stall report, in the order the rule tries them.
inline constexpr const char *stall_reason_agu = "agu";
inline constexpr const char *stall_reason_cont = "cont";
inline constexpr const char *stall_reason_burst = "burst";
inline constexpr const char *stall_reason_ws = "ws";
inline constexpr const char *stall_reason_dalu = "dalu";
inline constexpr const char *stall_reason_stall = "stall";

// One step: skipped while step_skip counts down after a pipeline restart;
// otherwise reports pc, fetches the two words at retire_addr (patched as a
// program fetch), runs the instruction-level model and records the
// instruction in the device's history ring.
void pipe_step_instruction(cycle_ctx *ctx);

// Records an executed instruction in the device's history ring (which it
// has): its pc and words, the further words of the entry cleared.  Returns
// the entry's index, for the history's output files.
inline int pipe_history_record(dev_debug *dbg, uint32_t pc, uint32_t w1, uint32_t w2) {
    if (dbg->hist_count < INT32_MAX) dbg->hist_count++; // how many, up to the largest
    int index = dbg->hist_index + 1;
    if (index < 0 || index >= dev_history_size) index = 0;
    dbg->hist_index = index;
    uint32_t *e = dbg->hist[index];
    e[0] = pc;
    e[1] = w1;
    e[2] = w2;
    for (int i = 3; i < dev_history_words; i++)
        e[i] = 0;
    return index;
}

// The space class of an access-list entry: 3 program spaces (p pe pi pr),
// 1 X (x xe xi xr), 2 Y (y ye yi yr), 0 any other.
uint32_t pipe_space_class(int32_t space);
// Appends a read to the current access list (the cycle model only).  A full
// list drops its oldest entry.
void pipe_record_access(cycle_ctx *ctx, uint32_t addr, uint32_t value, int32_t space);

// The stall rule, after the second first-half pass: mcdis1 and what hangs
// on it.
void pipe_compute_stall(cycle_ctx *ctx);
// The stall report of the cycle (phase 0x2100); counts edit_holdoff down.
// Returns the word reported, or null.
const char *pipe_report_stall(cycle_ctx *ctx);
