// Remap methods: an omr write changes the internal memory configuration
// of the device that made it (never the shared type tables or other
// devices of the type), and the memory-method instances of the types.
//
//   dogwood-d: omr bit 14 trades P RAM $3c00-$4fff for X/Y RAM $2000-$29ff
//   dogwood-e: omr bits 13/14 set the ends of the pi, xi and yi rows
#include <cstring>

#include "core/mem_methods_impl.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_store.h"

namespace {

void set_disabled(int32_t space, uint32_t addr, int disabled) {
    int r = mem_row_of(space, addr);
    if (r < 0 || !mem_row_holds(r, addr)) return;
    region_store &rs = cur_dev_state->regions[r];
    if (rs.disabled != disabled) dev_region_gen++;
    rs.disabled = disabled;
}

// Moves the end of the row holding addr; the row's words grow (zeroed)
// when the new end lies beyond them.
void set_end(int32_t space, uint32_t addr, uint32_t end) {
    int r = mem_row_of(space, addr);
    if (r < 0 || !mem_row_holds(r, addr)) return;
    const mem_region &row = cur_dev_type->regions[r];
    region_store &rs = cur_dev_state->regions[r];
    uint32_t need = end - row.start + 1;
    if (rs.words && need > rs.capacity) {
        auto *w = static_cast<uint32_t *>(dsp_realloc(rs.words, size_t(need) * 4));
        if (!w) {
            rs.end = row.start + rs.capacity - 1; // stays within its words
            dev_region_gen++;
            return;
        }
        memset(w + rs.capacity, 0, size_t(need - rs.capacity) * 4);
        rs.words = w;
        rs.capacity = need;
    }
    if (rs.end != end) dev_region_gen++;
    rs.end = end;
}

} // namespace

void core_mem_remap_regions(uint32_t omr) {
    if (!cur_dev_state || !cur_dev_state->regions) return;
    if (omr & 0x4000) {
        set_disabled(space_pi, 0x3c01, 1);
        set_disabled(space_pi, 0x4601, 1);
        set_disabled(space_pi, 0x1001, 0);
        set_disabled(space_xi, 0x0001, 0);
        set_disabled(space_xi, 0x2001, 0);
        set_disabled(space_yi, 0x0001, 0);
        set_disabled(space_yi, 0x2001, 0);
    } else {
        set_disabled(space_pi, 0x1001, 0);
        set_disabled(space_pi, 0x3c01, 0);
        set_disabled(space_pi, 0x4601, 0);
        set_disabled(space_xi, 0x0001, 0);
        set_disabled(space_yi, 0x0001, 0);
        set_disabled(space_xi, 0x2001, 1);
        set_disabled(space_yi, 0x2001, 1);
    }
}

void core_mem_remap_ram_size(uint32_t omr) {
    if (!cur_dev_state || !cur_dev_state->regions) return;
    uint32_t pi_end, xi_end, yi_end;
    if (omr & 0x2000)
        pi_end = 0x59ff, xi_end = 0x15ff, yi_end = 0x1fff;
    else if (omr & 0x4000)
        pi_end = 0x3bff, xi_end = 0x29ff, yi_end = 0x29ff;
    else
        pi_end = 0x4fff, xi_end = 0x1fff, yi_end = 0x1fff;
    set_end(space_pi, 0x1000, pi_end);
    set_end(space_xi, 0x0000, xi_end);
    set_end(space_yi, 0x0000, yi_end);
}

void core_mem_remap_none(uint32_t) {}
void core_mem_remap_nop(uint32_t) {}

// clang-format off
// Instances: read, write, fill, classify, remap, read_packed, write_packed,
// probe, block read and write.
const mem_methods mem_methods_generic = {.read_word = core_mem_read, .write_word = core_mem_write, .fill = core_mem_fill, .classify = core_mem_classify, .remap = nullptr, .read_packed = core_mem_read_packed, .write_packed = core_mem_write_packed, .probe_write = core_mem_probe_write, .read_words = core_mem_read_words, .write_words = core_mem_write_words};
const mem_methods mem_methods_region_switch = {.read_word = core_mem_read, .write_word = core_mem_write, .fill = core_mem_fill, .classify = core_mem_classify, .remap = core_mem_remap_regions, .read_packed = core_mem_read_packed, .write_packed = core_mem_write_packed, .probe_write = core_mem_probe_write, .read_words = core_mem_read_words, .write_words = core_mem_write_words};
const mem_methods mem_methods_ram_size = {.read_word = core_mem_read, .write_word = core_mem_write, .fill = core_mem_fill, .classify = core_mem_classify, .remap = core_mem_remap_ram_size, .read_packed = core_mem_read_packed, .write_packed = core_mem_write_packed, .probe_write = core_mem_probe_write, .read_words = core_mem_read_words, .write_words = core_mem_write_words};
const mem_methods mem_methods_fixed_none = {.read_word = core_mem_read, .write_word = core_mem_write, .fill = core_mem_fill, .classify = core_mem_classify, .remap = core_mem_remap_none, .read_packed = core_mem_read_packed, .write_packed = core_mem_write_packed, .probe_write = core_mem_probe_write, .read_words = core_mem_read_words, .write_words = core_mem_write_words, .final_flag = 1};
const mem_methods mem_methods_fixed_nop = {.read_word = core_mem_read, .write_word = core_mem_write, .fill = core_mem_fill, .classify = core_mem_classify, .remap = core_mem_remap_nop, .read_packed = core_mem_read_packed, .write_packed = core_mem_write_packed, .probe_write = core_mem_probe_write, .read_words = core_mem_read_words, .write_words = core_mem_write_words};
// clang-format on
