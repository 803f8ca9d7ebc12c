// Target parameters: word, accumulator-extension and address widths of
// the core of the current device, by COFF core id.  They follow the
// current device: every parse and every run-state reset refreshes them.
//
// Two tables: the simulator's knows every core id with its own cases;
// the hardware debuggers install theirs, which knows 709 to 714 and serves
// 715 as a one-word core through 716's cases (keeping 715's widths).
#include <iterator>

#include "cdb/cdb_util.h"
#include "kernel/device.h"

namespace {

constexpr cdb_target sim_rows[] = {
    {.core_id = 709, .case_id = 709, .word_mask = 0xffffff, .ext_mask = 0xff, .addr_mask = 0xffff,
     .word_bits = 24, .ext_bits = 8, .word_sign = 0x800000, .ext_sign = 0x80,
     .group = cdb_group_split_float},
    {.core_id = 710, .case_id = 710, .word_mask = 0xffffffff, .ext_mask = 0xffffffff, .addr_mask = 0xffffffff,
     .word_bits = 32, .ext_bits = 32, .word_sign = 0x80000000, .ext_sign = 0x80000000,
     .group = cdb_group_one_word},
    {.core_id = 711, .case_id = 711, .word_mask = 0xffff, .ext_mask = 0xff, .addr_mask = 0xffff,
     .word_bits = 16, .ext_bits = 8, .word_sign = 0x8000, .ext_sign = 0x80,
     .group = cdb_group_joined},
    {.core_id = 712, .case_id = 712, .word_mask = 0xffffff, .ext_mask = 0xff, .addr_mask = 0xffffff,
     .word_bits = 24, .ext_bits = 8, .word_sign = 0x800000, .ext_sign = 0x80,
     .group = cdb_group_split_float},
    {.core_id = 713, .case_id = 713, .word_mask = 0xffff, .ext_mask = 0xf, .addr_mask = 0xffff,
     .word_bits = 16, .ext_bits = 4, .word_sign = 0x8000, .ext_sign = 0x8,
     .group = cdb_group_joined},
    {.core_id = 714, .case_id = 714, .word_mask = 0xffff, .ext_mask = 0xff, .addr_mask = 0xffff,
     .word_bits = 16, .ext_bits = 8, .word_sign = 0x8000, .ext_sign = 0x80,
     .group = cdb_group_joined},
    {.core_id = 715, .case_id = 715, .word_mask = 0xffff, .ext_mask = 0xff, .addr_mask = 0xffffffff,
     .word_bits = 16, .ext_bits = 8, .word_sign = 0x8000, .ext_sign = 0x80,
     .group = cdb_group_joined},
    {.core_id = 716, .case_id = 716, .word_mask = 0xffff, .ext_mask = 0xf, .addr_mask = 0xffffff,
     .word_bits = 16, .ext_bits = 4, .word_sign = 0x8000, .ext_sign = 0x8,
     .group = cdb_group_one_word},
};

constexpr uint64_t mask_of(uint32_t bits) {
    return (uint64_t(1) << bits) - 1;
}

// The hardware rows: the simulator's for 709 to 714, and 715 with the
// arithmetic and the cases of a one-word core.
constexpr cdb_target one_word_715() {
    cdb_target r = sim_rows[6];
    r.case_id = 716;
    r.group = cdb_group_one_word;
    return r;
}
constexpr cdb_target hw_rows[] = {sim_rows[0], sim_rows[1], sim_rows[2], sim_rows[3],
                                  sim_rows[4], sim_rows[5], one_word_715()};

constexpr bool rows_consistent(const cdb_target *rows, size_t count) {
    for (size_t k = 0; k < count; k++) {
        const cdb_target &r = rows[k];
        if (r.word_mask != mask_of(r.word_bits) || r.ext_mask != mask_of(r.ext_bits)) return false;
        if (r.word_sign != uint64_t(1) << (r.word_bits - 1)) return false;
        if (r.ext_sign != uint64_t(1) << (r.ext_bits - 1)) return false;
    }
    return true;
}
static_assert(rows_consistent(sim_rows, std::size(sim_rows)), "a core row's masks or sign bits disagree with its widths");
static_assert(std::size(sim_rows) == 8 && sim_rows[6].core_id == 715);
static_assert(hw_rows[5].core_id == 714 && hw_rows[6].core_id == 715 && hw_rows[6].word_bits == 16);

const cdb_target *installed_rows = sim_rows;
size_t installed_count = std::size(sim_rows);

} // namespace

cdb_target cdb_params = sim_rows[5];

const cdb_target *const cdb_target_rows_hw = hw_rows;
const int32_t cdb_target_rows_hw_count = int32_t(std::size(hw_rows));

void cdb_target_rows_install(const cdb_target *rows, int32_t count) {
    installed_rows = rows && count > 0 ? rows : sim_rows;
    installed_count = rows && count > 0 ? size_t(count) : std::size(sim_rows);
}

const cdb_target *cdb_target_of(int32_t core_id) {
    for (size_t k = 0; k < installed_count; k++)
        if (installed_rows[k].core_id == core_id) return &installed_rows[k];
    return nullptr;
}

int32_t cdb_case_of(int32_t core_id) {
    const cdb_target *row = cdb_target_of(core_id);
    return row ? row->case_id : core_id;
}

void cdb_set_target_params() {
    if (!cur_dev_type) return;
    auto id = int32_t(cur_dev_type->core_id);
    const cdb_target *row = cdb_target_of(id);
    if (!row) {
        // The id is kept, so that what depends on the core reports it too.
        cdb_params.core_id = id;
        cdb_params.case_id = id;
        cdb_internal_error(cdb_module_util, __LINE__);
        return;
    }
    cdb_params = *row;
}
