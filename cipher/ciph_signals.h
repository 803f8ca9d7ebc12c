// The named words of the cipher model's blocks B and A, and the small
// helpers its evaluators share.  Word numbers are fixed: the blocks are
// saved word by word in state files (cipher/ciph_instance.h).
//
// A one-bit signal is bit 0 of its word.  The four nets stored as a whole
// complemented word (enc_off, gclk, rst_n, rst) define only bit 0, and
// every reader masks it.
#pragma once

#include <cstdint>

#include "cipher/ciph_instance.h"

// -- Block B ------------------------------------------------------------------

enum ciph_b_word : int {
    cb_phase = 2,     // ciph_phase: the bus phase of the next half cycle
    cb_monitor = 3,   // 3..15: monitor copies, read by nothing
    cb_enc_off = 20,  // bit 0: not encen
    cb_gclk = 21,     // bit 0: the operation logic's gated clock
    cb_rdata = 23,    // bits 0-15: read data of the selected register
    cb_wdata = 24,    // bits 0-15: data bus captured by a write
    cb_irq = 25,      // ciph_irq
    cb_clk_hold = 31, // constant 0 (written by nothing)
    cb_rd_encen = 32,
    cb_rd_encadr = 37,
    cb_rd_encdtr = 38,
    cb_rd_encwsr = 39,
    cb_wr_encadr = 53,
    cb_wr_encdtr = 54,
    cb_wr_encwsr = 55,
    cb_wr_encen = 56,
    cb_aux_en = 64,
    cb_aux_wr_block = 67, // constant 0 (written by nothing)
    cb_iack_s = 68,
    cb_aux_sync_cp = 71,
    cb_aux_clk_en = 75, // constant net, 0
    cb_rf_sel_hi = 78,
    cb_addr_inc = 79,
    cb_addr_low = 80,
    cb_rf_cs = 81,
    cb_rf_cs_l = 82,
    cb_rf_cs_cp = 83,
    cb_rf_word = 84,
    cb_st_read_cp = 87,
    cb_wr_last = 88,
    cb_rst_pin = 89,
    cb_rf_rd = 90,
    cb_read_valid = 91,
    cb_bus_state = 92,  // bits 0-1
    cb_wait_count = 93, // bits 0-3
    cb_reg_addr = 94,   // bits 0-6
    cb_read_ahead = 95,
    cb_read_ahead_d = 96,
    cb_addr_d = 97,    // bits 0-6
    cb_addr_next = 98, // reg_addr or reg_addr + 1 (up to 128)
    cb_dtr_d = 99,     // bits 0-15
    cb_dtr_rf = 100,
    cb_rd_dtr = 102,
    cb_st_read = 103,
    cb_st_write = 105,
    cb_rst_n = 106, // bit 0
    cb_rst = 113,   // bit 0: the design's reset
    cb_mux_cs = 148,
    cb_mux_rd = 149,
    cb_mux_addr = 150,
    cb_mux_out = 151,
    cb_bclk0 = 152,
    cb_bclk1 = 153,
    cb_sel_force = 154, // constant net, 0
    cb_drive_en = 155,
    cb_rsel_act = 157,
    cb_ra0 = 158,
    cb_ra0_n = 159,
    cb_ra1 = 160,
    cb_ra1_n = 161,
    cb_ra2 = 162,
    cb_ra2_n = 163,
    cb_rsel = 164,
    cb_wa0 = 165,
    cb_wa0_n = 166,
    cb_wa1 = 167,
    cb_wa1_n = 168,
    cb_wa2 = 169,
    cb_wa2_n = 170,
    cb_wsel = 171,
    cb_dis0_n = 172,
    cb_dis1_n = 173,
    cb_capture_en = 174,
    cb_wsel_s1 = 175,
    cb_clk0 = 176, // access clock of phase 0
    cb_clk1 = 177, // access clock of phase 1
    cb_aux_wr = 179,
    cb_aux_clk = 180,
    cb_clk0_stop = 181,
    cb_clk1_force = 182,
    cb_aux_sync_n = 184,
    cb_bclk0_ph = 186,
    cb_wsel_s0 = 187,
    cb_wsel_q = 188,
    cb_bclk1_ph = 189,
    cb_clk0_ph = 190,
    cb_clk1_ph = 191,
    cb_raddr = 192, // bits 0-2
    cb_waddr_s0 = 193,
    cb_waddr_s1 = 194,
    cb_waddr = 195,
    cb_rsel_n_s = 196,
    cb_rsel_n = 197,
    cb_rsel_q = 198,
    cb_iack = 199,
    cb_aux_en_lat = 200,
    cb_aux_sync1 = 201,
    cb_aux_sync2 = 202,
    cb_aux_sync = 203,
};
static_assert(cb_aux_sync < ciph_b_words);

// -- Block A --------------------------------------------------------------------

enum ciph_a_word : int {
    ca_phase_value = 0, // pair 0: the next ciph_phase
    ca_phase_flag = 1,
    ca_encadr_image = 2,  // bits 0-15: encadr as D[7] shows it
    ca_read_selects = 73, // bits 0-3: rd_encadr, rd_encdtr, rd_encwsr, rd_encen
    ca_encadr_read = 74,  // bits 0-15: the image a read of encadr drives
    ca_encwsr_read = 75,
    ca_encen_read = 76,
    ca_mux_address = 333, // bits 0-8: the multiplexer's address
    ca_monitor_due = 338, // bit 0: a monitor copy is due at the next slot
};
static_assert(ca_monitor_due < ciph_a_words);

// -- Bus record words the model reads or drives -----------------------------------

enum ciph_c_word : int {
    cc_data = 5,
    cc_dis0 = 6,
    cc_dis1 = 7,
    cc_rd_inhibit = 8,
    cc_vec_strobe = 20,
    cc_ack_strobe = 21,
    cc_vector = 22,
    cc_aux_clk = 25,
    cc_phase = 26,
    cc_c27 = 27,
    cc_reset = 30,
    cc_offset = 33,
    cc_request = 37,
    cc_vector_number = 38,
    cc_ack_select = 39,
    cc_select_n = 40,
};
static_assert(cc_select_n < ciph_c_words);

// -- Shared by the evaluators of every slot ----------------------------------------

// The thirteen monitor words from their sources.
inline void ciph_monitor_copy(uint32_t *B, const uint32_t *C, const uint32_t *D) {
    B[3] = D[3] & 0xffff;
    B[4] = D[2] & 0xffff;
    B[5] = D[1] & 0xffff;
    B[6] = D[0] & 0xffff;
    B[7] = D[4] & 1;
    B[8] = D[7] & 0xffff;
    B[9] = D[6] & 0xffff;
    B[10] = D[5] & 0xf;
    B[11] = D[8] & 1;
    B[12] = C[cc_data] & 0xffff;
    B[13] = C[cc_c27] & 1;
    B[14] = C[cc_request] & 1;
    B[15] = C[cc_vector] & 0x7f;
}

// The instance's blocks, as the evaluators pass them on.
struct ciph_m {
    uint32_t *A, *B, *C, *D;
};

// Bit 0 of a word.
inline uint32_t cbit(const uint32_t *block, int word) {
    return block[word] & 1;
}
