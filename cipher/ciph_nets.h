// The nets and latches of the cipher coprocessor's bus side, one function
// each: the clocks derived from the bus phase and the core's clock
// disables, the read path (select, offset, read selects, read data), the
// write path (select and offset pipeline, data capture, write strobes),
// the interrupt pins and the register-file access nets.  The evaluators of
// every slot call them in their own orders (cipher/ciph_bus.cpp,
// cipher/ciph_latch.cpp); they are inline, as the evaluators run at every
// clock edge; a latch keeps its word while its enable is 0.
//
// Nets of one bit hold 0 or 1, except enc_off, gclk, rst_n and rst, which
// store a complemented word of which only bit 0 counts.
#pragma once

#include "cipher/ciph_signals.h"

// Each function recomputes one net or latch word from the shared blocks: bus pins come from C, the
// `enc` registers from D, and results go mostly to B. Nothing is passed between the functions
// except these words, so a caller must run producers before consumers, and a stale input is simply
// used as it stands. The clock functions turn the bus phase into enables; the select, offset and
// data latches follow these, and the output functions put results back into C and D. The
// register-file nets form next values (the `_d` words) without loading the registers themselves.
// The runs at the end fix orders that several evaluators share.
constexpr uint32_t cn_low16 = 0xffff;

// -- clocks and reset ----------------------------------------------------------

