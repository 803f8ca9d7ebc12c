// Memory methods of the hardware device types: word accesses of the
// kernel become Relay memory requests on the core under debug.  The Relay
// space is chosen by the class bits of the space's first memory-map row;
// an L access moves the Y words and then the X words and interleaves them
// {Y, X} as the kernel does.  The paged program spaces (pa, pb, pc, pd and
// pi) select their page through the page register at $FFE5 first: read,
// compare, write when it differs, the access, then the old value back.
// Transfers are cut into requests of at most 256 words.  The packed forms
// (a 24-bit value over two data words, three byte-wide words, the halves
// of an L word) are the kernel's, over these word accesses, so that the
// disassembler and the byte-wide assembler read and write the chip.
#include <vector>

#include "hwtarget/hw_adapter.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"

namespace {

constexpr uint32_t chunk_words = 256;

enum relay_space : int { relay_p = 0, relay_x = 1, relay_y = 2, relay_l = 3 };

int cur_device() {
    return cur_dev_state ? cur_dev_state->dev_num : -1;
}

// One adapter call per chunk of at most 256 words from addr upwards;
// `move`(address, words, offset) answers the adapter's result.  1 when
// every chunk succeeded.
template <typename Move> int in_chunks(uint32_t addr, uint32_t count, Move move) {
    for (uint32_t done = 0; done < count;) {
        uint32_t n = count - done < chunk_words ? count - done : chunk_words;
        if (move(addr + done, int(n), done) != hw_result_ok) return 0;
        done += n;
    }
    return 1;
}

int read_chunks(int dev, uint32_t space, uint32_t addr, uint32_t count, uint32_t *out) {
    return in_chunks(addr, count, [&](uint32_t a, int n, uint32_t at) {
        return hw_read_target_words(dev, space, a, n, out + at, nullptr);
    });
}

int write_chunks(int dev, uint32_t space, uint32_t addr, uint32_t count, const uint32_t *in) {
    return in_chunks(addr, count, [&](uint32_t a, int n, uint32_t at) {
        return hw_write_target_words(dev, space, a, n, in + at, nullptr);
    });
}

int fill_chunks(int dev, uint32_t space, uint32_t addr, uint32_t count, uint32_t value) {
    return in_chunks(addr, count, [&](uint32_t a, int n, uint32_t) {
        return hw_fill_target_words(dev, space, a, n, value, nullptr);
    });
}

// The page value a paged space needs, or -1 for an unpaged space.
int page_value(int32_t space) {
    switch (space) {
    case space_pa:
    case space_pi:
        return 0x00;
    case space_pb:
        return 0x55;
    case space_pc:
        return 0xAA;
    case space_pd:
        return 0xFF;
    default:
        return -1;
    }
}

bool type_has_pcr(const dev_type *type) {
    int g, r;
    return type && dev_reg_find_in(type, "pcr", &g, &r);
}

// The access between page selection and restore.
template <typename Access> int paged(int32_t space, Access access) {
    int dev = cur_device();
    if (dev < 0) return 0;
    hw_page_state page = {};
    if (!hw_mem_select_page(dev, space, &page)) return 0;
    int rs = hw_mem_relay_space(cur_dev_type, space);
    int ok = rs >= 0 ? access(dev, rs) : 0;
    if (page.restore && !hw_mem_restore_page(dev, &page)) ok = 0;
    return ok;
}

} // namespace

int hw_mem_relay_space(const dev_type *type, int32_t space) {
    if (!type || space < 0 || space >= mem_space_count || !type->space_map) return -1;
    dev_type_build_maps_once();
    int row = type->space_map[space];
    if (row < 0 || row >= type->region_count) return -1;
    uint32_t c = type->regions[row].class_bits;
    if (c & 0x8C000000u) return relay_p;
    if ((c & 0x43000000u) && !(c & 0x10000000u)) return relay_x;
    if ((c & 0x20C00000u) && !(c & 0x10000000u)) return relay_y;
    if (c & 0x10000000u) return relay_l;
    return -1;
}

