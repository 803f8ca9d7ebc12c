// The accelerator's sequencer: a run of `vtcr` trellis steps started by
// command 4, the input handshake (a `vidr` sample in equaliser mode, a set
// of branch metrics in the FIFO in decoder mode), two clocks per butterfly,
// the output handshake with `vodr`, the end of the run, `busy` and the
// status sources, the strobes that time the datapath, and the window error
// detection switched by commands 5 and 6.
//
// A run, in clocks (t0 edges):
//
//   E0        in_wait, start_cycle 1; the mode's input flag 0
//   E1        in_wait_d1, in_empty_d 1: in_request (DINF)
//   E2        in_wait_d2 1, start_cycle 0: busy 0, STAT 1
//   flag up   the input arrived (vidr write, or the push completing a set)
//   next      in_wait 0: the step's first clock; the flag is cleared unless
//             this is the run's last step, which asks for the next input
//   +16 / +64 step_done in the step's last clock; the next step follows at
//             once when its input is there, else in_wait again
//   last      last_done; one clock later run_end (PCF), then run_done_d
//
// Every flip-flop queues its next value at each running t0 edge; the
// combinational signals are evaluated into their words whenever their
// sources may have changed (viac_schedule.cpp).
#include "verilog/viac_units.h"

namespace {

inline uint32_t bit(const uint32_t *B, int s) {
    return B[s] & 1;
}

} // namespace

void seq_comb(const viac_m &m) {
    const uint32_t *B = m.B;
    const uint32_t eq = bit(B, vs_eq_mode), nodma = bit(B, vs_nodma);
    const uint32_t in_wait = bit(B, vs_in_wait), d1 = bit(B, vs_in_wait_d1), d2 = bit(B, vs_in_wait_d2);
    const uint32_t step_done = bit(B, vs_step_done);
    const uint32_t out_wait = bit(B, vs_out_wait), out_wait_d1 = bit(B, vs_out_wait_d1);
    const uint32_t last_done = bit(B, vs_last_done), run_done = bit(B, vs_run_done);
    const uint32_t run_done_d = bit(B, vs_run_done_d), vodr_read = bit(B, vs_vodr_read);
    const uint32_t vtcr_is1 = bit(B, vs_vtcr_is1), cmd_start = bit(B, vs_cmd_start);

    // input
    uint32_t in_empty = (eq ? bit(B, vs_eq_in_full) : bit(B, vs_dec_in_full)) ^ 1;
    uint32_t eq_in_write = (bit(B, vs_wr_vidr) & nodma) | bit(B, vs_dma_vidr_load);
    uint32_t ptr = B[vs_bm_wptr] & 3;
    uint32_t set_last = eq || !bit(B, vs_rate_half) ? ptr == 3 : ptr == 1;
    uint32_t vtcr_is2 = B[vs_vtcr_cap] == 2;
    set_b(m, vs_in_empty, in_empty);
    set_b(m, vs_in_request, in_empty & bit(B, vs_in_empty_d));
    set_b(m, vs_eq_in_write, eq_in_write);
    set_b(m, vs_bm_set_last, set_last);
    set_b(m, vs_take_first, in_wait & (vtcr_is1 ^ 1));
    set_b(m, vs_take_next, step_done & !vtcr_is2 & !vtcr_is1);
    set_b(m, vs_vtcr_is2, vtcr_is2);
    set_b(m, vs_start_ok, cmd_start & !bit(B, vs_vtcr_zero));
    set_b(m, vs_zero_start, cmd_start & bit(B, vs_pmi_off));

    // output, progress, busy
    uint32_t taken = bit(B, vs_dma_out_quiet) ^ 1;
    uint32_t release = (bit(B, vs_rd_vodr) & nodma) | taken;
    uint32_t word_ready = bit(B, vs_word_ready);
    uint32_t out_free = out_wait || (word_ready && !vodr_read) ? release : 1;
    uint32_t busy_work = !(in_wait & d2) & !(out_wait & out_wait_d1) & !(last_done & run_done_d);
    uint32_t busy_dma = !nodma && !((in_wait & d2 & !bit(B, vs_dma_on)) | (last_done & run_done_d & vodr_read));
    set_b(m, vs_dma_out_taken, taken);
    set_b(m, vs_out_release, release);
    set_b(m, vs_out_free, out_free);
    set_b(m, vs_advance, !last_done & !in_wait & out_free);
    set_b(m, vs_busy_work, busy_work);
    set_b(m, vs_busy_dma, busy_dma);
    set_b(m, vs_busy, busy_work | busy_dma);

    const uint32_t rd_vpmarb_d = bit(B, vs_rd_vpmarb_d), pmar_fetch = bit(B, vs_pmar_fetch);
    uint32_t cap_run = !(eq & d2) & !out_wait_d1 & !run_done;
    uint32_t cap_out = (d1 ^ 1) & d2 & out_wait_d1 & (eq ^ 1);
    set_b(m, vs_acs_cap_run, cap_run);
    set_b(m, vs_acs_cap_out, cap_out);
    set_b(m, vs_acs_capture, cap_run | cap_out | rd_vpmarb_d | pmar_fetch);

    uint32_t aux_eq = eq & ((eq_in_write & d1 & in_wait & !bit(B, vs_eq_in_full)) |
                            bit(B, vs_start_cycle) | bit(B, vs_step_done_d2));
    uint32_t aux_dec = !eq & !run_done & !d1 & !out_wait;
    set_b(m, vs_aux_load_eq, aux_eq);
    set_b(m, vs_aux_load_dec, aux_dec);
    set_b(m, vs_aux_load, aux_eq | aux_dec);

    const uint32_t wede = bit(B, vs_wede), rel_update = bit(B, vs_rel_update);
    set_b(m, vs_rel_sel_odd, wede | rel_update);
    set_b(m, vs_rel_enable, rel_update | bit(B, vs_wadr_wr_d));
}