inline void cn_aux_en(const ciph_m &m) {
    m.B[cb_aux_en] = cbit(m.B, cb_aux_clk_en);
}
// The enable passes only while the auxiliary clock pin is low, so a change during the high level
// cannot cut or start a pulse of the gated clock below.
inline void cn_aux_en_lat(const ciph_m &m) {
    if (!cbit(m.C, cc_aux_clk)) m.B[cb_aux_en_lat] = cbit(m.B, cb_aux_en);
}
inline void cn_aux_clk(const ciph_m &m) {
    m.B[cb_aux_clk] = cbit(m.B, cb_aux_en_lat) & cbit(m.C, cc_aux_clk);
}
// First of three latches that carry the gated clock into the bus phase. They open in phase 1,
// phase 0 and phase 1, so a level seen here in one phase 1 reaches cb_aux_sync in the next phase
// 1, not in the same run.
inline void cn_aux_sync1(const ciph_m &m) {
    if (cbit(m.C, cc_phase)) m.B[cb_aux_sync1] = cbit(m.B, cb_aux_clk);
}
inline void cn_aux_sync2(const ciph_m &m) {
    if (!cbit(m.C, cc_phase)) m.B[cb_aux_sync2] = cbit(m.B, cb_aux_sync1);
}
inline void cn_aux_sync(const ciph_m &m) {
    if (cbit(m.C, cc_phase)) m.B[cb_aux_sync] = cbit(m.B, cb_aux_sync2);
}
inline void cn_aux_sync_n(const ciph_m &m) {
    m.B[cb_aux_sync_n] = cbit(m.B, cb_aux_sync) ^ 1;
}
inline void cn_aux_sync_cp(const ciph_m &m) {
    m.B[cb_aux_sync_cp] = cbit(m.B, cb_aux_sync);
}
inline void cn_clk1_force(const ciph_m &m) {
    m.B[cb_clk1_force] = cbit(m.B, cb_clk_hold) & (cbit(m.B, cb_aux_sync) ^ 1);
}
// Whenever cb_clk1_force is 1 this is 1 too, so a hold keeps clk0 low while clk1 stays high.
inline void cn_clk0_stop(const ciph_m &m) {
    m.B[cb_clk0_stop] = cbit(m.B, cb_clk_hold) | cbit(m.B, cb_aux_sync);
}
// The synchronized auxiliary clock wins over the hold, and the hold over the phase. With hold 1
// and sync 0 the result is 1 in both phases; with sync 1 it is 0 and clk0 is stopped as well.
// After a run of cn_clocks, clk0 and clk1 are therefore never both 1, which the two-phase latch
// chains rely on.
inline void cn_clk1_ph(const ciph_m &m) {
    m.B[cb_clk1_ph] = cbit(m.B, cb_aux_sync)     ? 0
                      : cbit(m.B, cb_clk1_force) ? 1
                                                 : cbit(m.C, cc_phase);
}
inline void cn_clk0_ph(const ciph_m &m) {
    m.B[cb_clk0_ph] = cbit(m.B, cb_clk0_stop) ? 0 : cbit(m.C, cc_phase) ^ 1;
}
inline void cn_clk1(const ciph_m &m) {
    m.B[cb_clk1] = cbit(m.B, cb_clk1_ph) & (cbit(m.C, cc_dis1) ^ 1);
}
inline void cn_clk0(const ciph_m &m) {
    m.B[cb_clk0] = cbit(m.B, cb_clk0_ph) & (cbit(m.C, cc_dis0) ^ 1);
}
// Unlike clk1, the bus clocks see neither the hold nor the core's disables. They keep running in a
// held phase, which lets the select logic react to cc_dis0 and cc_dis1.
inline void cn_bclk1_ph(const ciph_m &m) {
    m.B[cb_bclk1_ph] = cbit(m.B, cb_aux_sync) ? 0 : cbit(m.C, cc_phase);
}
inline void cn_bclk1(const ciph_m &m) {
    m.B[cb_bclk1] = cbit(m.B, cb_bclk1_ph) & (cbit(m.B, cb_sel_force) ^ 1);
}
// Uses the copy of the sync net, so cn_aux_sync_cp must run after cn_aux_sync and before this.
inline void cn_bclk0_ph(const ciph_m &m) {
    m.B[cb_bclk0_ph] = cbit(m.B, cb_aux_sync_cp) ? 0 : cbit(m.C, cc_phase) ^ 1;
}
inline void cn_bclk0(const ciph_m &m) {
    m.B[cb_bclk0] = cbit(m.B, cb_bclk0_ph) & (cbit(m.B, cb_sel_force) ^ 1);
}
inline void cn_enc_off(const ciph_m &m) {
    m.B[cb_enc_off] = ~m.D[4];
}
// With encen bit 0 set, the gate is the inverse of the phase: phase 0 stores 0xFFFFFFFF, phase 1
// stores 0xFFFFFFFE, whose bit 0 is 0. With encen clear it stays 0. Read it through cbit, never as
// a whole word.
inline void cn_gclk(const ciph_m &m) {
    m.B[cb_gclk] = cbit(m.B, cb_enc_off) ? 0 : ~m.C[cc_phase];
}
inline void cn_rst_pin(const ciph_m &m) {
    m.B[cb_rst_pin] = cbit(m.C, cc_reset);
}
inline void cn_rst_n(const ciph_m &m) {
    m.B[cb_rst_n] = ~m.B[cb_rst_pin];
}
inline void cn_rst(const ciph_m &m) {
    m.B[cb_rst] = ~m.B[cb_rst_n];
}
inline void cn_aux_wr(const ciph_m &m) {
    m.B[cb_aux_wr] = cbit(m.B, cb_aux_clk) & (cbit(m.B, cb_aux_wr_block) ^ 1);
}

// -- read path -------------------------------------------------------------------

// Bit `bit` of an offset latch, or its complement.
inline void cn_offset_bit(const ciph_m &m, int word, int latch, int bit, uint32_t invert) {
    // `invert` must be 0 or 1, as a larger value would set bits above bit 0.
    m.B[word] = ((m.B[latch] >> bit) & 1) ^ invert;
}

