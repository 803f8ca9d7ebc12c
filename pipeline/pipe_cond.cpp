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

// The truth of every code on every condition-code byte, one bit per
// byte value, formed from the core's table once: the stages ask it
// several times a cycle.
struct cond_truth {
    uint32_t bits[16][4];
};

cond_truth make_truth() {
    cond_truth t{};
    for (int code = 0; code < 16; code++)
        for (uint32_t f = 0; f < 128; f++)
            if (core_cc_true(f, code)) t.bits[code][f >> 5] |= 1u << (f & 31);
    return t;
}

} // namespace

uint32_t pipe_cond_true(int32_t code, uint32_t flags) {
    if (code < 0 || code > 15) return 0;
    static const cond_truth truth = make_truth();
    const uint32_t f = flags & 0x7f;
    if (!((truth.bits[code][f >> 5] >> (f & 31)) & 1)) return 0;
    return single_flag[code] ? single_flag[code] : 1;
}
