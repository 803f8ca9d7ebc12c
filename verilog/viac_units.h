// What the evaluators of the Viterbi accelerator model share: the blocks
// of one instance, the word writes that note every change for the
// quiet-cycle record, and the steps of the units that the evaluators of
// the schedule run (verilog/viac_schedule.cpp says which run in which
// slot).
//
// Every write of an evaluator goes through set_b, set_d or set_c: a write
// that changes its word is noted in the record of the edge in progress
// (verilog/viac_quiet.cpp), so that an edge that will see the same state
// and inputs again can be replayed from its notes.
#pragma once

#include <cstdint>

#include "verilog/viac_model.h"
#include "verilog/viac_signals.h"

struct viac_m {
    uint32_t *A, *B, *C, *D;
    // The bus-record inputs were taken in this advance: the model never
    // writes the words ctl_inputs reads, so a second take is a no-op.
    mutable bool inputs_taken = false;
    // Writes are noted in the record of the edge in progress; off while
    // the edge runs without a record (its notes would only be dropped).
    // An edge's own instance record is const, so that the choice stays a
    // known constant through the calls the edge makes.
    bool notes = true;
    // The marks of the lazy evaluation while slots run: block A's word
    // (va_comb_dirty) is taken in here when the slots start and written
    // back when they end (viac_dirty_take, viac_dirty_put), so that the
    // marks can stay in a register through the evaluators: a word of
    // another type than the blocks', which their writes cannot reach.
    // Whoever calls out of the slots (the tasks) puts them back around it.
    mutable uint64_t dirty = 0;
};

inline void viac_dirty_take(const viac_m &m) {
    m.dirty = m.A[va_comb_dirty];
}
inline void viac_dirty_put(const viac_m &m) {
    m.A[va_comb_dirty] = uint32_t(m.dirty);
}

// -- Lazy evaluation of the combinational units ----------------------------
//
// A combinational unit is a function of the words it reads, and only it
// writes its outputs.  A write that changes a word marks the units that
// read it (block A, va_comb_dirty); a unit not marked since its last
// evaluation began would write what its outputs already hold, so it is
// skipped.  Writes from outside the model's writes (block D from the
// registers or a state file, the tasks' arguments, a replayed edge, a
// reset) mark the units they may concern, or all of them.
enum viac_unit : uint32_t {
    vu_trellis = 1,
    vu_fifo = 2,
    vu_seq = 4,
    vu_acs = 8,
    vu_rel = 16,
    vu_out = 32,
    vu_dsp = 64,
    vu_dmain = 128,
    vu_enables = 256, // the clock enables (viac_control.cpp)
    vu_cmd = 512,     // the command decode
    vu_wstrobe = 1024, // the register write strobes (viac_bus.cpp)
    vu_rstrobe = 2048, // the register read strobes
    // latch stages (see latch_stage below)
    vu_trellis_t1 = 1u << 12,
    vu_fifo_t1 = 1u << 13,
    vu_mem_t1 = 1u << 14,
    vu_acs_t1 = 1u << 15,
    vu_rel_t1 = 1u << 16,
    vu_out_t1 = 1u << 17,
    vu_dsp_t1 = 1u << 18,
    vu_dmain_t1 = 1u << 19,
    vu_status = 1u << 20,
    vu_out_t0 = 1u << 21,
    vu_dmain_t0 = 1u << 22,
    vu_pulses = 1u << 23,
    vu_seq_strobes = 1u << 24, // the sequencer's per-clock strobes
    vu_stopped = 1u << 25,     // the stop latch (a latch stage)
    vu_fifo_t0 = 1u << 26,     // the FIFO's t0 write (a latch stage)
    // flip-flop groups sampled only when a word they read or write moved
    // (see sample_stage below)
    vu_seq_ff = 1u << 27,   // the sequencer's flip-flops but the per-clock ones
    vu_out_ff = 1u << 28,   // the output handshake and output channel
    vu_dsp_ff = 1u << 29,   // the DSP access
    vu_dmain_ff = 1u << 30, // the DMA input channel
    vu_seq_events = 1u << 31, // the sequencer's run events (the strobes read them)
    vu_all = 0xFFFFFFFFu,
};

// The value of va_comb_key while va_comb_dirty and va_d_seen are trusted.
constexpr uint32_t viac_comb_key = 0x1a2c0b82u;

// The units that read each word of blocks B and D.
struct viac_reader_table {
    uint32_t b[viac_b_words];
    uint32_t d[viac_d_words];
};

