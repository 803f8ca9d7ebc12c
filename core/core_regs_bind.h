// What the core binding (core_cur) was made for, and the test every cycle
// makes before it binds again.
#pragma once

#include <cstdint>

#include "core/core_regs.h"
#include "kernel/device.h"
#include "pipeline/cycle_ctx.h"

// The device records of the binding, with the region generation of its
// making.  While nothing is bound `st` is the key's own address, which no
// device has (so the test below needs no null test of the device), and the
// rest is null and 0.
struct core_bind_key {
    const void *st;
    const dev_debug *db;
    const dev_type *type;
    uint32_t gen;
};
extern core_bind_key core_bound_for;

// The context whose core parts (core_cur's flags, the context's masks,
// core_cur's remap, the default memory and notify) the register-file
// binding holds since pipe_bind_context bound them for the step; null once
// anything else is bound or the core binding is made again.
extern const cycle_ctx *pipe_bound_step_ctx;

// The step of the one-call cycle finds the register file bound to its
// parts already (from the last step): binding again only empties the queue.
inline bool pipe_step_bound(const cycle_ctx *ctx) {
    return ctx == core_cur.step_ctx && ctx == pipe_bound_step_ctx;
}

// The binding still stands for the current device: the same records, no
// device created, reset or deleted and no row end moved since
// (dev_region_gen), and the context's blocks still the bound ones.  Inline,
// so that the per-cycle entry asks it without a call.
inline bool core_bound_still() {
    return cur_dev_state == core_bound_for.st && cur_dev_debug == core_bound_for.db &&
           cur_dev_type == core_bound_for.type && dev_region_gen == core_bound_for.gen &&
           cycle_ctx_edits(core_cur.ctx);
}
