// The accelerator's add-compare-select: the arithmetic of a butterfly on
// 22-bit two's complement path metrics (larger is better), the decision
// bit, the new metric and its write data, the normalisation that keeps the
// metrics in range, the DSP's path metric load and read-back, and the
// auxiliary adder of the equaliser metric.
//
// A butterfly, in clocks (the sequencer lines its strobes up):
//
//   c    first clock: the two predecessors' addresses from the keys
//   c+1  pm_a (even bank), pm_b (odd bank) at slot 48; the candidates of
//        the first successor, captured in the t1 half; acs_sign toggles
//   c+2  dec_bit and the committed candidates give its new metric, which
//        goes to the write register wsel_even names; the second
//        successor's candidates are captured
//   c+3  the second new metric into the other write register; both are
//        written in place of the two metrics read
//
//   sum_0 = pm_a + bm_0 (acs_sign 1) or pm_a - bm_0   dec = bit 21 of
//   sum_1 = pm_b - bm_1 (acs_sign 1) or pm_b + bm_1   sum_0 - sum_1
//
// Normalisation: when every new metric between two step_start pulses had
// bits 21-20 = 01, the metrics written until the next pulse get bit 21
// set, which takes 2^21 off each and keeps their differences.
#include "verilog/viac_units.h"

namespace {

constexpr uint32_t pm_mask = 0x3fffff;
constexpr uint32_t pm_bit21 = 0x200000;

uint32_t sext16(uint32_t v) {
    return (((v & 0xffff) ^ 0x8000) - 0x8000) & pm_mask;
}

bool t0_access(const uint32_t *B) {
    return B[vs_t0_en] && !B[vs_clk_phase];
}
bool t1_pulse(const uint32_t *B, uint32_t x) {
    return B[vs_t1_en] && B[vs_clk_phase] && (x & 1);
}

// The metric the DSP supplies: vpmara as taken at the vpmarb write above
// vpmarb bits 15-10 (D9 holds both inverted).
uint32_t dsp_metric(const viac_m &m) {
    return ((m.B[vs_vpmara_hold] & 0xffff) << 6 | (~m.D[9] & 0x3f)) & pm_mask;
}

uint32_t survivor(const uint32_t *B) {
    return B[vs_dec_bit] & 1 ? B[vs_sum_1_q] : B[vs_sum_0_q];
}

} // namespace

void acs_comb(const viac_m &m) {
    const uint32_t *B = m.B;
    const uint32_t eq = B[vs_eq_mode] & 1, load = B[vs_pm_load_mode] & 1;
    uint32_t bm0 = sext16(B[vs_bm_0]), bm1 = sext16(B[vs_bm_1]);
    uint32_t a = B[vs_pm_a], b = B[vs_pm_b];
    uint32_t s0, s1;
    if (B[vs_acs_sign] & 1) {
        s0 = (a + bm0) & pm_mask;
        s1 = (b - bm1) & pm_mask;
    } else {
        s0 = (a - bm0) & pm_mask;
        s1 = (b + bm1) & pm_mask;
    }
    uint32_t diff = (s0 - s1) & pm_mask;
    set_b(m, vs_sum_0, s0);
    set_b(m, vs_sum_1, s1);
    set_b(m, vs_acs_diff, diff);
    set_b(m, vs_acs_dec, diff >> 21);

    uint32_t pm_dsp = dsp_metric(m);
    uint32_t aux_op = eq ? survivor(B) : rel_magnitude(B);
    uint32_t aux_in = B[vs_aux_in];
    uint32_t aux_sum = (B[vs_aux_sub] & 1 ? aux_op - aux_in : aux_in + aux_op) & pm_mask;
    set_b(m, vs_pm_dsp, pm_dsp);
    set_b(m, vs_aux_op, aux_op);
    set_b(m, vs_aux_sum, aux_sum);
    set_b(m, vs_pm_new, load ? pm_dsp : eq ? aux_sum : survivor(B));
    set_b(m, vs_pm_all_high, (B[vs_pm_top] & 3) == 1 && (B[vs_pm_high_acc] & 1));

    uint32_t dsp_write = load & B[vs_pm_dsp_write] & 1, wsel = B[vs_wsel_even] & 1;
    set_b(m, vs_wcap_even, dsp_write | ((load ^ 1) & wsel));
    set_b(m, vs_wcap_odd, dsp_write | ((load ^ 1) & (wsel ^ 1)));

    uint32_t pmar_sel = (B[vs_par_d1] ^ B[vs_pm_dsp_bank]) & 1, rd_d = B[vs_rd_vpmarb_d] & 1;
    set_b(m, vs_pmar_sel, pmar_sel);
    set_b(m, vs_pmar_load_even, (rd_d & pmar_sel) | (B[vs_step_done_d2] & 1) |
                                    (B[vs_pmar_fetch] & (B[vs_wr_vpmara] ^ 1) & 1));
    set_b(m, vs_pmar_load_odd, rd_d & (pmar_sel ^ 1));
}