inline void cn_rsel_n_s(const ciph_m &m) {
    if (cbit(m.B, cb_clk1)) m.B[cb_rsel_n_s] = cbit(m.C, cc_select_n);
}
// The active-low select sampled in clk1 turns active-high here in the following clk0, so
// cn_drive_en, which needs clk1, drives the bus one cycle after the select.
inline void cn_rsel_act(const ciph_m &m) {
    if (cbit(m.B, cb_clk0)) m.B[cb_rsel_act] = cbit(m.B, cb_rsel_n_s) ^ 1;
}
inline void cn_drive_en(const ciph_m &m) {
    m.B[cb_drive_en] = (cbit(m.C, cc_rd_inhibit) ^ 1) &
                       (cbit(m.B, cb_rsel_act) | cbit(m.B, cb_sel_force)) & cbit(m.B, cb_clk1);
}
inline void cn_rsel_n(const ciph_m &m) {
    // This load and the override below exclude each other once the clocks are current: cc_dis1 at
    // 1 holds clk1 at 0, while bclk1 still runs.
    if (cbit(m.B, cb_clk1)) m.B[cb_rsel_n] = cbit(m.C, cc_select_n);
    // A read held in phase 1 after its select was registered reads nothing.
    if (cbit(m.B, cb_rsel_q) & cbit(m.C, cc_dis1) & cbit(m.B, cb_bclk1)) m.B[cb_rsel_n] = 1;
}
inline void cn_rsel(const ciph_m &m) {
    m.B[cb_rsel] = cbit(m.B, cb_rsel_n) ^ 1;
}
inline void cn_raddr(const ciph_m &m) {
    if (cbit(m.B, cb_clk1)) m.B[cb_raddr] = m.C[cc_offset] & 7;
}
inline void cn_ra0(const ciph_m &m) {
    cn_offset_bit(m, cb_ra0, cb_raddr, 0, 0);
}
inline void cn_ra1(const ciph_m &m) {
    cn_offset_bit(m, cb_ra1, cb_raddr, 1, 0);
}
inline void cn_ra2(const ciph_m &m) {
    cn_offset_bit(m, cb_ra2, cb_raddr, 2, 0);
}
inline void cn_ra0_n(const ciph_m &m) {
    cn_offset_bit(m, cb_ra0_n, cb_raddr, 0, 1);
}
inline void cn_ra1_n(const ciph_m &m) {
    cn_offset_bit(m, cb_ra1_n, cb_raddr, 1, 1);
}
inline void cn_ra2_n(const ciph_m &m) {
    cn_offset_bit(m, cb_ra2_n, cb_raddr, 2, 1);
}
inline void cn_dis0_n(const ciph_m &m) {
    m.B[cb_dis0_n] = cbit(m.C, cc_dis0) ^ 1;
}
inline void cn_dis1_n(const ciph_m &m) {
    m.B[cb_dis1_n] = cbit(m.C, cc_dis1) ^ 1;
}

// The read select of an offset of the block (4 to 7: bit 2 set), from the
// decoded offset bits; latched while the phase-0 bus clock runs.
inline void cn_read_select(const ciph_m &m, int word, uint32_t bit1, uint32_t bit0) {
    // Without the bus clock the previous select is kept, not cleared, so the read data stays
    // available in the following phase 1.
    if (!cbit(m.B, cb_bclk0)) return;
    uint32_t ra1 = cbit(m.B, cb_ra1_n) ^ 1;
    // Offset 6 (binary 110) gives ra2_n 0, ra1_n 0 and ra0 0, which matches bit1 = 1, bit0 = 0 and
    // so selects encdtr. Offsets 0 to 3 fail on bit 2.
    uint32_t match = (cbit(m.B, cb_ra2_n) ^ 1) & (ra1 == bit1) & (cbit(m.B, cb_ra0) == bit0);
    // A held phase 0 makes cb_dis0_n 0 and thus clears the select, since bclk0 itself does not
    // stop for cc_dis0.
    m.B[word] = match & cbit(m.B, cb_dis0_n) & cbit(m.B, cb_rsel);
}

inline void cn_rd_encadr(const ciph_m &m) {
    cn_read_select(m, cb_rd_encadr, 1, 1);
}
inline void cn_rd_encdtr(const ciph_m &m) {
    cn_read_select(m, cb_rd_encdtr, 1, 0);
}
inline void cn_rd_encwsr(const ciph_m &m) {
    cn_read_select(m, cb_rd_encwsr, 0, 1);
}
inline void cn_rd_encen(const ciph_m &m) {
    cn_read_select(m, cb_rd_encen, 0, 0);
}

