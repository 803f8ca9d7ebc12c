// The accelerator's path reliability values: per state, the smallest
// margin by which the comparisons along its survivor path were won,
//
//   REL'(n) = min(REL(winning predecessor), |sum_0 - sum_1|)   16 bits
//
// kept in the reliability banks beside the path metrics (same word, same
// bank), filled with 0xFFFF when window error detection is switched on.
// The comparison's difference follows the candidates through a t1 and a
// t0 latch; the predecessor's value comes from the bank outputs through
// `rel_hold_*`; the auxiliary adder of the add-compare-select does the
// comparison (absdiff - predecessor, negative when the difference is the
// smaller), so a tie keeps the predecessor's value.
#include "verilog/viac_units.h"

void rel_comb(const viac_m &m) {
    const uint32_t *B = m.B;
    uint32_t absdiff = rel_magnitude(B);
    set_b(m, vs_rel_absdiff, absdiff);
    bool smaller = (B[vs_aux_sum] >> 21) & 1;
    uint32_t other = B[vs_eq_mode] & 1 ? m.D[0] : B[vs_aux_in];
    set_b(m, vs_rel_new, (smaller ? absdiff : other) & 0xffff);
}

void rel_t0_latch(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_t0_en] || B[vs_clk_phase]) return;
    if (B[vs_diff_commit_t1] & 1) set_b(m, vs_diff_t0, B[vs_diff_t1]);
}

void rel_t1_latch(const viac_m &m) {
    if (!m.B[vs_t1_en]) return;
    comb_unit(m, vu_rel, rel_comb);
    latch_stage(m, vu_rel_t1, rel_t1_stage, t1_phase_open(m.B));
}

void rel_t1_stage(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_t1_en]) return;
    set_b(m, vs_diff_commit_t1, B[vs_acs_commit] & B[vs_rel_capture] & 1);
    if (!B[vs_clk_phase]) return;
    if (B[vs_acs_capture] & B[vs_rel_capture] & 1) set_b(m, vs_diff_t1, B[vs_acs_diff]);
    if (B[vs_rel_hold] & 1) {
        set_b(m, vs_rel_hold_even, B[vs_rel_out_even] & 0xffff);
        set_b(m, vs_rel_hold_odd, B[vs_rel_out_odd] & 0xffff);
    }
    if (B[vs_rel_fill] & 1) {
        set_b(m, vs_rel_wdata_even, 0xffff);
        set_b(m, vs_rel_wdata_odd, 0xffff);
    } else if (B[vs_rel_update] & 1) {
        set_b(m, B[vs_wsel_even] & 1 ? vs_rel_wdata_even : vs_rel_wdata_odd, B[vs_rel_new]);
    }
}