namespace viac_readers_detail {

struct reads {
    viac_unit unit;
    int count;
    int16_t words[64];
};

// clang-format off
inline constexpr reads b_reads[] = {
    {vu_trellis, 6, {vs_bfly, vs_dsp_index_mode, vs_eq_mode, vs_k5_mode, vs_rate_half, vs_rot}},
    {vu_fifo, 16, {vs_bm_fifo_a, vs_bm_fifo_a + 1, vs_bm_fifo_a + 2, vs_bm_fifo_a + 3,
                   vs_bm_fifo_b, vs_bm_fifo_b + 1, vs_bm_fifo_b + 2, vs_bm_fifo_b + 3,
                   vs_bm_rsel_a, vs_bm_rsel_b, vs_bm_src_0, vs_bm_src_1,
                   vs_wr_vbmr, vs_dma_bm_load, vs_eq_mode, vs_nodma}},
    {vu_fifo, 4, {vs_upe_off, vs_up4_off, vs_bm_out_a, vs_bm_out_b}},
    {vu_seq, 35, {vs_bm_wptr, vs_cmd_start, vs_dec_in_full, vs_dma_on, vs_dma_out_quiet,
                  vs_dma_vidr_load, vs_eq_in_full, vs_eq_mode, vs_in_empty_d, vs_in_wait,
                  vs_in_wait_d1, vs_in_wait_d2, vs_last_done,
                  vs_nodma, vs_out_wait, vs_out_wait_d1, vs_pmar_fetch, vs_pmi_off,
                  vs_rate_half, vs_rd_vodr, vs_rd_vpmarb_d, vs_rel_update, vs_run_done,
                  vs_run_done_d, vs_start_cycle, vs_step_done, vs_step_done_d2, vs_vodr_read,
                  vs_vtcr_cap, vs_vtcr_is1, vs_vtcr_zero, vs_wadr_wr_d, vs_wede,
                  vs_word_ready, vs_wr_vidr}},
    {vu_seq_events, 7, {vs_eq_mode, vs_in_wait_d1, vs_in_wait_d2, vs_out_wait, vs_out_wait_d1,
                        vs_run_done, vs_run_done_d}},
    {vu_seq_strobes, 25, {vs_bfly, vs_bfly_half, vs_eq_resume_q, vs_in_wait_d1, vs_in_wait_d2,
                          vs_out_wait, vs_out_wait_d1, vs_pm_dsp_bank, vs_pm_zero, vs_pmar_fetch,
                          vs_pmar_next, vs_rd_vpmarb_d, vs_rel_init, vs_rel_update, vs_run_done,
                          vs_start_cycle, vs_vpmarb_wr_q, vs_wadr_wr_d, vs_wede, vs_wr_vpmara,
                          vs_in_wait_rise, vs_out_wait_rise, vs_run_end, vs_acs_commit_run,
                          vs_eq_resume}},
    {vu_acs, 24, {vs_acs_sign, vs_aux_in, vs_aux_sub, vs_bm_0, vs_bm_1, vs_eq_mode, vs_par_d1,
                  vs_pm_a, vs_pm_b, vs_pm_dsp_bank, vs_pm_dsp_write, vs_pm_high_acc,
                  vs_pm_load_mode, vs_pm_top, vs_pmar_fetch, vs_rd_vpmarb_d, vs_step_done_d2,
                  vs_wr_vpmara, vs_wsel_even, vs_vpmara_hold, vs_dec_bit, vs_sum_0_q, vs_sum_1_q,
                  vs_diff_t0}},
    {vu_rel, 4, {vs_aux_in, vs_aux_sum, vs_eq_mode, vs_diff_t0}},
    {vu_out, 3, {vs_dec_bit, vs_dma_out_idle, vs_par_d2}},
    {vu_dsp, 2, {vs_dsp_index_mode, vs_wadr_wr_d}},
    {vu_enables, 5, {vs_t0_clk, vs_t1_clk, vs_t0_hold, vs_t1_hold, vs_stopped}},
    {vu_cmd, 1, {vs_cmd}},
    {vu_wstrobe, 4, {vs_t1_hold, vs_wsel_lo, vs_wsel_hi, vs_wa}},
    {vu_rstrobe, 4, {vs_t0_hold, vs_rsel_lo, vs_rsel_hi, vs_ra}},
    // latch stages: what they read and what they write (a write by
    // another evaluator must make them run again), but the clock enables
    // and phase that open them (see latch_stage)
    {vu_trellis_t1, 7, {vs_key_addr, vs_kaddr_even, vs_kaddr_odd, vs_addr_pipe2_even, vs_addr_pipe2_odd, vs_bank_addr_even, vs_bank_addr_odd}},
    {vu_fifo_t1, 9, {vs_bm_wptr, vs_wr_vbmr, vs_dma_bm_load, vs_bm_wbank, vs_unpack_half, vs_bm_wsel_a, vs_bm_wsel_b, vs_bm_wptr_t1, vs_unpack_half_t1}},
    {vu_mem_t1, 18, {vs_pm_load_mode, vs_pm_dsp_write, vs_pm_dsp_bank, vs_idx_parity, vs_pm_write, vs_rel_write, vs_pm_read, vs_pm_zero, vs_rel_read, vs_rel_enable, vs_dsp_bank_even, vs_pm_we_even_t1, vs_pm_we_odd_t1, vs_rel_we_t1, vs_pm_read_t1, vs_pm_zero_t1, vs_rel_read_t1, vs_rel_addr_en}},
    {vu_acs_t1, 19, {vs_acs_commit, vs_aux_load, vs_acs_capture, vs_sum_0, vs_sum_1, vs_pm_norm, vs_pm_new, vs_wcap_even, vs_wcap_odd, vs_pm_wdata_even, vs_pm_wdata_odd, vs_pmar_load_even, vs_pmar_load_odd, vs_pm_a, vs_pm_b, vs_acs_commit_t1, vs_aux_load_t1, vs_sum_0_t1, vs_sum_1_t1}},
    {vu_rel_t1, 17, {vs_acs_commit, vs_rel_capture, vs_acs_capture, vs_acs_diff, vs_rel_hold, vs_rel_out_even, vs_rel_out_odd, vs_rel_fill, vs_rel_update, vs_wsel_even, vs_rel_new, vs_diff_commit_t1, vs_diff_t1, vs_rel_hold_even, vs_rel_hold_odd, vs_rel_wdata_even, vs_rel_wdata_odd}},
    {vu_out_t1, 11, {vs_run_done_d, vs_out_shift, vs_vodr_load, vs_dma_out_go, vs_dma_in_req_n, vs_addr_inc_in, vs_vdoca_copy_upd, vs_power_gate, vs_out_shift_t1, vs_next_addr, vs_vdoca_copy}},
    {vu_dsp_t1, 4, {vs_wedr_load, vs_wadr_even, vs_rel_out_even, vs_rel_out_odd}},
    {vu_dmain_t1, 2, {vs_dma_in_req_n, vs_dma_in_req_t1}},
    {vu_status, 29, {vs_wr_vtcr, vs_pcf_hold, vs_run_end, vs_in_request, vs_vodr_read, vs_wede, vs_wedv, vs_halt_ff, vs_busy, vs_start_cycle, vs_ierr_ff, vs_oerr_ff, vs_rst_n, vs_errie_off, vs_pcie_off, vs_pcf_next, vs_st_dinf, vs_st_dor, vs_st_pcf, vs_st_wede, vs_st_wedv, vs_st_stat, vs_st_ierr, vs_st_oerr, vs_errie_off_t1, vs_pcie_off_t1, vs_err_irq, vs_done_irq, vs_irq_req_n}},
    {vu_out_t0, 7, {vs_acs_commit_t1, vs_out_bit, vs_out_shift_t1, vs_dma_out_go_t1, vs_power_gate, vs_next_addr, vs_out_shift}},
    {vu_dmain_t0, 3, {vs_dma_in_req_t1, vs_power_gate, vs_next_addr}},
    {vu_stopped, 3, {vs_bus_t1, vs_halt_ff, vs_stopped}},
    {vu_pulses, 14, {vs_rst_n, vs_irq_req_n, vs_done_irq, vs_cmd_start_t1, vs_eq_mode, vs_k5_mode, vs_rate_half, vs_pmi_off, vs_nodma, vs_pcie_off, vs_errie_off, vs_upe_off, vs_up4_off, vs_vec_err}},
    {vu_dmain, 17, {vs_addr_inc_in, vs_bm_wptr, vs_dec_in_full, vs_dma_bm_load, vs_dma_burst,
                    vs_dma_in_req_d_n, vs_dma_in_req_n, vs_dma_on, vs_dma_out_idle,
                    vs_dma_stop_req, vs_dma_vidr_load, vs_eq_mode, vs_in_empty, vs_rate_half,
                    vs_unpack, vs_unpack4, vs_unpack_half}},
    {vu_fifo_t0, 18, {vs_bm_wsel_a, vs_bm_wsel_b, vs_bm_wptr_t1, vs_unpack_half_t1, vs_eq_mode,
                      vs_nodma, vs_upe_off, vs_up4_off, vs_rate_half, vs_bm_wdata,
                      vs_bm_fifo_a, vs_bm_fifo_a + 1, vs_bm_fifo_a + 2, vs_bm_fifo_a + 3,
                      vs_bm_fifo_b, vs_bm_fifo_b + 1, vs_bm_fifo_b + 2, vs_bm_fifo_b + 3}},
    // flip-flop groups: what they read and the flip-flops they set
    {vu_seq_ff, 39, {vs_eq_mode, vs_cmd_start, vs_step_done, vs_in_empty, vs_in_wait,
                     vs_in_wait_d1, vs_in_wait_d2, vs_in_empty_d, vs_take_first, vs_take_next,
                     vs_eq_in_full, vs_eq_in_write, vs_dec_in_full, vs_bm_set_last, vs_bm_push,
                     vs_vtcr_is1, vs_start_ok, vs_last_done, vs_run_done, vs_run_done_d,
                     vs_start_cycle, vs_zero_start, vs_pm_zero, vs_pmi_off, vs_pm_load_mode,
                     vs_cmd_c5, vs_cmd_c6, vs_wed_on_req, vs_wed_off_req, vs_wede,
                     vs_rel_capture, vs_rel_update, vs_rel_init, vs_rel_init_d, vs_rel_fill,
                     vs_eq_resume, vs_bfly_first, vs_rd_vpmarb_d, vs_eq_resume_q}},
    {vu_out_ff, 12, {vs_word_ready, vs_out_release, vs_out_wait, vs_vodr_read, vs_dma_out_idle,
                     vs_dma_out_quiet, vs_nodma, vs_dma_in_req_n, vs_fetch_start, vs_cmd_start,
                     vs_vodr_load, vs_vdoca_copy_upd}},
    {vu_dsp_ff, 16, {vs_vpmarb_wr_q, vs_wr_vpmara, vs_pm_dsp_write_d, vs_step_last,
                     vs_pm_dsp_write, vs_pm_dsp_bank, vs_rd_vpmara, vs_pmar_next, vs_pmar_fetch,
                     vs_rd_vpmarb, vs_rd_vpmarb_d, vs_wr_vwadrr, vs_wadr_wr_d, vs_dsp_index_mode,
                     vs_wedr_load, vs_wedv}},
    {vu_dmain_ff, 19, {vs_eq_mode, vs_dma_stop_now, vs_cmd_c7, vs_cmd_c8, vs_dma_in_req_n,
                       vs_dma_in_req_d_n, vs_dma_on, vs_nodma, vs_last_done, vs_dma_stop_req,
                       vs_fetch_start, vs_fetch_more, vs_dma_burst, vs_unpack, vs_rate_half,
                       vs_unpack_first, vs_unpack_more, vs_dma_bm_load, vs_dma_vidr_load}},
};
inline constexpr reads d_reads[] = {
    {vu_trellis, 2, {2, 8}},
    {vu_acs, 1, {9}},
    {vu_rel, 1, {0}},
    {vu_out, 2, {11, 13}},
    {vu_dmain, 1, {11}},
    {vu_acs_t1, 1, {9}},
    {vu_out_t1, 2, {3, 13}},
    {vu_dsp_t1, 1, {7}},
    {vu_status, 1, {4}},
    {vu_out_t0, 1, {13}},
    {vu_dmain_t0, 1, {11}},
    {vu_pulses, 5, {5, 10, 11, 12, 13}},
    {vu_fifo_t0, 1, {1}},
};
// clang-format on

constexpr viac_reader_table make() {
    viac_reader_table t{};
    for (const reads &r : b_reads)
        for (int i = 0; i < r.count; i++)
            t.b[r.words[i]] |= r.unit;
    for (const reads &r : d_reads)
        for (int i = 0; i < r.count; i++)
            t.d[r.words[i]] |= r.unit;
    return t;
}

} // namespace viac_readers_detail

