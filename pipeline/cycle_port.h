// The external bus port's signals and word latches: a member each of the
// cycle context's signal block (bytes, 0 or 1 unless a field says
// otherwise) and word-latch block (24-bit values in 32-bit words), so
// snapshots and state files carry them with the rest of the context.
//
// Naming: a suffix _s0/_s1 is the field of request slot 0/1; _h and _h2
// are second-half copies of a first-half signal, _d, _d2 and _q delayed
// copies; _in an input that a stage evaluation sets for the port.
#pragma once

#include <cstdint>

struct cycle_port_signals {
    // the attribute routine's answer for the current access
    uint8_t attr_hits; // matched areas, bit k for area k
    uint8_t kind_static, kind_fast;
    uint8_t attr_pkind_a, attr_pkind_b, attr_pkind_c;
    // polarity samples of the four attribute outputs
    uint8_t attr_pol[4];
    // multi-bit values
    uint8_t ws_sel;     // wait-state count of the matched area (5 bits)
    uint8_t attr_sel;   // area of the access that started (one-hot)
    uint8_t aux_ctl;    // auxiliary control, 2 bits
    uint8_t aux_ctl_in; // aux_space_h sampled (0 X, 1 Y, 2 P)
    uint8_t aux_space_h;
    uint8_t aux_state;  // mode_pair sampled
    uint8_t mode_pair;  // omr bits 8-9, or sr bits 22-23 when both clear
    uint8_t page_wait_mask;
    // one-bit signals of the port netlist
    uint8_t page_mode; // page_mode_any as the second half took it
    uint8_t a_from_res_in, a_from_res_req, a_half_req, acc_busy, acc_busy_h, acc_done;
    uint8_t acc_done2, acc_done_h, acc_done_h2, acc_end, acc_end_h, acc_end_ok, acc_end_x;
    uint8_t acc_end_x_h, acc_end_y, acc_end_y_h, acc_fast, acc_fast_alt, acc_fast_h;
    uint8_t acc_fast_in, acc_fast_pend, acc_first, acc_first_h, acc_go, acc_go_h, acc_go_h2;
    uint8_t acc_hold, acc_kind_any, acc_p_d2, acc_p_h, acc_page, acc_pend, acc_pend2;
    uint8_t acc_pend_h, acc_read, acc_read_h, acc_read_h2, acc_req, acc_seen, acc_seen_d;
    uint8_t acc_static_h, acc_write, acc_write_h, acc_write_h2, acc_write_sel, acc_x_d2;
    uint8_t acc_x_h, acc_y_d2, acc_y_h, ack_pend, ack_pend_d, adv_en, agu_ok, agu_ok_h;
    uint8_t alt_dir_a, alt_dir_b, alt_in_x, alt_in_y, alt_pend2_in, alt_pend2_q, alt_pend_q;
    uint8_t any_busy, aux_block, aux_in_c_q, aux_lose_in, aux_mode, aux_own, aux_own_in;
    uint8_t aux_read, aux_req, aux_won, b_from_a_req, band_done, band_high, band_mid;
    uint8_t bcr_busy_mirror, bop_c, bop_c1, bop_c1_q2, bop_c2, bop_c2_q2, bop_c_q;
    uint8_t bop_chg_a, bop_chg_b, bop_num_hold, bop_num_hold_src, bop_ok, bop_set_a;
    uint8_t bop_set_b, bop_src_a, bop_src_a_q, bop_src_b_q, bop_src_c, bop_src_c_in;
    uint8_t bop_src_c_q, bop_src_d, burst_allow, burst_fast, burst_keep_d, burst_mode;
    uint8_t burst_next, burst_ok, burst_ok_s0, burst_ok_s1, burst_run, burst_run_d;
    uint8_t burst_stall_next, burst_start, burst_wait, burst_wait_b, bus2_free, bus2_free_h;
    uint8_t bus_busy, bus_busy_next, bus_busy_src, bus_lost, bus_mine, bus_release;
    uint8_t cont_ok_next, dalu_in_term, dalu_stall_h, data_release, edge_alt, edge_gate;
    uint8_t edge_gate_in, edge_pulse, edge_pulse_d, edge_pulse_d2, edge_pulse_d3, fetch_aux;
    uint8_t fetch_aux_q, fetch_en, fetch_en_h, fetch_keep, fetch_kill_b, fetch_kill_q2;
    uint8_t fetch_last, fetch_last_q, fetch_ok_h, fetch_pend, fetch_stall, fetch_tag;
    uint8_t fetch_tag_q, fetch_valid_q, fetch_wait, halt_req_1, halt_req_2, halt_req_3;
    uint8_t halt_req_4, hi_block, hit_aux, hit_p, hit_x, hit_y, hold_first_d, hold_gate;
    uint8_t hold_gate_a, hold_gate_b, hold_gate_c, hold_gate_d, imm_load_in, imm_wide_in;
    uint8_t inpage_state, insn_load_in, kind_page, mcdis0_copy, mcdis0_fresh, mcdis0_fresh2;
    uint8_t mcdis0_or, mcdis0_or_in, mcdis1_carry_b, mcdis1_prev, new_req, no_burst_req;
    uint8_t omr10, omr10_s0, omr10_s1, omr_b12, omr_b15, omr_b4, p_addr_ok, p_burst, p_go;
    uint8_t p_keep, p_keep_a, p_keep_b, p_keep_s0, p_keep_s1, p_pend, p_queued, p_queued_s0;
    uint8_t p_queued_s1, p_read, p_read_s0, p_read_s1, p_req_ok, p_tag_in, p_tag_q, p_wr_in;
    uint8_t p_wr_req, p_write, p_write_s0, p_write_s1, page_acc, page_cnt_1, page_cnt_10;
    uint8_t page_cnt_2, page_cnt_4, page_cnt_6, page_cnt_8, page_cnt_zero, page_ctl_b11;
    uint8_t page_ctl_b12, page_ctl_b12_h, page_ctl_b13, page_ctl_b14, page_ctl_b14_d;
    uint8_t page_hit, page_idle_ok, page_kind_p, page_kind_p_in, page_kind_x;
    uint8_t page_kind_x_in, page_kind_y, page_kind_y_in, page_mode_any, page_on_now;
    uint8_t page_open, page_ready, page_run, page_run_h, pfs_active, pin19_gate, port_block;
    uint8_t port_en, port_en_next, port_idle, port_ready_a, port_ready_b, port_stop;
    uint8_t rc1_alu_q, rc1_alu_q2, rc1_ctl_q2, rc2_alu_q2, rc2_ctl_q, rc2_ctl_q2;
    // the address register a port-2 read put on the bus (gdb_move_q), or 0;
    // with bit 7 set when the read put the register's word from before a
    // unit's update of it in the same cycle (the register now holds another)
    // or when the bus switch has since driven a word for another register
    // over it (gdb_move_q then keeps the read's word)
    uint8_t agu_out_q, agu_out_q2;
    uint8_t rc3_valid_q, rc3_valid_q2, rc4_valid_q2, rd_ok_in, rd_ok_in2, rd_ok_s0;
    uint8_t rd_ok_s1, ref_cycle, ref_cycle_h, ref_flag, ref_go, ref_go_h, ref_pend;
    uint8_t ref_req_ok, refresh_busy, refresh_due, refresh_en, refresh_zero, rel_in;
    uint8_t rel_in_h, rel_req, req_aux, req_block_a, req_block_b, req_enable, req_p;
    uint8_t req_p_d, req_x, req_x_d, req_y, req_y_d, slot_free, slot_rd, slot_rd_a;
    uint8_t slot_rd_d, slot_rd_prev, slot_wr_d, slow_ack, slow_ack_mode, slow_ack_set;
    uint8_t slow_mode_q, sr_b13, sr_b17, static_busy, static_zero, strobe_clr;
    uint8_t strobe_hold_a, strobe_set, sw_en_in, sw_go, sw_i0, sw_i1, sw_i2, sw_i3, sw_in_q;
    uint8_t sw_late_a, sw_late_b, sw_q1, sw_q2, sw_q3, sw_q3_d, sw_ready, ta_s1, ta_s2;
    uint8_t tc_cycle_a, tc_cycle_b, tc_cycle_c, tc_cycle_d, tc_cycle_e, tc_cycle_f;
    uint8_t tc_cycle_h, tc_cycle_i, tc_cycle_j, wr_early, wr_mode_b, wr_static, ws_more;
    uint8_t ws_more_b, ws_skip, x_burst, x_burst_h, x_queued, x_queued_s0, x_queued_s1;
    uint8_t x_read, x_res_req, x_res_req_in, x_sw_a_q, x_sw_dir_q, x_sw_in, x_sw_mid;
    uint8_t x_sw_req_q, x_sw_win, x_sw_wint_q, x_tag1_q, x_tag2_q, x_wr_req, xdec_b;
    uint8_t xdec_b_q, xdec_mid_q, xfer_any, xfer_c, xfer_c_alt, xfer_c_ok, xfer_dir;
    uint8_t xfer_x_a, xfer_x_block, xfer_x_c, xfer_y_a, xfer_y_block, xfer_y_c, xin_valid;
    uint8_t xsrc_to_gdb, xsrc_to_xdb, xsw_hold, xsw_pend, xsw_pend2, xsw_wide, y_queued;
    uint8_t y_queued_s0, y_queued_s1, y_rd_req, y_read, y_read_s0, y_read_s1, y_res_req;
    uint8_t y_res_req_in, y_sw_a_q, y_sw_dir_q, y_sw_in, y_sw_req_q, y_sw_win, y_sw_wint_q;
    uint8_t y_tag1_q, y_tag2_q, y_wr_req, yin_valid, ysrc_to_gdb, ysrc_to_ydb;
    // inputs that the stage evaluations set for the second half
    uint8_t aux_in_a, aux_in_b, aux_in_c, aux_in_d, ctl_raw_hz_a, ctl_raw_hz_b, dalu_hold;
    // the move that ctl_raw_hz_a forwards is under a forced condition
    // (tcc's), carried beside sw_in_q and a_from_res_req
    uint8_t sw_in_forced, sw_in_forced_q, a_from_res_forced;
    uint8_t dalu_nfmt, ext_p_access, fetch_go, fetch_kill, fetch_valid, omr10_in, x_dec_a;
    uint8_t y_dec_a, xsrc_eq_xdst, xsrc_eq_ydst, ysrc_eq_xdst, ysrc_eq_ydst;
    // the X access is one the port carries (outside internal memory), the
    // Y access likewise: the address stage's classification less the
    // external memory accesses that the pipeline makes itself
    uint8_t x_outside_in, y_ext_in;
    // second-half signals
    uint8_t acc_open, acc_p, acc_x, acc_y, ack_set, alt_pend, alt_pend2, bit_test_in;
    uint8_t bop_c1_q, bop_c2_q, bop_num_hold_in, bop_src_b, bop_src_c_q2, burst_ok_req;
    uint8_t burst_only, fetch_kill_q, fetch_stall_d, no_aux, p_busy, p_keep_use, p_tag;
    uint8_t page_cnt_3, q_sel, rc1_ctl_q, rc2_alu_q, rc4_valid_q, rd_ok, slot_rd_prev_d;
    uint8_t slot_wr_h, sw_late_q, tc_cycle_g, wait_ack, wait_clr, wide_in, x_now, x_sw_a;
    uint8_t x_sw_dir, x_sw_int, x_sw_int_q, x_sw_req, x_sw_wint, xdec_mid, xsw_pend_q;
    uint8_t xsw_wide_q, y_now, y_sw_a, y_sw_dir, y_sw_req, y_sw_wint;
};

