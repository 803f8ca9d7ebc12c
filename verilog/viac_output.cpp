// The accelerator's decision output and DMA output channel.
//
// Decisions.  The output bit of a state is its decision XOR the parity
// delayed with it (out_bit = dec_bit ^ par_d2): the oldest bit of its
// surviving predecessor, so the predecessor of state s is
// (s >> 1) + out_bit * 2^(K-2).  Each committed decision shifts in from
// the top of a 16-bit register, so after a group of eight butterflies bit
// k holds the decision of state 16w + k:
//
//   out_shift = out_bit . out_shift_t1[15:1]      (t0 pulse of acs_commit_t1)
//
// Handover.  A complete word (`word_ready`) goes to `vodr` (D3) one clock
// later when the previous word was taken, and otherwise waits while the
// sequencer stalls; DOR is the inverse of `vodr_read`.  Without DMA a DSP
// read of `vodr` takes the word, with DMA only an output transfer.
//
// Output channel.  A transfer is a one-clock pulse (`dma_out_go`) at least
// two clocks after the last, yielding to the input channel:
//
//   clock c    go; dma_out_addr <- vdoca at the t1 rising edge;
//              next_addr <- vdoca + 1 (the incrementer shared with the
//              input channel)
//   clock c+1  slot 48: $pli_dsp_wmem writes vodr at dma_out_addr (from
//              the schedule, while running); vdoca <- next_addr in the
//              t0 half; the word counts as taken
#include "verilog/viac_units.h"

namespace {

bool t0_access(const uint32_t *B) {
    return B[vs_t0_en] && !B[vs_clk_phase];
}

} // namespace

void out_comb(const viac_m &m) {
    const uint32_t *B = m.B;
    uint32_t go = (B[vs_dma_out_idle] & 1) ^ 1;
    set_b(m, vs_out_bit, (B[vs_dec_bit] ^ B[vs_par_d2]) & 1);
    set_b(m, vs_dma_out_go, go);
    set_b(m, vs_addr_inc_in, (go ? m.D[13] : m.D[11]) & 0xffff);
}

void out_t0_latch_stage(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!t0_access(B)) return;
    if (B[vs_acs_commit_t1] & 1)
        set_b(m, vs_out_shift, (B[vs_out_bit] & 1) << 15 | (B[vs_out_shift_t1] & 0xffff) >> 1);
    // After a start's reload in the same half: the increment wins.
    if (B[vs_dma_out_go_t1] & B[vs_power_gate] & 1) set_d(m, 13, B[vs_next_addr] & 0xffff);
}

void out_t1_latch_stage(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_t1_en]) return;
    set_b(m, vs_power_gate, 1);
    if (!B[vs_clk_phase]) return;
    if (!(B[vs_run_done_d] & 1)) set_b(m, vs_out_shift_t1, B[vs_out_shift]);
    if (B[vs_vodr_load] & 1) set_d(m, 3, B[vs_out_shift] & 0xffff);
    if ((B[vs_dma_out_go] & 1) || !(B[vs_dma_in_req_n] & 1))
        set_b(m, vs_next_addr, (B[vs_addr_inc_in] + 1) & 0xffff);
    if (B[vs_vdoca_copy_upd] & 1) set_b(m, vs_vdoca_copy, m.D[13] & 0xffff);
}

void out_t1_edge(const viac_m &m) {
    if (m.B[vs_bus_t1]) set_b(m, vs_dma_out_addr, m.D[13] & 0x1fff);
}

void out_t0_sample(const viac_m &m, const viac_t0_next &n, viac_ff_queue &q) {
    if (!n.en_edge || n.in_reset) return;
    const uint32_t *B = m.B;
    const uint32_t word_ready = B[vs_word_ready] & 1, release = B[vs_out_release] & 1;
    const uint32_t out_wait = B[vs_out_wait] & 1, vodr_read = B[vs_vodr_read] & 1;
    ff_next(q, B, vs_vodr_load, (release & (out_wait | word_ready)) | (vodr_read & word_ready));
    ff_next(q, B, vs_vodr_read, word_ready ? 0 : (release & !out_wait) ? 1 : vodr_read);
    const uint32_t idle = B[vs_dma_out_idle] & 1, quiet = B[vs_dma_out_quiet] & 1;
    bool go = idle && quiet && !(B[vs_nodma] & 1) && !vodr_read && (B[vs_dma_in_req_n] & 1) &&
              !(B[vs_fetch_start] & 1);
    ff_next(q, B, vs_dma_out_idle, go ? 0 : 1);
    ff_next(q, B, vs_dma_out_quiet, idle);
    ff_next(q, B, vs_vdoca_copy_upd, ((idle ^ 1) | B[vs_cmd_start]) & 1);
}