inline constexpr viac_reader_table viac_readers = viac_readers_detail::make();

// Marks units for evaluation.
inline void viac_comb_mark(uint32_t *A, uint32_t units) {
    A[va_comb_dirty] |= units;
}

// Where a noted write went: block in bits 16-17, word in bits 0-15.
enum viac_where : uint32_t {
    viac_in_b = 1u << 16,
    viac_in_d = 2u << 16,
    viac_in_c = 3u << 16,
};

// Layout of one edge record in block A, from its first word.
constexpr int vr_inputs = 0;   // the bus words of viac_bus_inputs at the edge's start
constexpr int vr_shared = 11;  // block D at the edge's start
constexpr int vr_count = 25;   // writes noted
constexpr int vr_log = 26;     // (where, old, new) per write
constexpr int vr_log_max = 31;
static_assert(vr_log + 3 * vr_log_max == va_edge_record_words);

// The bus-record words the model reads (and those it drives, whose
// earlier value decides whether a write changes them).
inline constexpr int viac_bus_inputs[11] = {5, 6, 7, 8, 20, 22, 26, 33, 34, 37, 39};

inline void viac_note(uint32_t *A, uint32_t where, uint32_t old, uint32_t value) {
    uint32_t rec = A[va_quiet_cur];
    uint32_t n = A[rec + vr_count];
    if (n < vr_log_max) {
        uint32_t *e = A + rec + vr_log + 3 * n;
        e[0] = where;
        e[1] = old;
        e[2] = value;
        A[rec + vr_count] = n + 1;
    } else {
        A[va_quiet_mark] = 1;
    }
}

