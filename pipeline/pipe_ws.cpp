// Wait-state count of the instruction-level model: which attribute area an
// external access falls in, what its kind charges, and the running total of
// the instruction.
#include "pipeline/pipe_ws.h"

#include "core/core_reg.h"
#include "core/mem_class_map.h"
#include "core/insn_decode.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"

namespace {

// Off-page wait states by page_ctl bits 4-3.
constexpr uint32_t off_page_ws[4] = {4, 8, 11, 15};

// The bcr field of an area (area -1: no area matched).
uint32_t bcr_field(uint32_t bcr, int area) {
    switch (area) {
    case 0:
        return bcr & 0x1f;
    case 1:
        return (bcr >> 5) & 0x1f;
    case 2:
        return (bcr >> 10) & 0x7;
    case 3:
        return (bcr >> 13) & 0x7;
    default:
        return (bcr >> 16) & 0x1f;
    }
}

// The space class of an external region space, 0 for any other.
int external_class(int32_t space) {
    switch (space) {
    case space_pe:
        return 3;
    case space_xe:
        return 1;
    case space_ye:
        return 2;
    default:
        return 0;
    }
}

uint32_t page_mode_ws(cycle_ctx *ctx, uint32_t addr) {
    uint32_t ctl = ctx->regs[core_reg_page_ctl];
    uint32_t size = 512u << ((ctl >> 8) & 3);
    uint32_t mask = ~(size - 1);
    bool open = (ctx->lat.dram_last_addr & mask) == (addr & mask) && (ctl & 0x800);
    ctx->lat.dram_last_addr = addr;
    return open ? (ctl & 3) + 1 : off_page_ws[(ctl >> 3) & 3];
}

} // namespace

void pipe_ws_reset(cycle_ctx *ctx) {
    ctx->lat.ws_total = 0;
}

int pipe_match_attr_area(const cycle_ctx *ctx, int space_class, uint32_t addr, int *area,
                         int *kind) {
    if (space_class < 1 || space_class > 3) return 0;
    // P bit 3, X bit 4, Y bit 5
    uint32_t enable = space_class == 3 ? 0x8 : space_class == 1 ? 0x10 : 0x20;
    *area = -1;
    *kind = ws_kind_default;
    for (int k = 3; k >= 0; k--) {
        uint32_t attr = ctx->regs[core_reg_attr0 + k];
        if (!(attr & enable)) continue;
        uint32_t n = (attr >> 8) & 0xf;
        if (n > 12) n = 12;
        if (n != 0) {
            uint32_t mask = uint32_t(int32_t(0xff800000u) >> (n - 1)) & 0xfff000;
            if (((addr ^ attr) & mask) != 0) continue;
        }
        *area = k;
        *kind = int(attr & 3);
        break;
    }
    return 1;
}

namespace {

// The wait states of an access of external space class cls (1-3) by the
// bus registers alone, in *w: its kind, whose ws_kind_page leaves *w to
// page_mode_ws, ws_kind_none and a static RAM area without any (*w 0) add
// nothing and are not counted.
int area_wait_states(const cycle_ctx *ctx, int cls, uint32_t addr, uint32_t *w) {
    int area = -1, kind = ws_kind_default;
    pipe_match_attr_area(ctx, cls, addr, &area, &kind);
    *w = bcr_field(ctx->regs[reg_bcr], area);
    switch (kind) {
    case ws_kind_none:
        *w = 0;
        break;
    case ws_kind_static:
        if (*w == 0) return ws_kind_none;
        *w = pipe_static_wait_states(*w);
        break;
    default:
        break;
    }
    return kind;
}

// pipe_external_wait_states for a classified space.
[[gnu::noinline]] int classified_wait_states(cycle_ctx *ctx, int32_t space, uint32_t addr) {
    int cls = external_class(space);
    if (cls == 0) return 0;
    uint32_t w;
    int kind = area_wait_states(ctx, cls, addr, &w);
    if (kind == ws_kind_none) return 0;
    if (kind == ws_kind_page) w = page_mode_ws(ctx, addr);
    ctx->lat.ws_total += w;
    return 1;
}

// The same for a logical space (p, x or y).
[[gnu::noinline]] int logical_wait_states(cycle_ctx *ctx, int32_t space, uint32_t addr) {
    return classified_wait_states(ctx, core_mem_classify(space, addr), addr);
}

} // namespace

int pipe_external_wait_states_lookup(cycle_ctx *ctx, int32_t space, uint32_t addr) {
    if (space < space_p || space > space_y) return classified_wait_states(ctx, space, addr);
    if (!cur_dev_type) return 0;
    // Most accesses (every fetch from internal memory): the block map has
    // the address's block classified, and not external.
    if (const class_block *b = addr <= 0xffff ? core_mem_map_block(space, addr) : nullptr)
        if (b->space >= 0)
            return external_class(b->space) ? classified_wait_states(ctx, b->space, addr) : 0;
    return logical_wait_states(ctx, space, addr);
}

bool pipe_block_wait_states(const cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t *ws) {
    if (space < space_p || space > space_y || addr > 0xffff || !cur_dev_type) return false;
    const class_block *b = core_mem_map_block(space, addr);
    if (!b || b->space < 0) return false;
    *ws = 0;
    int cls = b->plain ? 0 : external_class(b->space);
    if (cls == 0) return true;
    return area_wait_states(ctx, cls, addr, ws) != ws_kind_page;
}

int pipe_timing_row(int32_t kind, pipe_timing *row) {
    if (kind < 0 || kind >= pipe_timing_rows) return 0;
    *row = pipe_timing_table[kind];
    return 1;
}

uint32_t pipe_base_extra(const decoded_insn &insn) {
    pipe_timing row{};
    if (!pipe_timing_row(insn.kind, &row)) return 0;
    uint32_t c = row.cycles;
    if (c > 99) c = insn.cond == cc_always ? c / 100 : c % 100;
    return c - 1;
}

void pipe_ws_accumulate(cycle_ctx *ctx, const decoded_insn *insn, uint32_t *total) {
    if (insn) ctx->lat.ws_total += pipe_base_extra(*insn);
    *total = ctx->lat.ws_total;
}
