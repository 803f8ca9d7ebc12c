// What the read and write halves of the memory path share: the prologue
// (remap, classification, region lookup), the unified external memory
// modes and the bounded word-store access.
#pragma once

#include <cstdint>

#include "kernel/device.h"
#include "pipeline/cycle_ctx.h"

// Region flag: the core's memory writes leave the region unchanged (ROM and
// reserved holes).
constexpr uint32_t region_write_protect = 0x8;

struct mem_target {
    int32_t space;         // region space code
    int region;            // row index, -1 when no row of the space holds the address
    const mem_region *row; // null with region -1
    region_store *store;   // the device's store of the row, or null
};

inline bool pipe_first_pass(const cycle_ctx *ctx) {
    return ctx->phase == phase_0500 || ctx->phase == phase_4200;
}

// Remaps for omr, classifies p/x/y and finds the row.
mem_target pipe_mem_prologue(const cycle_ctx *ctx, int32_t space, uint32_t addr);
// Its two steps: the remap for omr, and the classification with the row.
void pipe_mem_remap(const cycle_ctx *ctx);
mem_target pipe_mem_target(int32_t space, uint32_t addr);
// The space that an external access uses under unified mode `mode`.
int32_t pipe_mem_unified(int32_t space, uint32_t addr, uint32_t mode);
// The word of the row's store at the address, null outside the row or its
// storage.
uint32_t *pipe_mem_word(const mem_target &t, uint32_t addr);
// The current copy of a pin group, null when the type has none.
pin_group *pipe_pin(int group);