inline void set_b(const viac_m &m, int s, uint32_t v) {
    uint32_t &w = m.B[s];
    if (!m.notes && !viac_readers.b[s]) {
        // read by no unit and noted nowhere: nothing to compare for
        w = v;
        return;
    }
    if (w != v) {
        if (m.notes) viac_note(m.A, viac_in_b | uint32_t(s), w, v);
        w = v;
        if (uint32_t r = viac_readers.b[s]) m.dirty |= r;
    }
}
inline void set_d(const viac_m &m, int i, uint32_t v) {
    uint32_t &w = m.D[i];
    if (w != v) {
        if (m.notes) viac_note(m.A, viac_in_d | uint32_t(i), w, v);
        w = v;
        m.A[va_d_moved] = 1;
        if (uint32_t r = viac_readers.d[i]) m.dirty |= r;
    }
}
inline void set_c(const viac_m &m, int i, uint32_t v) {
    uint32_t &w = m.C[i];
    if (w != v) {
        if (m.notes) viac_note(m.A, viac_in_c | uint32_t(i), w, v);
        w = v;
    }
}

// Bus-record words (the device's bus_pins).
enum viac_bus_word : int {
    vc_data = 5,
    vc_t0_hold = 6,
    vc_t1_hold = 7,
    vc_rd_inhibit = 8,
    vc_vec_cycle = 20,
    vc_vec_out = 22,
    vc_clk_phase = 26,
    vc_pa = 33,
    vc_psel_n = 34,
    vc_irq_n = 37,
    vc_irq_ack = 39,
};

