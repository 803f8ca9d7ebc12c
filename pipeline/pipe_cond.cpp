// The condition-code test.  The truth of a code comes from the core's one
// condition table (`core_cc_true`); this adds the answer of the codes that
// test a single set flag.
#include "pipeline/pipe_cond.h"

#include "core/insn_cond.h"

namespace {

// The flag that a code tests alone when it must be set, else 0.
// clang-format off
constexpr uint32_t single_flag[16] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    ccr_c, 0, ccr_z, ccr_n, 0, ccr_e, ccr_l, 0,
};
// clang-format on

} // namespace

uint32_t pipe_cond_true(int32_t code, uint32_t flags) {
    if (code < 0 || code > 15) return 0;
    if (!core_cc_true(flags & 0x7f, code)) return 0;
    return single_flag[code] ? single_flag[code] : 1;
}
