// What the read and write halves of the memory path share: the prologue
// (remap, classification, region lookup), the unified external memory
// modes and the bounded word-store access.
#pragma once

#include <cstdint>

#include "core/mem_class_map.h"
#include "kernel/device.h"
#include "kernel/iof.h"
#include "kernel/display_state_log.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_mem_links.h"
#include "pipeline/pipe_step.h"
#include "pipeline/sim_mode.h"

// Region flag: the core's memory writes leave the region unchanged (ROM and
// reserved holes).
constexpr uint32_t region_write_protect = 0x8;

struct mem_target {
    int32_t space;         // region space code
    int region;            // row index, -1 when no row of the space holds the address
    const mem_region *row; // null with region -1
    region_store *store;   // the device's store of the row, or null
};

// The mark of the port's write to a claimed peripheral address
// (cycle_ctx::port_write_pend).
inline uint32_t pipe_port_write_mark(uint32_t addr, int y) {
    return 0x80000000u | (y ? 0x10000u : 0u) | (addr & 0xffff);
}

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
// The current copy of a pin group, to read (pipe_pin_view) or to change
// (pipe_pin, which notes that the halves may now differ); null when the
// type has none.  Inline: the port evaluations and pin drivers look groups
// up dozens of times a cycle.
inline const pin_group *pipe_pin_view(int group) {
    const dev_state *st = cur_dev_state;
    if (!st || !dev_pins(st) || group >= cur_dev_type->pin_group_count) return nullptr;
    return &dev_pins(st)[group].cur;
}
// The bare core's global data bus as a device outside it drives the pins
// gdb0-gdb23 (a pin file or a link): the bits nothing drives read 0.  A
// read of the peripheral space takes this word in both models; the word
// the core itself last put on the bus is not read back.
inline uint32_t pipe_bare_gdb_input() {
    const pin_group *g = pipe_pin_view(11); // gdb0-gdb23
    return g ? g->levels & g->known & 0xffffff : 0;
}
inline pin_group *pipe_pin(int group) {
    return pipe_pin_view(group) ? &dev_pin_cur(cur_dev_state, group) : nullptr;
}

// dbg_mem_log_rows(b->log_rows, addr, 1, 0) for the lane below (a device
// and its debug record, addr below $10000), through the block's own read
// rings while the device's display records are the ones they lie in.
[[gnu::always_inline]] inline void pipe_log_plain_read(const class_block *b, uint32_t addr) {
    dev_debug *db = cur_dev_debug;
    if (b->rings_of != db->region_display) {
        dbg_mem_log_rows(b->log_rows, addr, 1, 0);
        return;
    }
    db->rings_totalled |= b->log_rows;
    uint64_t epoch = db->ring_epoch;
    if (b->read_rings[0]) dbg_ring_record(b->read_rings[0], addr, 0, epoch);
    if (b->read_rings[1]) dbg_ring_record(b->read_rings[1], addr, 0, epoch);
}

// Whether an untimed input file of the list may answer a read of
// internal memory: a memory file or a memory link (pins, ports, registers
// and peripherals are fed by other paths).
inline bool pipe_inputs_reach_memory(const iof_file *f) {
    for (; f; f = f->next)
        if (f->kind == iof_mem || f->kind == iof_mem_link) return true;
    return false;
}

// The read of plain memory with nothing attached (no input file, no
// replay): the word, the access rings, the profiler, the patch check and
// the lists.  After the prologue (not a first pass, a type and a state, the
// remap for omr), with addr below $10000.  False, having done nothing, when
// the read needs the full path (pipe_read_memory_full).
[[gnu::always_inline]] inline bool pipe_read_plain(cycle_ctx *ctx, int32_t space, uint32_t addr,
                                                   uint32_t *out) {
    const dev_debug *db = cur_dev_debug;
    if (space < space_p || space > space_y || ctx->roll_state == 1 || !db ||
        pipe_inputs_reach_memory(db->iof_in_untimed))
        return false;
    const class_block *b = core_mem_map_block(space, addr);
    if (!b || !b->plain) b = core_mem_plain_block(space, addr);
    if (!b || !b->log_ok) return false;
    uint32_t v = b->words[addr - b->start];
    pipe_log_plain_read(b, addr);
    if (prof_enabled) prof_record_data_access(b->space, addr, v, 0, 0);
    if (space == space_p) pipe_patch_check(ctx, space, addr, &v);
    if (!sim_runs_fast(cur_dev_state->sim)) pipe_record_access(ctx, addr, v, space);
    if (ctx->roll_state == 0 || ctx->roll_state == 4) pipe_event_post(ctx, addr, v, space);
    *out = v;
    return true;
}

// pipe_read_memory past its prologue, for a read that pipe_read_plain
// declined.
void pipe_read_memory_full(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t *out);