// The run's events, which change only between steps: the strobes below
// read them from their words.
void seq_events_comb(const viac_m &m) {
    const uint32_t *B = m.B;
    const uint32_t eq = bit(B, vs_eq_mode);
    const uint32_t d1 = bit(B, vs_in_wait_d1), d2 = bit(B, vs_in_wait_d2);
    const uint32_t out_wait = bit(B, vs_out_wait), out_wait_d1 = bit(B, vs_out_wait_d1);
    const uint32_t run_done = bit(B, vs_run_done), run_done_d = bit(B, vs_run_done_d);

    set_b(m, vs_in_wait_rise, d1 & !d2);
    set_b(m, vs_out_wait_rise, out_wait & !out_wait_d1);
    set_b(m, vs_run_end, run_done & !run_done_d);
    set_b(m, vs_wsel_hold, d1 | out_wait | run_done);
    set_b(m, vs_acs_commit_run, !eq && d1 ? 0 : !(eq & d2) & !out_wait & !run_done);
    set_b(m, vs_eq_resume, eq & d2 & out_wait_d1 & !out_wait);
}

// The strobes that follow the butterfly halves: evaluated every clock of a
// run.
void seq_strobes_comb(const viac_m &m) {
    const uint32_t *B = m.B;
    const uint32_t d1 = bit(B, vs_in_wait_d1), d2 = bit(B, vs_in_wait_d2);
    const uint32_t half = bit(B, vs_bfly_half);
    const uint32_t out_wait = bit(B, vs_out_wait), out_wait_d1 = bit(B, vs_out_wait_d1);
    const uint32_t run_done = bit(B, vs_run_done);
    const uint32_t in_wait_rise = bit(B, vs_in_wait_rise), out_wait_rise = bit(B, vs_out_wait_rise);
    const uint32_t run_end = bit(B, vs_run_end);

    // datapath strobes
    uint32_t no_event = !half & !d1 & !run_done & !out_wait;
    uint32_t pm_write = (half & !d2 & !out_wait_d1) | in_wait_rise | run_end | out_wait_rise;
    set_b(m, vs_no_event, no_event);
    set_b(m, vs_key_addr, !half & !in_wait_rise & !run_end & !out_wait_rise);
    set_b(m, vs_pm_write, pm_write);
    set_b(m, vs_pm_read, (no_event & !bit(B, vs_pm_zero)) | bit(B, vs_pmar_next));

    const uint32_t rd_vpmarb_d = bit(B, vs_rd_vpmarb_d), pmar_fetch = bit(B, vs_pmar_fetch);
    uint32_t bfly_first = (B[vs_bfly] & 31) == 0 && bit(B, vs_pm_dsp_bank);
    uint32_t pmar_commit = pmar_fetch & !bit(B, vs_vpmarb_wr_q) & !bit(B, vs_wr_vpmara);
    set_b(m, vs_bfly_first, bfly_first);
    set_b(m, vs_acs_commit, bit(B, vs_acs_commit_run) | (bfly_first & bit(B, vs_eq_resume)) |
                                (rd_vpmarb_d & bit(B, vs_eq_resume_q) & bfly_first) | pmar_commit);

    const uint32_t wede = bit(B, vs_wede), wadr_wr_d = bit(B, vs_wadr_wr_d);
    set_b(m, vs_rel_read, (no_event & wede & !bit(B, vs_rel_init)) | wadr_wr_d);
    set_b(m, vs_rel_write, pm_write & !bit(B, vs_start_cycle) & bit(B, vs_rel_update));
}

// The flip-flops that move in every clock of a run.
void seq_t0_sample(const viac_m &m, const viac_t0_next &n, viac_ff_queue &q) {
    if (!n.en_edge || n.in_reset) return;
    const uint32_t *B = m.B;
    const uint32_t step_done = bit(B, vs_step_done), half = bit(B, vs_bfly_half);

    // step cycle
    ff_next(q, B, vs_bfly_half, half ^ bit(B, vs_advance));
    ff_next(q, B, vs_step_done, bit(B, vs_step_last) & !half & bit(B, vs_busy));
    ff_next(q, B, vs_step_done_d1, step_done);
    ff_next(q, B, vs_step_done_d2, bit(B, vs_step_done_d1));
    ff_next(q, B, vs_step_start, bit(B, vs_step_done_d2));

    // output handshake
    uint32_t word_ready = bit(B, vs_word_ready), out_wait = bit(B, vs_out_wait);
    ff_next(q, B, vs_word_ready, (B[vs_bfly] & 7) == 7 && half);
    uint32_t v = out_wait;
    if (bit(B, vs_out_release))
        v = 0;
    else if (word_ready && !bit(B, vs_vodr_read))
        v = 1;
    ff_next(q, B, vs_out_wait, v);
    ff_next(q, B, vs_out_wait_d1, out_wait);

    ff_next(q, B, vs_rel_hold, bit(B, vs_wede) & !half & !bit(B, vs_in_wait_d1) & !out_wait &
                                !bit(B, vs_run_done));
}

