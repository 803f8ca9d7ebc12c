// A load in two steps.  A reader turns the whole file into a plan of writes
// (values at consecutive addresses, one value repeated, the pc) without
// touching the target; the plan is then checked against the target's
// memory map as a whole -- every value must land where the device has
// memory, and no run of values may cover more than its whole space -- and
// only a plan that passed is written.  A damaged file therefore writes
// nothing, and a count of four billion is refused before the first write
// instead of being worked through.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/objfile/obj_target.h"

struct obj_plan_op {
    uint32_t space;
    uint32_t address;  // ignored when `chained`
    uint32_t count;    // values
    uint32_t first;    // index of the first value's two words in `words`
    uint8_t fill;      // the one value at `first`, count times
    uint8_t packed;    // through the target's packed write
    uint8_t chained;   // starts where the previous op ended
};

struct obj_plan {
    std::vector<obj_plan_op> ops;
    std::vector<uint32_t> words;  // two words per value
    bool has_pc = false;
    uint32_t pc = 0;
    const char *pc_error = "Error writing pc";  // reported when the pc write fails
    bool interrupted = false;  // the user broke off the reading (nothing planned)
};

// Starts a run of values at space:address; obj_plan_value adds to the last
// run.
void obj_plan_run(obj_plan *p, uint32_t space, uint32_t address, bool packed, bool chained);
void obj_plan_value(obj_plan *p, uint32_t w0, uint32_t w1);
// One value count times from space:address (or from where the previous op
// ended).
void obj_plan_fill(obj_plan *p, uint32_t space, uint32_t address, uint32_t count, uint32_t w0,
                   uint32_t w1, bool packed, bool chained);

// Checks every op against the target (obj_target::check_write); 0 when the
// whole plan can be written, -1 after reporting why not.
int obj_plan_check(const obj_plan *p, const obj_target *t);
// Writes the plan (checked first) and then the pc; 0 or -1.  Once it has
// begun, the writing completes (a load is all or nothing) unless the
// target's apply_stops_on_break lets a user break end it.
int obj_plan_apply(const obj_plan *p, const obj_target *t);
