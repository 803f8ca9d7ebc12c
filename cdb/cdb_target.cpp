// Target parameters: word, accumulator-extension and address widths of
// the core of the current device, by COFF core id.  They follow the
// current device: every parse and every run-state reset refreshes them.
#include "cdb/cdb_util.h"
#include "kernel/device.h"

namespace {

constexpr cdb_target core_params[] = {
    {.core_id = 709, .word_mask = 0xffffff, .ext_mask = 0xff, .addr_mask = 0xffff,
     .word_bits = 24, .ext_bits = 8, .word_sign = 0x800000, .ext_sign = 0x80,
     .group = cdb_group_split_float},
    {.core_id = 710, .word_mask = 0xffffffff, .ext_mask = 0xffffffff, .addr_mask = 0xffffffff,
     .word_bits = 32, .ext_bits = 32, .word_sign = 0x80000000, .ext_sign = 0x80000000,
     .group = cdb_group_one_word},
    {.core_id = 711, .word_mask = 0xffff, .ext_mask = 0xff, .addr_mask = 0xffff,
     .word_bits = 16, .ext_bits = 8, .word_sign = 0x8000, .ext_sign = 0x80,
     .group = cdb_group_joined},
    {.core_id = 712, .word_mask = 0xffffff, .ext_mask = 0xff, .addr_mask = 0xffffff,
     .word_bits = 24, .ext_bits = 8, .word_sign = 0x800000, .ext_sign = 0x80,
     .group = cdb_group_split_float},
    {.core_id = 713, .word_mask = 0xffff, .ext_mask = 0xf, .addr_mask = 0xffff,
     .word_bits = 16, .ext_bits = 4, .word_sign = 0x8000, .ext_sign = 0x8,
     .group = cdb_group_joined},
    {.core_id = 714, .word_mask = 0xffff, .ext_mask = 0xff, .addr_mask = 0xffff,
     .word_bits = 16, .ext_bits = 8, .word_sign = 0x8000, .ext_sign = 0x80,
     .group = cdb_group_joined},
    {.core_id = 715, .word_mask = 0xffff, .ext_mask = 0xff, .addr_mask = 0xffffffff,
     .word_bits = 16, .ext_bits = 8, .word_sign = 0x8000, .ext_sign = 0x80,
     .group = cdb_group_joined},
    {.core_id = 716, .word_mask = 0xffff, .ext_mask = 0xf, .addr_mask = 0xffffff,
     .word_bits = 16, .ext_bits = 4, .word_sign = 0x8000, .ext_sign = 0x8,
     .group = cdb_group_one_word},
};

constexpr uint64_t mask_of(uint32_t bits) {
    return (uint64_t(1) << bits) - 1;
}

constexpr bool rows_consistent() {
    for (const cdb_target &r : core_params) {
        if (r.word_mask != mask_of(r.word_bits) || r.ext_mask != mask_of(r.ext_bits)) return false;
        if (r.word_sign != uint64_t(1) << (r.word_bits - 1)) return false;
        if (r.ext_sign != uint64_t(1) << (r.ext_bits - 1)) return false;
    }
    return true;
}
static_assert(rows_consistent(), "a core row's masks or sign bits disagree with its widths");
static_assert(sizeof core_params / sizeof core_params[0] == 8);

} // namespace

cdb_target cdb_params = core_params[5];

const cdb_target *cdb_target_of(int32_t core_id) {
    for (const cdb_target &r : core_params)
        if (r.core_id == core_id) return &r;
    return nullptr;
}

void cdb_set_target_params() {
    if (!cur_dev_type) return;
    auto id = int32_t(cur_dev_type->core_id);
    const cdb_target *row = cdb_target_of(id);
    if (!row) {
        // The id is kept, so that what depends on the core reports it too.
        cdb_params.core_id = id;
        cdb_internal_error(cdb_module_util, __LINE__);
        return;
    }
    cdb_params = *row;
}
