// The prologue of every access of the memory path and its small helpers.
#include "core/core_reg.h"
#include "kernel/dev_records.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_mem_impl.h"

// Resolves a space and address to a concrete region, its row and its word store, for the read and
// write halves. The remap for omr runs before classification, so the lookup follows the current
// map. The resolved target then yields a bounds-checked word pointer. The functions here work on
// the current device type and state, and several use them without a null check, so callers must
// have set both.
void pipe_mem_remap(const cycle_ctx *ctx) {
    const dev_type *type = cur_dev_type;
    if (type->methods && type->methods->remap) type->methods->remap(ctx->regs[reg_omr]);
}

mem_target pipe_mem_prologue(const cycle_ctx *ctx, int32_t space, uint32_t addr) {
    pipe_mem_remap(ctx);
    return pipe_mem_target(space, addr);
}

namespace {
// The memory space an address of `space` lies in, and its region row (-1
// where none holds it).
int32_t classify(int32_t space, uint32_t addr, int *r) {
    if (space >= space_p && space <= space_y) return core_mem_classify_row_inline(space, addr, r);
    *r = core_mem_find_region(space, addr);
    return space;
}
} // namespace

mem_target pipe_mem_target(int32_t space, uint32_t addr) {
    const dev_type *type = cur_dev_type;
    int r;
    space = classify(space, addr, &r);
    mem_target t{space, -1, nullptr, nullptr};
    // A row of another space is refused, leaving region -1 and both pointers null.
    if (r >= 0 && r < type->region_count && type->regions[r].space == space) {
        t.region = r;
        t.row = &type->regions[r];
        if (cur_dev_state->regions) t.store = &cur_dev_state->regions[r];
    }
    return t;
}

int32_t pipe_mem_unified(int32_t space, uint32_t addr, uint32_t mode) {
    // Mode 1 ignores the space passed in: $ff7f goes to space_pe, $ff80 to space_ye.
    if (mode == 1) return addr >= 0xff80 ? space_ye : space_pe;
    if (mode == 2 && space == space_ye) return space_xe;
    return space;
}

uint32_t *pipe_mem_word(const mem_target &t, uint32_t addr) {
    if (!t.row || !t.store) return nullptr;
    const region_store &ws = region_words(*t.store);
    // Checked before the unsigned subtraction below, which would wrap for an address under the
    // start.
    if (!ws.words || addr < t.row->start || addr > t.store->end) return nullptr;
    uint32_t k = addr - t.row->start;
    return k < ws.capacity ? &ws.words[k] : nullptr;
}

bool pipe_fetch_from_pins(uint32_t addr, uint32_t *word) {
    const dev_state *st = cur_dev_state;
    if (!st || !st->sim || st->sim->unified != 3 || !cur_dev_type) return false;
    if (core_mem_classify(space_p, addr & 0xffff) != space_pe) return false;
    // Without a data pin group the fetch still counts as served, with word 0.
    const pin_group *data = pipe_pin_view(pin_group_data);
    *word = data ? data->levels & 0xffffff : 0;
    return true;
}

// pipe_mem_target's space and row, without the store, which this does not
// need.
uint32_t pipe_internal_ram_word(int32_t space, uint32_t addr, uint32_t v) {
    addr &= 0xffff;
    const dev_type *type = cur_dev_type;
    int r;
    space = classify(space, addr, &r);
    if (space != space_xi && space != space_yi) return v;
    const bool ram = r >= 0 && r < type->region_count && type->regions[r].space == space &&
                     !(type->regions[r].flags & region_periph);
    // Matches the 16 bits a RAM store keeps: $123456 becomes $3456, while peripheral words pass
    // whole.
    return ram ? v & 0xffff : v;
}
