// Wait states of the instruction-level model.  It does not run the external
// bus port cycle by cycle; it charges every instruction its base count from
// the timing table plus the wait states of each external access, computed
// from the bus control register and the address-attribute registers:
//
//     bcr        4-0 area 0   9-5 area 1   12-10 area 2   15-13 area 3
//                20-16 an access that no area matches
//     attr_reg k 1-0 kind (0 plain, 1 static RAM, 2 page mode, 3 none)
//     (99-102)   3 P, 4 X, 5 Y: the area applies to that space
//                11-8 n: address bits compared (0 all addresses, above 12
//                counts as 12)   23-12 compare address (its top n bits)
//     page_ctl   1-0 in-page wait states - 1   4-3 off-page class
//     (103)      (4, 8, 11, 15)   9-8 page size (512 << code)   11 pages on
//
// The running total and the last page-mode address belong to the device:
// they live in its context, so devices that run side by side never change
// each other's counts.
#pragma once

#include <cstdint>

#include "core/mem_class_map.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"
#include "pipeline/cycle_ctx.h"

struct decoded_insn;

constexpr int pipe_timing_rows = 95; // kinds 0-94

// Internal registers of the bus interface.
constexpr uint32_t core_reg_attr0 = 99;
constexpr uint32_t core_reg_page_ctl = 103;

// Access kinds of an attribute area; `ws_kind_default` when no area applies.
enum pipe_ws_kind : int32_t {
    ws_kind_plain = 0,
    ws_kind_static = 1,
    ws_kind_page = 2,
    ws_kind_none = 3,
    ws_kind_default = 4,
};

// One row of the timing table.  A count above 99 holds two: the hundreds
// for an instruction without a condition, the units for a conditional one.
struct pipe_timing {
    int32_t kind;
    uint32_t cycles;
};

extern const pipe_timing pipe_timing_table[pipe_timing_rows];

// The wait states of a static-RAM access with w in its bcr field: w for
// 0-3, one more from 4 (5-8), one more again above 8 (w + 2 from 8).
inline uint32_t pipe_static_wait_states(uint32_t w) {
    if (w >= 4) w++;
    if (w > 8) w++;
    return w;
}

// Starts the count of a new instruction.
void pipe_ws_reset(cycle_ctx *ctx);
// Adds the wait states of one access (space p/x/y or a region space) to the
// device's total; 1 when the access was counted, 0 when it adds nothing
// (internal memory, kind none, static RAM with 0 wait states).
int pipe_external_wait_states_lookup(cycle_ctx *ctx, int32_t space, uint32_t addr);
// The same, answering inline for most accesses (every fetch from internal
// memory): a p, x or y address whose block the class map has classified,
// and not external, has none.  That holds without a device type too (the
// lookup then answers 0 for p, x and y alike), so the type is left to the
// lookup.
inline int pipe_external_wait_states(cycle_ctx *ctx, int32_t space, uint32_t addr) {
    if (space >= space_p && space <= space_y && addr <= 0xffff) {
        if (const class_block *b = core_mem_map_block(space, addr)) {
            // Plain memory is never external: one test for most accesses.
            if (b->plain) return 0;
            // The external spaces pe, xe and ye as bits; any other code is
            // left to the lookup.
            constexpr uint32_t external = 1u << space_pe | 1u << space_xe | 1u << space_ye;
            uint32_t c = uint32_t(b->space);
            if (c < 32 && !((external >> c) & 1)) return 0;
        }
    }
    return pipe_external_wait_states_lookup(ctx, space, addr);
}
// The wait states that every access of p, x or y in addr's block of the
// class map (core/mem_class_map.h) adds alike while the memory map, bcr
// and the attribute registers stay as they are: true with them in *ws
// (counted or not); false where the lookup must answer each access (a
// page-mode area, which counts on the last page; a block the map has not
// classified).  Changes nothing.
bool pipe_block_wait_states(const cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t *ws);
// The attribute area that applies to an access of space class 1 X, 2 Y or
// 3 P: *area 0-3 and *kind (ws_kind_default and area -1 when none does).
// Returns 0 for any other space class.
int pipe_match_attr_area(const cycle_ctx *ctx, int space_class, uint32_t addr, int *area,
                         int *kind);
// Adds the instruction's base count minus 1 to the total and returns the
// total in *total: the cycles it takes beyond its first.
void pipe_ws_accumulate(cycle_ctx *ctx, const decoded_insn *insn, uint32_t *total);
// The instruction's base count minus 1 from its timing row (0 without one):
// what pipe_ws_accumulate adds.
uint32_t pipe_base_extra(const decoded_insn &insn);
// Copies the row of a kind; 0 for a kind without one.
int pipe_timing_row(int32_t kind, pipe_timing *row);