// -- Clocks, power-on reset, commands, stop/run (viac_control.cpp) --------

// The hold and phase inputs and the clock enables made from them.
void ctl_inputs(const viac_m &m);
// rst_n from the power-on pulse and the command; while it is low the
// flip-flops take their reset values (`with_halt`: halt_ff is set too)
// and the registers and latches their reset forms.
// Out of line, it takes the instance's words and marks rather than the
// record, so that the edge's own record never leaves it; it returns the
// marks.
[[gnu::noinline, gnu::cold]] uint64_t ctl_reset_held(uint32_t *A, uint32_t *B, uint32_t *C,
                                                     uint32_t *D, bool notes, uint64_t dirty,
                                                     bool with_halt);
inline void ctl_reset(const viac_m &m, bool with_halt) {
    if (m.B[vs_por] | m.B[vs_cmd_reset])
        m.dirty = ctl_reset_held(m.A, m.B, m.C, m.D, m.notes, m.dirty, with_halt);
    else
        set_b(m, vs_rst_n, 1);
}
void ctl_t0_rise(const viac_m &m);
void ctl_t0_fall(const viac_m &m);
void ctl_t1_rise(const viac_m &m);
void ctl_t1_fall(const viac_m &m);
// The command decode: one line per code from `cmd` (lazy, see below).
void ctl_decode_comb(const viac_m &m);
// bus_t0, bus_t1, t0_en, t1_en from the clocks, holds and `stopped`.
void ctl_enables_comb(const viac_m &m);
// stopped follows halt_ff while bus_t1 is 1 (the latch as a stage), then
// the enables.
void ctl_stopped_stage(const viac_m &m);
void ctl_stopped(const viac_m &m);

// The flip-flops of every unit take their next values together at the t0
// edge: each unit samples from the values before the edge, then all commit.
struct viac_t0_next {
    bool bus_edge, en_edge, in_reset;
    uint32_t cmd, halt_ff;
    uint32_t rsel_lo_q, rsel_hi_q;
    uint32_t pcf_hold, ierr_ff, oerr_ff, vdica_copy_upd;
};
void ctl_t0_sample(const viac_m &m, viac_t0_next &n);
void ctl_t0_commit(const viac_m &m, const viac_t0_next &n);

