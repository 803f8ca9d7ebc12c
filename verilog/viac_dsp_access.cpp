// The DSP's access to the accelerator's path metrics and reliability
// values.
//
// Path metrics pass through vpmara (bits 21-6) and vpmarb (bits 5-0 in its
// bits 15-10), one state after the other in state order.  Loading (the
// start of a run with PMI set): each vpmarb write has the metric written
// at the next clock (pm_dsp_write) and the butterfly counter advanced one
// clock later; the first half of the writes fill one state of every
// butterfly, the second half the other (pm_dsp_bank toggles at the last
// butterfly).  Reading back: a read of vpmara advances the counter, a read
// of vpmarb has the next state's metric captured into D9 at the next
// clock, from the bank that pmar_sel names.
//
// Reliability values are read by state number: a vwadrr write clears
// WEDV; at the next clock the banks are read at that state (the trellis
// takes vwadrr as its index while dsp_index_mode is 1), one clock later
// vwedr takes the word from the state's bank, and WEDV is set at the
// clock after that.
#include "verilog/viac_units.h"

void dsp_comb(const viac_m &m) {
    const uint32_t *B = m.B;
    set_b(m, vs_wedr_load, B[vs_dsp_index_mode] & (B[vs_wadr_wr_d] ^ 1) & 1);
}

void dsp_t1_latch_stage(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_t1_en] || !B[vs_clk_phase] || !(B[vs_wedr_load] & 1)) return;
    set_d(m, 7, (B[vs_wadr_even] & 1 ? B[vs_rel_out_even] : B[vs_rel_out_odd]) & 0xffff);
}

void dsp_t0_sample(const viac_m &m, const viac_t0_next &n, viac_ff_queue &q) {
    if (!n.en_edge || n.in_reset) return;
    const uint32_t *B = m.B;
    const uint32_t wr_q = B[vs_vpmarb_wr_q] & 1, wr_a = B[vs_wr_vpmara] & 1;
    const uint32_t write_d = B[vs_pm_dsp_write_d] & 1, last = B[vs_step_last] & 1;
    ff_next(q, B, vs_pm_dsp_write, wr_q);
    ff_next(q, B, vs_pm_dsp_write_d, B[vs_pm_dsp_write] & 1);
    uint32_t bank = B[vs_pm_dsp_bank] & 1;
    if (last & ((B[vs_rd_vpmara] & 1) | write_d)) bank ^= 1;
    ff_next(q, B, vs_pm_dsp_bank, bank);
    ff_next(q, B, vs_pmar_next, last & write_d & !wr_a & !wr_q);
    ff_next(q, B, vs_pmar_fetch, B[vs_pmar_next] & !wr_q & !wr_a & 1);
    ff_next(q, B, vs_rd_vpmarb_d, B[vs_rd_vpmarb] & 1);

    const uint32_t wr_wadr = B[vs_wr_vwadrr] & 1, wadr_wr_d = B[vs_wadr_wr_d] & 1;
    uint32_t index_mode = B[vs_dsp_index_mode] & 1;
    ff_next(q, B, vs_dsp_index_mode, wr_wadr ? 1 : wadr_wr_d ? index_mode : 0);
    ff_next(q, B, vs_wadr_wr_d, wr_wadr);
    // (wadr_even, the state's bank, is sampled with the trellis's index)
    uint32_t wedv = B[vs_wedv] & 1;
    ff_next(q, B, vs_wedv, B[vs_wedr_load] & 1 ? 1 : wr_wadr ? 0 : wedv);
}