struct cycle_port_latches {
    // addresses of the two request slots and of the presented slot
    uint32_t x_addr_s0, x_addr_s1, y_addr_s0, y_addr_s1, p_addr_s0, p_addr_s1;
    uint32_t x_addr, y_addr, p_addr, aux_addr, aux_addr_prev;
    uint32_t aux_space;   // 0 X, 1 Y, 2 P, 3 none
    uint32_t aux_req_in;  // auxiliary request, 2 bits; no writer
    uint32_t ext_addr;    // address of the current access
    uint32_t addr_out;    // address presented to the bus
    uint32_t addr_pins;   // address pin word
    uint32_t addr_low, burst_low, req_low; // low bits of a burst
    uint32_t bus_addr_next;
    // page logic
    uint32_t page_size_code, page_size_code_d, page_size_sel, page_num, open_page;
    uint32_t offpage_code, offpage_code2, inpage_code;
    uint32_t pw; // page wait count before the mask
    // wait counters
    uint32_t page_cnt, page_cnt_d, static_cnt, static_cnt_d, band_cnt, band_cnt_d;
    uint32_t burst_len, burst_len_h, ws_class;
    uint32_t refresh_rate, refresh_rate_d, refresh_pre, refresh_pre_d;
    // inputs of the second half: the address stage's X and Y data
    // addresses, the program-side address, the auxiliary requester's
    uint32_t x_agu_addr, y_agu_addr, p_access_addr, aux_addr_in, aux_space_in;
    uint32_t addr_low2;  // low bits of addr_out at a burst start
    uint32_t ext_data_q; // operand word for the data ALU
    uint32_t bop_num_q;  // bit number of the next bit operation
    // operand words from the instruction word
    uint32_t alu_op_word, imm_word;
    uint32_t bop_num, bop_num_alt, bop_num_in;
};