inline void cn_rdata(const ciph_m &m) {
    uint32_t *A = m.A, *B = m.B, *D = m.D;
    // The four selects decode different offsets under the same latch enable, so at most one bit is
    // set after they have run together; with none set the read data is 0.
    uint32_t s = cbit(B, cb_rd_encadr) | cbit(B, cb_rd_encdtr) << 1 | cbit(B, cb_rd_encwsr) << 2 |
                 cbit(B, cb_rd_encen) << 3;
    A[ca_read_selects] = (A[ca_read_selects] & ~0xfu) | s;
    switch (s) {
    case 1:
        // Built from the address and read-ahead bit rather than from D[7], so the result does not
        // depend on whether cn_encadr has run yet. Address 0x12 with read-ahead set reads as
        // 0x8012. The upper half of the A word is kept.
        A[ca_encadr_read] = (A[ca_encadr_read] & ~cn_low16) | (B[cb_reg_addr] & 0x7f) |
                            cbit(B, cb_read_ahead) << 15;
        B[cb_rdata] = A[ca_encadr_read] & cn_low16;
        break;
    case 2:
        B[cb_rdata] = D[6] & cn_low16;
        break;
    case 4:
        A[ca_encwsr_read] = (A[ca_encwsr_read] & ~cn_low16) | (D[5] & 0xf);
        B[cb_rdata] = A[ca_encwsr_read] & cn_low16;
        break;
    case 8:
        A[ca_encen_read] = (A[ca_encen_read] & ~cn_low16) | (D[4] & 1);
        B[cb_rdata] = A[ca_encen_read] & cn_low16;
        break;
    default:
        B[cb_rdata] = 0;
        break;
    }
}

// -- write path ------------------------------------------------------------------

inline void cn_wsel_s0(const ciph_m &m) {
    if (cbit(m.B, cb_clk0)) m.B[cb_wsel_s0] = cbit(m.C, cc_select_n) ^ 1;
}
// The select moves clk0, clk1, clk0 through s0, s1 and cb_wsel. As the two clocks are never high
// together, one run moves it by at most one stage.
inline void cn_wsel_s1(const ciph_m &m) {
    if (cbit(m.B, cb_clk1)) m.B[cb_wsel_s1] = cbit(m.B, cb_wsel_s0);
}
inline void cn_wsel(const ciph_m &m) {
    // A write held in phase 0 after its select was registered writes once.
    if (cbit(m.B, cb_wsel_q) & cbit(m.C, cc_dis0) & cbit(m.B, cb_bclk0)) m.B[cb_wsel] = 0;
    // Cannot undo the clearing above in the same run: that needs cc_dis0 at 1, which keeps clk0 at
    // 0.
    if (cbit(m.B, cb_clk0)) m.B[cb_wsel] = cbit(m.B, cb_wsel_s1);
}
// Tests the s1 stage, so data is taken in the clk0 phase after the one that sampled the select,
// while the offset moves from s1 to cb_waddr.
inline void cn_capture_en(const ciph_m &m) {
    m.B[cb_capture_en] = (cbit(m.B, cb_wsel_s1) | cbit(m.B, cb_sel_force)) & cbit(m.B, cb_clk0);
}
inline void cn_wdata(const ciph_m &m) {
    if (cbit(m.B, cb_capture_en)) m.B[cb_wdata] = m.C[cc_data] & cn_low16;
}
inline void cn_waddr_s0(const ciph_m &m) {
    if (cbit(m.B, cb_clk0)) m.B[cb_waddr_s0] = m.C[cc_offset] & 7;
}
inline void cn_waddr_s1(const ciph_m &m) {
    if (cbit(m.B, cb_clk1)) m.B[cb_waddr_s1] = m.B[cb_waddr_s0];
}
inline void cn_waddr(const ciph_m &m) {
    if (cbit(m.B, cb_clk0)) m.B[cb_waddr] = m.B[cb_waddr_s1];
}
inline void cn_wa0(const ciph_m &m) {
    cn_offset_bit(m, cb_wa0, cb_waddr, 0, 0);
}
inline void cn_wa1(const ciph_m &m) {
    cn_offset_bit(m, cb_wa1, cb_waddr, 1, 0);
}
inline void cn_wa2(const ciph_m &m) {
    cn_offset_bit(m, cb_wa2, cb_waddr, 2, 0);
}
inline void cn_wa0_n(const ciph_m &m) {
    cn_offset_bit(m, cb_wa0_n, cb_waddr, 0, 1);
}
inline void cn_wa1_n(const ciph_m &m) {
    cn_offset_bit(m, cb_wa1_n, cb_waddr, 1, 1);
}
inline void cn_wa2_n(const ciph_m &m) {
    cn_offset_bit(m, cb_wa2_n, cb_waddr, 2, 1);
}