// -- Bus interface, registers, status, interrupt (viac_bus.cpp) -----------

void bus_decode(const viac_m &m);
void bus_t0_eval(const viac_m &m); // slots 1 and 48
void bus_addr_latch(const viac_m &m); // slot 48: the write address
void bus_read_latch(const viac_m &m); // slot 48: the data to drive
void bus_t0_pulses(const viac_m &m);  // t0 evaluations: modes, interrupt, reloads
void bus_t0_pulses_stage(const viac_m &m); // ... but the interrupt line
void bus_t1_eval(const viac_m &m);    // slots 51 and 98
void bus_t1_latch(const viac_m &m);   // slot 98: write address on, read address in
void bus_status_stage(const viac_m &m);     // slots 1, 48, 51 and 98
// The register strobes from the pipelines' last stages (lazy, see below).
void bus_write_strobes_comb(const viac_m &m);
void bus_read_strobes_comb(const viac_m &m);
void bus_vector(const viac_m &m);     // the last slot of every edge
void bus_vpmarb_copy(const viac_m &m);
void bus_t1_edge(const viac_m &m);    // rising edge of bus_t1
void bus_t0_sample(const viac_m &m, viac_t0_next &n);
void bus_t0_commit(const viac_m &m, const viac_t0_next &n);
// The register words and latches that a reset sets.
void bus_reset(const viac_m &m);

// -- Sequencer, trellis addressing, branch-metric FIFO ---------------------
// (viac_sequencer.cpp, viac_trellis.cpp, viac_bm_fifo.cpp)

// The next values of the units' flip-flops, gathered at the t0 edge before
// any of them is committed.  Every unit queues each of its flip-flops once.
struct viac_ff_queue {
    static constexpr int max = 96;
    int n = 0;
    uint32_t readers = 0; // the units that read the queued words
    int16_t word[max];
    uint32_t value[max];
};
inline void ff_next(viac_ff_queue &q, int s, uint32_t v) {
    if (q.n < viac_ff_queue::max) {
        q.word[q.n] = int16_t(s);
        q.value[q.n++] = v;
    }
}
// Queues a flip-flop's next value when it differs from the value the
// flip-flop holds (`B` the block before the edge): a flip-flop that keeps
// its value has nothing to commit.  The units that read a queued word are
// gathered here, where the word is a constant, and the commit marks them
// all at once (a word that ends up unchanged only costs an evaluation).
inline void ff_next(viac_ff_queue &q, const uint32_t *B, int s, uint32_t v) {
    if (B[s] != v) {
        ff_next(q, s, v);
        q.readers |= viac_readers.b[s];
    }
}
// Nothing writes a queued word between its sample and the commit, so each
// entry still differs from the word it goes to.
inline void ff_commit(const viac_m &m, const viac_ff_queue &q) {
    uint32_t *B = m.B;
    if (m.notes) {
        for (int i = 0; i < q.n; i++) {
            const int s = q.word[i];
            viac_note(m.A, viac_in_b | uint32_t(s), B[s], q.value[i]);
            B[s] = q.value[i];
        }
    } else {
        for (int i = 0; i < q.n; i++)
            B[q.word[i]] = q.value[i];
    }
    m.dirty |= q.readers;
}

// The combinational signals of the three units, from the words they read:
// the trellis first (its keys and code bits feed the others), then the
// FIFO, then the sequencer.
void trellis_comb(const viac_m &m);
void fifo_comb(const viac_m &m);
void seq_comb(const viac_m &m);
void seq_events_comb(const viac_m &m);
void seq_strobes_comb(const viac_m &m);
void acs_comb(const viac_m &m);
void rel_comb(const viac_m &m);
// |diff_t0|: the committed comparison difference's magnitude, 22 bits.
inline uint32_t rel_magnitude(const uint32_t *B) {
    uint32_t d = B[vs_diff_t0] & 0x3fffff;
    return d >> 21 ? (0u - d) & 0x3fffff : d;
}
void out_comb(const viac_m &m);
void dsp_comb(const viac_m &m);
void dmain_comb(const viac_m &m);
// Evaluates a unit when it is marked, or always while the quiet-cycle
// switch is off (full evaluation); its mark is dropped first, so that a write to a word it reads itself marks
// it again.
inline void comb_unit(const viac_m &m, viac_unit u, void (*eval)(const viac_m &)) {
    uint64_t &dirty = m.dirty;
    if (!(dirty & u) && viac_quiet_enabled) return;
    dirty &= ~uint64_t(u);
    eval(m);
}
// A unit that reads some of its own outputs but settles in one run (run
// again at once, it writes nothing): the marks of its own writes are
// dropped after it, as nothing else moved.  The FIFO's read side holds its
// output while no entry is selected, so it reads what it drives.
inline void comb_unit_settling(const viac_m &m, viac_unit u, void (*eval)(const viac_m &)) {
    uint64_t &dirty = m.dirty;
    if (!(dirty & u) && viac_quiet_enabled) return;
    eval(m);
    dirty &= ~uint64_t(u);
}
inline void ctl_decode(const viac_m &m) {
    comb_unit(m, vu_cmd, ctl_decode_comb);
}
inline void ctl_enables(const viac_m &m) {
    comb_unit(m, vu_enables, ctl_enables_comb);
}
inline void bus_write_strobes(const viac_m &m) {
    comb_unit(m, vu_wstrobe, bus_write_strobes_comb);
}
inline void bus_read_strobes(const viac_m &m) {
    comb_unit(m, vu_rstrobe, bus_read_strobes_comb);
}
constexpr uint32_t vu_datapath = vu_trellis | vu_fifo | vu_seq | vu_seq_events | vu_seq_strobes | vu_acs | vu_rel |
                                  vu_out | vu_dsp | vu_dmain;