// The flip-flops that move between steps: the input handshake, the end of
// the run, the path metric start and the window error detection.
void seq_t0_sample_slow(const viac_m &m, const viac_t0_next &n, viac_ff_queue &q) {
    if (!n.en_edge || n.in_reset) return;
    const uint32_t *B = m.B;
    const uint32_t eq = bit(B, vs_eq_mode);
    const uint32_t cmd_start = bit(B, vs_cmd_start), step_done = bit(B, vs_step_done);
    const uint32_t in_empty = bit(B, vs_in_empty), in_wait = bit(B, vs_in_wait);
    const uint32_t start_ok = bit(B, vs_start_ok);
    const uint32_t started = cmd_start | step_done; // where WED requests take effect

    // input handshake
    uint32_t v = in_wait;
    if ((step_done & in_empty) | cmd_start)
        v = 1;
    else if (!in_empty)
        v = 0;
    ff_next(q, B, vs_in_wait, v);
    ff_next(q, B, vs_in_wait_d1, in_wait);
    ff_next(q, B, vs_in_wait_d2, bit(B, vs_in_wait_d1));
    ff_next(q, B, vs_in_empty_d, in_empty);
    uint32_t taken = bit(B, vs_take_first) | bit(B, vs_take_next) | cmd_start;
    v = bit(B, vs_eq_in_full);
    if (eq) v = bit(B, vs_eq_in_write) ? 1 : taken ? 0 : v;
    ff_next(q, B, vs_eq_in_full, v);
    v = bit(B, vs_dec_in_full);
    if (!eq) v = bit(B, vs_bm_set_last) & bit(B, vs_bm_push) ? 1 : taken ? 0 : v;
    ff_next(q, B, vs_dec_in_full, v);

    // end of run
    uint32_t last_done = bit(B, vs_last_done);
    if (step_done & bit(B, vs_vtcr_is1))
        last_done = 1;
    else if (start_ok)
        last_done = 0;
    ff_next(q, B, vs_last_done, last_done);
    ff_next(q, B, vs_run_done, start_ok ? 0 : bit(B, vs_last_done));
    ff_next(q, B, vs_run_done_d, start_ok ? 0 : bit(B, vs_run_done));
    v = bit(B, vs_start_cycle);
    ff_next(q, B, vs_start_cycle, cmd_start ? 1 : bit(B, vs_in_wait_d1) ? 0 : v);

    // path metric start
    v = bit(B, vs_pm_zero);
    ff_next(q, B, vs_pm_zero, bit(B, vs_zero_start) ? 1 : step_done ? 0 : v);
    v = bit(B, vs_pm_load_mode);
    ff_next(q, B, vs_pm_load_mode, cmd_start && !bit(B, vs_pmi_off) ? 1 : !in_empty ? 0 : v);

    // window error detection: the last of commands 5 and 6 counts, at the
    // next start or step end
    const uint32_t c5 = bit(B, vs_cmd_c5), c6 = bit(B, vs_cmd_c6);
    const uint32_t on_req = bit(B, vs_wed_on_req), off_req = bit(B, vs_wed_off_req);
    ff_next(q, B, vs_wed_on_req, c5 ? 1 : (started | c6) ? 0 : on_req);
    ff_next(q, B, vs_wed_off_req, c6 ? 1 : (started | c5) ? 0 : off_req);
    uint32_t wede = bit(B, vs_wede);
    if (on_req & started)
        wede = 1;
    else if ((off_req & started) | eq)
        wede = 0;
    ff_next(q, B, vs_wede, wede);
    ff_next(q, B, vs_rel_capture, bit(B, vs_wede));
    ff_next(q, B, vs_rel_update, bit(B, vs_rel_capture));
    v = bit(B, vs_rel_init);
    ff_next(q, B, vs_rel_init, on_req & started ? 1 : step_done ? 0 : v);
    ff_next(q, B, vs_rel_init_d, bit(B, vs_rel_init));
    ff_next(q, B, vs_rel_fill, bit(B, vs_rel_init_d));

    // an equaliser run leaving an output wait
    uint32_t bfly_first = bit(B, vs_bfly_first), resume_q = bit(B, vs_eq_resume_q);
    if (bit(B, vs_eq_resume) && !bfly_first)
        resume_q = 1;
    else if (bit(B, vs_rd_vpmarb_d) & resume_q & bfly_first)
        resume_q = 0;
    ff_next(q, B, vs_eq_resume_q, resume_q);
}