// The write strobe of an offset 5 to 7, latched while the phase-1 bus
// clock runs.
inline void cn_write_strobe(const ciph_m &m, int word, uint32_t bit1, uint32_t bit0) {
    // The strobe keeps its value through phase 0 and is decided again in the next phase 1.
    if (!cbit(m.B, cb_bclk1)) return;
    uint32_t match = cbit(m.B, cb_wa2) & (cbit(m.B, cb_wa1) == bit1) & (cbit(m.B, cb_wa0) == bit0);
    // In a held phase 1 bclk1 still runs but cb_dis1_n is 0, so the strobe is written as 0 and the
    // write waits.
    m.B[word] = match & cbit(m.B, cb_wsel) & cbit(m.B, cb_dis1_n);
}

inline void cn_wr_encwsr(const ciph_m &m) {
    cn_write_strobe(m, cb_wr_encwsr, 0, 1);
}
inline void cn_wr_encdtr(const ciph_m &m) {
    cn_write_strobe(m, cb_wr_encdtr, 1, 0);
}
inline void cn_wr_encadr(const ciph_m &m) {
    cn_write_strobe(m, cb_wr_encadr, 1, 1);
}
// Not a latch, unlike the other three strobes: it falls as soon as clk1 does. The auxiliary clock
// can also raise it with no bus write at all.
inline void cn_wr_encen(const ciph_m &m) {
    uint32_t offset4 = cbit(m.B, cb_wa2) & cbit(m.B, cb_wa1_n) & cbit(m.B, cb_wa0_n);
    m.B[cb_wr_encen] = (offset4 & cbit(m.B, cb_wsel) & cbit(m.B, cb_clk1)) | cbit(m.B, cb_aux_wr);
}
inline void cn_iack(const ciph_m &m) {
    if (cbit(m.B, cb_bclk0))
        m.B[cb_iack] =
            cbit(m.C, cc_ack_strobe) & (cbit(m.C, cc_ack_select) | cbit(m.B, cb_sel_force));
}
inline void cn_iack_s(const ciph_m &m) {
    if (cbit(m.B, cb_bclk1)) m.B[cb_iack_s] = cbit(m.B, cb_iack);
}

// -- outputs -----------------------------------------------------------------------

inline void cn_drive(const ciph_m &m) {
    // When not enabled, the bus word must be left untouched, because other drivers' data and the
    // write data to capture stand in the same word.
    if (cbit(m.B, cb_drive_en)) m.C[cc_data] = m.B[cb_rdata] & cn_low16;
}
inline void cn_vector(const ciph_m &m) {
    if (cbit(m.C, cc_vec_strobe) & (cbit(m.C, cc_ack_select) | cbit(m.B, cb_sel_force)))
        m.C[cc_vector] = m.C[cc_vector_number] & 0x7f;
}
// The pin is active low and moves only while the phase-0 bus clock runs; otherwise it keeps its
// level.
inline void cn_request(const ciph_m &m) {
    if (cbit(m.B, cb_bclk0)) m.C[cc_request] = cbit(m.B, cb_irq) ^ 1;
}
// Rebuilds D[7] from the address and read-ahead bit, so a value stored straight into D[7] is lost
// at the next run; a change must go through those two nets.
inline void cn_encadr(const ciph_m &m) {
    uint32_t *A = m.A;
    A[ca_encadr_image] = (A[ca_encadr_image] & ~cn_low16) | (m.B[cb_reg_addr] & 0x7f) |
                         cbit(m.B, cb_read_ahead) << 15;
    m.D[7] = A[ca_encadr_image] & cn_low16;
}

// -- register-file access ---------------------------------------------------------