// The datapath's units in their order; right after the t0 commit
// (`acs_rel` false) but for the add-compare-select and the reliability
// datapath: nothing reads their outputs before slot 48, where the metrics
// they take are latched again and the datapath is evaluated anew, so they
// wait for that (still marked, and in full evaluation too) and run once a
// clock rather than twice.
template <bool acs_rel> inline void datapath_units(const viac_m &m) {
    if (!(m.dirty & vu_datapath) && viac_quiet_enabled) return;
    comb_unit(m, vu_trellis, trellis_comb);
    comb_unit_settling(m, vu_fifo, fifo_comb);
    comb_unit(m, vu_seq, seq_comb);
    comb_unit(m, vu_seq_events, seq_events_comb);
    comb_unit(m, vu_seq_strobes, seq_strobes_comb);
    if constexpr (acs_rel) {
        comb_unit(m, vu_acs, acs_comb);
        comb_unit(m, vu_rel, rel_comb);
    }
    comb_unit(m, vu_out, out_comb);
    comb_unit(m, vu_dsp, dsp_comb);
    comb_unit(m, vu_dmain, dmain_comb);
}
inline void datapath_comb(const viac_m &m) {
    datapath_units<true>(m);
}
inline void datapath_comb_after_commit(const viac_m &m) {
    datapath_units<false>(m);
}

// Flip-flops, sampled from the combinational signals just evaluated; a
// stopped accelerator or one in reset queues nothing.  The sequencer's
// per-clock flip-flops (butterfly half, step end, output handshake) are
// sampled at every edge, the rest by seq_t0_sample_slow.
void seq_t0_sample(const viac_m &m, const viac_t0_next &n, viac_ff_queue &q);
void seq_t0_sample_slow(const viac_m &m, const viac_t0_next &n, viac_ff_queue &q);
// The last samples, whose flip-flops no other sample reads: each forms
// its next values from the words before the edge and sets them at once
// rather than queueing them (viac_schedule.cpp runs them after the rest).
void fifo_t0_sample(const viac_m &m, const viac_t0_next &n);
void acs_t0_sample(const viac_m &m, const viac_t0_next &n);
void trellis_t0_sample(const viac_m &m, const viac_t0_next &n);
void out_t0_sample(const viac_m &m, const viac_t0_next &n, viac_ff_queue &q);
void dsp_t0_sample(const viac_m &m, const viac_t0_next &n, viac_ff_queue &q);
void dmain_t0_sample(const viac_m &m, const viac_t0_next &n, viac_ff_queue &q);

// A group of flip-flops whose next values depend only on the words of its
// row of the reader table, a row that holds the flip-flops it sets too.
// Sampled with its words unchanged since its last sample, it would queue
// what that sample queued, which the commit has written since (else a
// write there marked it): nothing.  So it is skipped until a word of its
// row moves; its mark is dropped before it samples, so that its own
// commit marks it again.  An edge that samples nothing (stopped, in
// reset) leaves it marked.
inline void sample_stage(const viac_m &m, viac_unit u, const viac_t0_next &n, viac_ff_queue &q,
                         void (*sample)(const viac_m &, const viac_t0_next &, viac_ff_queue &)) {
    uint64_t &dirty = m.dirty;
    if (!(dirty & u) && viac_quiet_enabled) return;
    if (n.en_edge && !n.in_reset) dirty &= ~uint64_t(u);
    sample(m, n, q);
}

