// The memory methods of a device type: every memory access of the
// debugger, the loaders and the core models goes through this table.  All
// methods work on the current device and type (cur_dev_state, cur_dev_type).
#pragma once

#include <cstdint>

struct mem_methods {
    // Reads one value: out[0] (and out[1] for the two-word spaces).
    // Returns 1 ok, 0 when the address is in no region or the store failed;
    // the e0/e1 views return the number of em bytes read.
    int (*read_word)(int32_t space, uint32_t addr, uint32_t *out);
    // Writes one value.  Returns 1 (e0/e1: bytes written), 0 when the
    // address lands in no region or the store could not take it.
    int (*write_word)(int32_t space, uint32_t addr, const uint32_t *in);
    // Writes *value count times from addr upwards; returns the stride.
    int (*fill)(int32_t space, uint32_t addr, uint32_t count, const uint32_t *value);
    // The region space that a logical address of p, x, y or 4 resolves to.
    int32_t (*classify)(int32_t space, uint32_t addr);
    // Optional: called with every new omr value; changes the current
    // device's memory map only.
    void (*remap)(uint32_t omr);
    // A 24-bit value over consecutive words; returns the address units used.
    int (*read_packed)(int32_t space, uint32_t addr, uint32_t *out, int byte_flag);
    int (*write_packed)(int32_t space, uint32_t addr, uint32_t value, int byte_flag);
    // Answers without writing what write_word (or write_packed with byte
    // flag 0, when `packed`) would do at addr: the address units it would
    // cover, or 0 when it would store nothing (no region there, or
    // read-only memory, which ignores writes).  Lets a loader and the
    // debugger's commands check a write before the first word.  Optional.
    int (*probe_write)(int32_t space, uint32_t addr, int packed);
    // `count` values from addr upwards in one call (two words a value in
    // the two-word spaces); 1 when every value moved, 0 otherwise.  The
    // simulator's instances loop over read_word / write_word; the hardware
    // debuggers move the block in one Relay request.  Optional: the access
    // layer loops itself when a slot is null.
    int (*read_words)(int32_t space, uint32_t addr, uint32_t count, uint32_t *out);
    int (*write_words)(int32_t space, uint32_t addr, uint32_t count, const uint32_t *in);
    // Slots 8 to 17: reserved for core families that no type here has.
    const void *reserved[10];
    uint32_t final_flag; // 1 in the instance of core_mem_remap_none
};

// Program memory of a device changed: the word at p address `addr` (one
// held by a row's own words) or any of it.  Every path that writes program
// words says so, so that the fast run's decode cache (core/fast_cache.h)
// drops what it decoded from the old words and self-modifying programs run
// exactly.  Changes of the memory map itself move dev_region_gen instead.
struct dev_state;
void dev_code_written(const dev_state *st, uint32_t addr);
void dev_code_changed(const dev_state *st);

// The instances (core/mem_methods*.cpp).
extern const mem_methods mem_methods_generic;
extern const mem_methods mem_methods_region_switch;
extern const mem_methods mem_methods_ram_size;
extern const mem_methods mem_methods_fixed_none;
extern const mem_methods mem_methods_fixed_nop;

// The methods themselves (shared by every instance).
int core_mem_read(int32_t space, uint32_t addr, uint32_t *out);
int core_mem_write(int32_t space, uint32_t addr, const uint32_t *in);
int core_mem_fill(int32_t space, uint32_t addr, uint32_t count, const uint32_t *value);
int core_mem_read_words(int32_t space, uint32_t addr, uint32_t count, uint32_t *out);
int core_mem_write_words(int32_t space, uint32_t addr, uint32_t count, const uint32_t *in);
// Words of one value of a space: 2 in the two-word (L) spaces, else 1.
int mem_space_value_words(int32_t space);
// `count` values through a one-value method (read_word or write_word):
// the address advances by what each call answers (1, or the em bytes of
// an e0/e1 word).  1 when every call succeeded.
template <typename Word>
int mem_words_each(int (*one)(int32_t, uint32_t, Word *), int32_t space, uint32_t addr,
                   uint32_t count, Word *words) {
    const int per = mem_space_value_words(space);
    for (uint32_t i = 0; i < count; i++) {
        int r = one(space, addr, words + static_cast<unsigned long>(i) * per);
        if (r <= 0) return 0;
        addr += uint32_t(r);
    }
    return 1;
}
int32_t core_mem_classify(int32_t space, uint32_t addr);
// The classified space and its memory-map row (-1: the type has none).
int32_t core_mem_classify_row(int32_t space, uint32_t addr, int *row);

int core_mem_read_packed(int32_t space, uint32_t addr, uint32_t *out, int byte_flag);
int core_mem_write_packed(int32_t space, uint32_t addr, uint32_t value, int byte_flag);
int core_mem_read_packed3(int32_t space, uint32_t addr, uint32_t *out);
int core_mem_write_packed3(int32_t space, uint32_t addr, uint32_t value);
int core_mem_probe_write(int32_t space, uint32_t addr, int packed);
// The packed forms over any one-value read or write (a device type whose
// words live elsewhere than in the local store passes its own).  With
// `strict` a failed word write fails the value (0); without, the result
// is what the simulator's store answers (the units, whatever happened).
using mem_read_fn = int (*)(int32_t space, uint32_t addr, uint32_t *out);
using mem_write_fn = int (*)(int32_t space, uint32_t addr, const uint32_t *in);
int mem_read_packed_via(mem_read_fn read, int32_t space, uint32_t addr, uint32_t *out,
                        int byte_flag);
int mem_write_packed_via(mem_write_fn write, int32_t space, uint32_t addr, uint32_t value,
                         int byte_flag, int strict);
int mem_read_packed3_via(mem_read_fn read, int32_t space, uint32_t addr, uint32_t *out);
int mem_write_packed3_via(mem_write_fn write, int32_t space, uint32_t addr, uint32_t value);
int core_mem_probe_plain(int32_t space, uint32_t addr);
void core_mem_remap_regions(uint32_t omr);
void core_mem_remap_ram_size(uint32_t omr);
void core_mem_remap_none(uint32_t omr);
void core_mem_remap_nop(uint32_t omr);
int core_mem_find_region(int32_t space, uint32_t addr);
int core_mem_is_mapped_x(int32_t space, uint32_t addr);