void acs_t0_latch(const viac_m &m) {
    const uint32_t *B = m.B;
    mem_outputs(m);
    if (!t0_access(B)) return;
    if ((B[vs_pm_rd_en] | B[vs_pm_zero_t1]) & 1) {
        set_b(m, vs_pm_a, B[vs_pm_out_even]);
        set_b(m, vs_pm_b, B[vs_pm_out_odd]);
    }
    if (B[vs_acs_commit_t1] & 1) {
        set_b(m, vs_sum_0_q, B[vs_sum_0_t1]);
        set_b(m, vs_sum_1_q, B[vs_sum_1_t1]);
    }
    if (B[vs_wr_vpmarb] & 1) set_b(m, vs_vpmara_hold, (~m.D[9] >> 6) & 0xffff);
    if (B[vs_aux_load_t1] & 1) {
        uint32_t v;
        if (B[vs_eq_mode] & 1)
            v = sext16(m.D[0]);
        else
            v = (B[vs_dec_bit] & B[vs_rel_sel_odd] & 1 ? B[vs_rel_hold_odd] : B[vs_rel_hold_even]) & 0xffff;
        set_b(m, vs_aux_in, v);
    }
}

void acs_t1_latch(const viac_m &m) {
    if (!m.B[vs_t1_en]) return;
    comb_unit(m, vu_acs, acs_comb);
    latch_stage(m, vu_acs_t1, acs_t1_stage, t1_phase_open(m.B));
}

void acs_t1_stage(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_t1_en]) return;
    set_b(m, vs_acs_commit_t1, B[vs_acs_commit] & 1);
    set_b(m, vs_aux_load_t1, B[vs_aux_load] & 1);
    if (!B[vs_clk_phase]) return;
    if (B[vs_acs_capture] & 1) {
        set_b(m, vs_sum_0_t1, B[vs_sum_0]);
        set_b(m, vs_sum_1_t1, B[vs_sum_1]);
    }
    uint32_t norm = B[vs_pm_norm] & 1;
    uint32_t wdata = B[vs_pm_new] & pm_mask;
    if (norm) wdata |= pm_bit21;
    if (B[vs_wcap_even] & 1) set_b(m, vs_pm_wdata_even, wdata);
    if (B[vs_wcap_odd] & 1) set_b(m, vs_pm_wdata_odd, wdata);
    if (norm) {
        set_b(m, vs_pm_wdata_even, B[vs_pm_wdata_even] | pm_bit21);
        set_b(m, vs_pm_wdata_odd, B[vs_pm_wdata_odd] | pm_bit21);
    }
    // The read-back: vpmara shows bits 21-6 of the metric, vpmarb bits 5-0.
    if (t1_pulse(B, B[vs_pmar_load_even]))
        set_d(m, 9, ~B[vs_pm_a] & pm_mask);
    else if (t1_pulse(B, B[vs_pmar_load_odd]))
        set_d(m, 9, ~B[vs_pm_b] & pm_mask);
}

void acs_t0_sample(const viac_m &m, const viac_t0_next &n) {
    if (!n.en_edge || n.in_reset) return;
    const uint32_t *B = m.B;
    if (B[vs_acs_capture] & 1) set_b(m, vs_dec_bit, B[vs_acs_dec] & 1);
    set_b(m, vs_pm_top, (B[vs_pm_new] >> 20) & 3);
    uint32_t step_start = B[vs_step_start] & 1, cmd_start = B[vs_cmd_start] & 1;
    uint32_t all_high = B[vs_pm_all_high] & 1;
    set_b(m, vs_pm_high_acc, step_start | cmd_start ? 1 : all_high);
    uint32_t norm = B[vs_pm_norm] & 1;
    if ((cmd_start & B[vs_pmi_off]) | B[vs_wr_vpmara])
        norm = 0;
    else if (step_start)
        norm = (norm ^ 1) & all_high;
    set_b(m, vs_pm_norm, norm);
    // The new metric of a butterfly's first successor is formed in the
    // clock after its second half: that one subtracts the sample, the
    // second successor's adds it.
    set_b(m, vs_aux_sub, B[vs_eq_mode] & 1 ? B[vs_bfly_half] & 1 : 1);
}