// Plain t1 latches (slots 51 and 98): the bank addresses; the FIFO's write
// selects, pointer and half.
void trellis_t1_latch_stage(const viac_m &m);
void fifo_t1_latch_stage(const viac_m &m);
// Slot 48, t0 half: the FIFO's write data and the entry writes.
void fifo_t0_write(const viac_m &m);

// -- Memories, add-compare-select, reliability, decision output -----------
// (viac_memories.cpp, viac_acs.cpp, viac_reliability.cpp, viac_output.cpp)

// Slot 48: the reliability banks and the odd path metric bank's write
// (48b), then the odd bank's read and the even bank (48c).
void mem_access_rel_odd(const viac_m &m);
void mem_access_pm(const viac_m &m);
// The path metric outputs: 0 in the t0 half while zeroing.
void mem_outputs(const viac_m &m);
// The t0 latches at slot 48, after the memories.
void acs_t0_latch(const viac_m &m);
void rel_t0_latch(const viac_m &m);
// t0 half (slots 1 and 48, after the register reloads): the output shift
// register and the output channel's address increment.
void out_t0_latch_stage(const viac_m &m);
// Plain and qualified t1 latches (slots 51 and 98).
void mem_t1_latch_stage(const viac_m &m);
void acs_t1_latch(const viac_m &m);
void acs_t1_stage(const viac_m &m);
void rel_t1_latch(const viac_m &m);
void rel_t1_stage(const viac_m &m);
void out_t1_latch_stage(const viac_m &m);
void dsp_t1_latch_stage(const viac_m &m);
void dmain_t1_latch_stage(const viac_m &m);
// t0 half: the input channel's address increment.
void dmain_t0_latch_stage(const viac_m &m);
// Rising edge of bus_t1 (slot 50): the output transfer's address.
void out_t1_edge(const viac_m &m);

// A latch stage: latches and registers that take their inputs while
// their gates (the clock enable, and the phase for some) are open.  Its
// effect depends on no word outside its row of the reader table (the
// words it writes included) but the gates, which only decide whether its
// assignments happen, not what they assign; and a second run right after
// the first writes nothing.  So once it has run with every gate open, it
// is skipped until a word of its row changes, and the marks its own
// writes set are dropped; a run with a gate closed leaves it marked.
inline void latch_stage(const viac_m &m, viac_unit u, void (*eval)(const viac_m &), bool open) {
    uint64_t &dirty = m.dirty;
    if (!(dirty & u) && viac_quiet_enabled) return;
    eval(m);
    if (open) dirty &= ~uint64_t(u);
}
// The gates: the t1 enable; with the t1 phase; the t0 enable in the t0
// phase.
inline bool t1_open(const uint32_t *B) {
    return B[vs_t1_en] != 0;
}
inline bool t1_phase_open(const uint32_t *B) {
    return B[vs_t1_en] && B[vs_clk_phase];
}
inline bool t0_phase_open(const uint32_t *B) {
    return B[vs_t0_en] && !B[vs_clk_phase];
}
inline void trellis_t1_latch(const viac_m &m) {
    latch_stage(m, vu_trellis_t1, trellis_t1_latch_stage, t1_open(m.B));
}
inline void fifo_t1_latch(const viac_m &m) {
    latch_stage(m, vu_fifo_t1, fifo_t1_latch_stage, t1_open(m.B));
}
inline void mem_t1_latch(const viac_m &m) {
    latch_stage(m, vu_mem_t1, mem_t1_latch_stage, t1_open(m.B));
}
inline void out_t1_latch(const viac_m &m) {
    latch_stage(m, vu_out_t1, out_t1_latch_stage, t1_phase_open(m.B));
}
inline void dsp_t1_latch(const viac_m &m) {
    latch_stage(m, vu_dsp_t1, dsp_t1_latch_stage, t1_phase_open(m.B));
}
inline void dmain_t1_latch(const viac_m &m) {
    latch_stage(m, vu_dmain_t1, dmain_t1_latch_stage, t1_open(m.B));
}
inline void out_t0_latch(const viac_m &m) {
    latch_stage(m, vu_out_t0, out_t0_latch_stage, t0_phase_open(m.B));
}
inline void dmain_t0_latch(const viac_m &m) {
    latch_stage(m, vu_dmain_t0, dmain_t0_latch_stage, t0_phase_open(m.B));
}
inline void fifo_t0_write_stage(const viac_m &m) {
    latch_stage(m, vu_fifo_t0, fifo_t0_write, t0_phase_open(m.B));
}
inline void bus_status(const viac_m &m) {
    latch_stage(m, vu_status, bus_status_stage, t1_open(m.B));
}