inline void cn_st_write(const ciph_m &m) {
    m.B[cb_st_write] = (m.B[cb_bus_state] & 3) == 1;
}
// State 3 counts as a read only with read-ahead set; without it no register-file access follows
// from that state.
inline void cn_st_read(const ciph_m &m) {
    uint32_t s = m.B[cb_bus_state] & 3;
    m.B[cb_st_read] = s == 2 || (s == 3 && cbit(m.B, cb_read_ahead));
}
inline void cn_st_read_cp(const ciph_m &m) {
    m.B[cb_st_read_cp] = cbit(m.B, cb_st_read);
}
inline void cn_wr_last(const ciph_m &m) {
    m.B[cb_wr_last] = cbit(m.B, cb_st_write) & ((m.B[cb_wait_count] & 0xf) == 1);
}
// A write selects the file only while its wait count is nonzero, a read for as long as its state
// lasts.
inline void cn_rf_cs(const ciph_m &m) {
    m.B[cb_rf_cs] =
        (cbit(m.B, cb_st_write) & ((m.B[cb_wait_count] & 0xf) != 0)) | cbit(m.B, cb_st_read);
}
// Open while bit 0 of gclk is 0: in phase 1 when encen is set, and at all times when it is clear.
inline void cn_rf_cs_l(const ciph_m &m) {
    if (!cbit(m.B, cb_gclk)) m.B[cb_rf_cs_l] = cbit(m.B, cb_rf_cs);
}
inline void cn_rf_cs_cp(const ciph_m &m) {
    m.B[cb_rf_cs_cp] = cbit(m.B, cb_rf_cs_l);
}
inline void cn_rf_sel_hi(const ciph_m &m) {
    m.B[cb_rf_sel_hi] = cbit(m.B, cb_rf_cs_cp);
}
// Idle also counts as read; cb_rf_sel_hi decides whether the multiplexer takes a new word.
inline void cn_rf_rd(const ciph_m &m) {
    m.B[cb_rf_rd] = cbit(m.B, cb_st_write) ^ 1;
}
// True for addresses 0 and 1, control and status. These do not step on, so repeated accesses stay
// on the same register.
inline void cn_addr_low(const ciph_m &m) {
    m.B[cb_addr_low] = (m.B[cb_reg_addr] & 0x7e) == 0;
}
inline void cn_addr_inc(const ciph_m &m) {
    m.B[cb_addr_inc] =
        (m.B[cb_wait_count] & 0xf) == 0 && (m.B[cb_bus_state] & 3) != 0 && !cbit(m.B, cb_addr_low);
}
// May reach 0x80 from 0x7F; the mask in cn_addr_d wraps it to 0.
inline void cn_addr_next(const ciph_m &m) {
    m.B[cb_addr_next] = (m.B[cb_reg_addr] & 0x7f) + cbit(m.B, cb_addr_inc);
}
// A write to encadr takes precedence over the step, so the newly written address is not
// incremented.
inline void cn_addr_d(const ciph_m &m) {
    uint32_t v = cbit(m.B, cb_wr_encadr) ? m.B[cb_wdata] : m.B[cb_addr_next];
    m.B[cb_addr_d] = (m.B[cb_addr_d] & ~0x7fu) | (v & 0x7f);
}
inline void cn_read_ahead_d(const ciph_m &m) {
    m.B[cb_read_ahead_d] =
        cbit(m.B, cb_wr_encadr) ? (m.B[cb_wdata] >> 15) & 1 : cbit(m.B, cb_read_ahead);
}
inline void cn_rf_word(const ciph_m &m) {
    m.B[cb_rf_word] = m.B[cb_mux_out] & cn_low16;
}
inline void cn_dtr_rf(const ciph_m &m) {
    m.B[cb_dtr_rf] = cbit(m.B, cb_read_valid) ? m.B[cb_rf_word] & cn_low16 : m.D[6] & cn_low16;
}
// Data written over the bus wins over a word arriving from the register file; with neither,
// cn_dtr_rf supplies the current encdtr value and the register holds.
inline void cn_dtr_d(const ciph_m &m) {
    uint32_t v = cbit(m.B, cb_wr_encdtr) ? m.B[cb_wdata] : m.B[cb_dtr_rf];
    m.B[cb_dtr_d] = (m.B[cb_dtr_d] & ~cn_low16) | (v & cn_low16);
}
inline void cn_rd_dtr(const ciph_m &m) {
    if (cbit(m.B, cb_gclk)) m.B[cb_rd_dtr] = cbit(m.B, cb_rd_encdtr);
}

