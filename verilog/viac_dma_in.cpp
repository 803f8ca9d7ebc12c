// The accelerator's DMA input channel: with VMR DMA set and the channel
// switched on by command 7, the input of each trellis step is fetched
// from Y memory from `vdiba` on, `vdica` keeping the position.
//
// A fetch starts when the sequencer has no input for the next step and
// nothing is pending; it is a burst of one word per clock:
//
//   equaliser mode                    1 word into vidr
//   decoder, rate 1/2 / 1/3           2 / 4 words into vbmr (FIFO pushes)
//   decoder with unpacking (UPE)      1 word, unpacked by the FIFO
//
//   clock k    dma_in_req_n 0: next_addr <- vdica + 1 in the t1 half
//   clock k+1  vdica <- next_addr in the t0 half; slot 98 reads Y memory
//              at the old vdica (dma_in_addr) into vbmr or vidr; the word
//              is pushed (decoder) or sets the input flag (equaliser)
//
// Command 8 stops the channel once the coming step's input is complete,
// the end of a run stops it, and a request while the incrementer's input
// lies in $1600-$16FF is the input error event (IERR).
#include "verilog/viac_units.h"

void dmain_comb(const viac_m &m) {
    const uint32_t *B = m.B;
    const uint32_t eq = B[vs_eq_mode] & 1, rate_half = B[vs_rate_half] & 1;
    const uint32_t unpack = B[vs_unpack] & 1, unpack4 = B[vs_unpack4] & 1;
    const uint32_t req_n = B[vs_dma_in_req_n] & 1, ptr = B[vs_bm_wptr] & 3;
    uint32_t fast = !eq & !rate_half & unpack & !unpack4;
    uint32_t start = req_n & B[vs_dma_on] & B[vs_in_empty] & !(B[vs_dma_vidr_load] & 1) &
                     !(B[vs_dma_bm_load] & 1) & B[vs_dma_out_idle] & B[vs_unpack_half] &
                     ((B[vs_dma_in_req_d_n] & 1) | fast) & 1;
    set_b(m, vs_dma_stop_now, B[vs_dma_stop_req] & (B[vs_in_empty] ^ 1) & 1);
    set_b(m, vs_fast_refetch, fast);
    set_b(m, vs_fetch_start, start);
    set_b(m, vs_fetch_more, !req_n && (B[vs_dma_burst] & 3) != 0);
    set_b(m, vs_unpack_first, unpack & unpack4 & rate_half & !(B[vs_unpack_half] & 1) &
                                  !(B[vs_dec_in_full] & 1) & (ptr == 0));
    set_b(m, vs_unpack_more, unpack & ((ptr == 0) | (ptr == 2 && !rate_half) | (ptr == 1 && !rate_half && unpack4)));
    // The word read in the clock after the request is at the address
    // before the increment, which vdica took in that clock's t0 half.
    set_b(m, vs_dma_in_addr, (m.D[11] - 1) & 0x1fff);
    set_b(m, vs_ierr_event, !req_n && ((B[vs_addr_inc_in] >> 8) & 0xff) == 0x16);
}

void dmain_t0_latch_stage(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_t0_en] || B[vs_clk_phase]) return;
    // After a start's reload in the same half: the increment wins.
    if (B[vs_dma_in_req_t1] & B[vs_power_gate] & 1) set_d(m, 11, B[vs_next_addr] & 0xffff);
}

void dmain_t1_latch_stage(const viac_m &m) {
    const uint32_t *B = m.B;
    if (B[vs_t1_en]) set_b(m, vs_dma_in_req_t1, (B[vs_dma_in_req_n] & 1) ^ 1);
}

void dmain_t0_sample(const viac_m &m, const viac_t0_next &n, viac_ff_queue &q) {
    if (!n.en_edge || n.in_reset) return;
    const uint32_t *B = m.B;
    const uint32_t eq = B[vs_eq_mode] & 1, stop_now = B[vs_dma_stop_now] & 1;
    const uint32_t c7 = B[vs_cmd_c7] & 1, req = (B[vs_dma_in_req_n] & 1) ^ 1;
    uint32_t on = B[vs_dma_on] & 1;
    if (c7 && !(B[vs_nodma] & 1))
        on = 1;
    else if (stop_now | (B[vs_last_done] & 1))
        on = 0;
    ff_next(q, B, vs_dma_on, on);
    uint32_t stop = B[vs_dma_stop_req] & 1;
    ff_next(q, B, vs_dma_stop_req, B[vs_cmd_c8] & 1 ? 1 : stop_now | c7 ? 0 : stop);
    ff_next(q, B, vs_dma_in_req_n, (B[vs_fetch_start] | B[vs_fetch_more]) & 1 ? 0 : 1);
    ff_next(q, B, vs_dma_in_req_d_n, B[vs_dma_in_req_n] & 1);
    uint32_t burst = B[vs_dma_burst] & 3;
    if ((B[vs_dma_on] & 1) && burst == 0) {
        bool whole = !eq && !(B[vs_unpack] & 1);
        burst = whole ? (B[vs_rate_half] & 1 ? 1 : 3) : 0;
    } else if (req && burst) {
        burst--;
    }
    ff_next(q, B, vs_dma_burst, burst);
    ff_next(q, B, vs_dma_vidr_load, eq & req);
    ff_next(q, B, vs_dma_bm_load,
            !eq && (req || (B[vs_unpack_first] & 1) || (B[vs_dma_bm_load] & B[vs_unpack_more] & 1)));
}