int hw_mem_select_page(int device, int32_t space, hw_page_state *state) {
    state->restore = 0;
    int want = page_value(space);
    if (want < 0) return 1;
    if (device < 0 || device >= dev_max || !dev_states[device]) return 0;
    if (!type_has_pcr(dev_type_of_state(dev_states[device]))) return 1;
    uint32_t old = 0;
    if (hw_read_target_words(device, relay_y, hw_page_register, 1, &old, nullptr) != hw_result_ok)
        return 0;
    state->old_value = old;
    if (old == uint32_t(want)) return 1;
    uint32_t v = uint32_t(want);
    state->restore = 1;
    return hw_write_target_words(device, relay_y, hw_page_register, 1, &v, nullptr) ==
           hw_result_ok;
}

int hw_mem_restore_page(int device, const hw_page_state *state) {
    if (device < 0 || device >= dev_max || !dev_states[device]) return 0;
    if (!type_has_pcr(dev_type_of_state(dev_states[device]))) return 1;
    return hw_write_target_words(device, relay_y, hw_page_register, 1, &state->old_value,
                                 nullptr) == hw_result_ok;
}

int hw_mem_read_words(int32_t space, uint32_t addr, uint32_t count, uint32_t *values) {
    return paged(space, [&](int dev, int rs) -> int {
        if (rs != relay_l) return read_chunks(dev, uint32_t(rs), addr, count, values);
        std::vector<uint32_t> scratch(size_t(count) * 2);
        if (!read_chunks(dev, relay_y, addr, count, scratch.data()) ||
            !read_chunks(dev, relay_x, addr, count, scratch.data() + count))
            return 0;
        for (uint32_t i = 0; i < count; i++) {
            values[2 * i] = scratch[i];
            values[2 * i + 1] = scratch[count + i];
        }
        return 1;
    });
}

int hw_mem_write_words(int32_t space, uint32_t addr, uint32_t count, const uint32_t *values) {
    return paged(space, [&](int dev, int rs) -> int {
        if (rs != relay_l) return write_chunks(dev, uint32_t(rs), addr, count, values);
        std::vector<uint32_t> split(size_t(count) * 2);
        for (uint32_t i = 0; i < count; i++) {
            split[i] = values[2 * i];
            split[count + i] = values[2 * i + 1];
        }
        return write_chunks(dev, relay_y, addr, count, split.data()) &&
               write_chunks(dev, relay_x, addr, count, split.data() + count);
    });
}

int hw_mem_fill_words(int32_t space, uint32_t addr, uint32_t count, const uint32_t *value) {
    return paged(space, [&](int dev, int rs) -> int {
        if (rs != relay_l) return fill_chunks(dev, uint32_t(rs), addr, count, value[0]);
        return fill_chunks(dev, relay_y, addr, count, value[0]) &&
               fill_chunks(dev, relay_x, addr, count, value[1]);
    });
}

namespace {

int read_one(int32_t space, uint32_t addr, uint32_t *out) {
    return hw_mem_read_words(space, addr, 1, out);
}

int write_one(int32_t space, uint32_t addr, const uint32_t *in) {
    return hw_mem_write_words(space, addr, 1, in);
}

} // namespace

int hw_mem_read_word(int32_t space, uint32_t addr, uint32_t *out) {
    return read_one(space, addr, out);
}

int hw_mem_write_word(int32_t space, uint32_t addr, const uint32_t *in) {
    return write_one(space, addr, in);
}

int hw_mem_read_packed(int32_t space, uint32_t addr, uint32_t *out, int byte_flag) {
    return mem_read_packed_via(read_one, space, addr, out, byte_flag);
}

int hw_mem_write_packed(int32_t space, uint32_t addr, uint32_t value, int byte_flag) {
    return mem_write_packed_via(write_one, space, addr, value, byte_flag, 1);
}