// -- the register-file read multiplexer -------------------------------------------

inline void cn_mux(uint32_t *A, uint32_t *B) {
    B[cb_mux_addr] = B[cb_reg_addr] & 0x7f;
    B[cb_mux_rd] = cbit(B, cb_rf_rd);
    B[cb_mux_cs] = cbit(B, cb_rf_sel_hi);
    // Chip select and read must both be 1 to reach 0x180. Address 3 then gives 0x183, entry 3 of
    // ciph_reg_file, which is B[116].
    uint32_t addr = B[cb_mux_cs] << 8 | B[cb_mux_rd] << 7 | B[cb_mux_addr];
    A[ca_mux_address] = (A[ca_mux_address] & ~0x1ffu) | addr;
    // Only 0x180..0x19F select a word; otherwise the last one stays.
    if (addr >= 0x180 && addr < 0x180 + ciph_reg_file_words)
        B[cb_mux_out] = B[ciph_reg_file[addr - 0x180]] & cn_low16;
    else
        B[cb_mux_out] &= cn_low16;
}

// -- runs of nets that several evaluators share --------------------------------------

// The clocks with the new bus phase: phase 0 before phase 1.
inline void cn_clocks(const ciph_m &m) {
    // The order follows the dependencies: the sync chain first, then the stop and force nets that
    // use it, and the gated clocks last. Latches run before this would still see the previous
    // edge's clocks.
    cn_aux_en(m);
    cn_aux_en_lat(m);
    cn_aux_clk(m);
    cn_aux_sync1(m);
    cn_aux_sync2(m);
    cn_aux_sync(m);
    cn_clk0_stop(m);
    cn_clk0_ph(m);
    cn_clk0(m);
    cn_aux_sync_n(m);
    cn_clk1_force(m);
    cn_clk1_ph(m);
    cn_clk1(m);
}

// The read path of the read-side latch evaluators, from the select to the
// read data.
inline void cn_read_path(const ciph_m &m) {
    cn_rsel_n_s(m);
    cn_rsel_act(m);
    cn_drive_en(m);
    cn_aux_sync_cp(m);
    cn_bclk0_ph(m);
    cn_bclk0(m);
    cn_raddr(m);
    cn_ra2_n(m);
    cn_ra1_n(m);
    cn_ra0(m);
    cn_ra0_n(m);
    cn_dis0_n(m);
    cn_bclk1_ph(m);
    cn_bclk1(m);
    // Needs bclk1 from the line above for the held-read override, and must itself precede cn_rsel
    // and the read selects.
    cn_rsel_n(m);
    cn_rsel(m);
    cn_rd_encadr(m);
    cn_rd_encdtr(m);
    // May come after two of the selects because cn_read_select takes bit 1 from cb_ra1_n, not from
    // this net.
    cn_ra1(m);
    cn_rd_encwsr(m);
    cn_rd_encen(m);
    cn_rdata(m);
}

// The first pass of the bus side up to the data capture enable, as the
// slot-0 and slot-23 evaluators and the two-pass latch evaluators run it.
inline void cn_first_pass_reads(const ciph_m &m) {
    cn_rsel_n_s(m);
    cn_bclk1_ph(m);
    cn_bclk1(m);
    cn_waddr_s0(m);
    cn_waddr_s1(m);
    cn_rsel_act(m);
    cn_drive_en(m);
    cn_aux_sync_cp(m);
    cn_bclk0_ph(m);
    cn_bclk0(m);
    cn_raddr(m);
    cn_ra2_n(m);
    cn_ra1_n(m);
    cn_ra0(m);
    cn_ra0_n(m);
    cn_dis0_n(m);
    cn_rsel_n(m);
    cn_rsel(m);
    cn_rd_encadr(m);
    cn_rd_encdtr(m);
    cn_ra1(m);
    cn_rd_encwsr(m);
    cn_rd_encen(m);
    cn_rdata(m);
    cn_wsel_s0(m);
    cn_wsel_s1(m);
    // Stops at the enable: the caller runs cn_wdata itself, and a two-pass evaluator does so only
    // after cn_drive.
    cn_capture_en(m);
}
