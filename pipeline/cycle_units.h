// Signal and latch groups of the cycle context that belong to one unit of
// the core's netlist each: the decode stage with the control-word merge,
// the register-code ports, the internal bus switch with its bit unit and
// byte packer, and the address units.  They are members of
// `cycle_signals` (bytes, 0 or 1 unless a field says it holds a register
// number) and `cycle_latches` (32-bit words holding 24-bit values), so
// snapshots and state files carry them with the rest of the context.
#pragma once

#include <cstdint>

// Decode stage inputs and outputs, and the merge selects.
struct cycle_decode_signals {
    // -- inputs, written by the first half before the stage runs --
    uint8_t dec_b_insn; // the word entering decode is B-class (bits 20-23 zero)
    uint8_t dec_b_cont; // a decode-B sequence continues
    uint8_t bseq1[5];   // sequence state of B1 (from M1)
    uint8_t bseq2[8];   // sequence state of B2 (from M2)
    uint8_t bseq3[11];  // sequence state of B3 (from M3)
    uint8_t aseq1_0, aseq1_1, aseq2_0, aseq3_1;
    uint8_t predec_b1, predec_b2, predec_b2x, predec_b3;
    uint8_t predec_a1, predec_a2, predec_a2x, predec_a3;
    uint8_t dcond_1; // a stack move in progress
    uint8_t dcond_2, dcond_3;
    uint8_t dcond_4; // sampled sr bit 19
    uint8_t omr16_sample;
    // -- outputs, rewritten every time the stage runs --
    uint8_t cw_b1_38x, cw_b2_20, cw_b2_21, cw_a2_21, cw_b2_24, cw_a2_24;
    uint8_t cw_b2_26, cw_b2_27, cw_b3_7, cw_a3_7, cw_b3_71, cw_b3_72, cw_b3_79;
    // -- merge selects, set by the second half before the merge --
    uint8_t msel_b, msel_a, msel_b_main, msel_a_main, msel_b_ext, msel_flush;
    uint8_t msel_a_hold, msel_b_tail, msel_a_tail, msel_tail_set, msel_tail_clear;
    uint8_t msel_valid_set;
    uint8_t merge_a3_33; // condition code from decode-A word bits 8-11
};

// The four register-code ports of the first half.
struct cycle_code_signals {
    uint8_t code_default_off; // some port cuts fields in this evaluation
    uint8_t mcdis1_carry_s;   // the ports keep their codes
    uint8_t squash_s;         // second-half copy of squash
    uint8_t rc1_pc_hold;      // the second half freezes the port-1 program-control move
    uint8_t rc1_ctl, rc1_alu, rc2_ctl, rc2_alu, rc3_valid, rc4_valid;
    uint8_t lit_any[4];  // a bit of the port's literal field is set
    uint8_t lit_prev[4]; // second-half copy of lit_any
    uint8_t rc1_stack;   // port 1 moves ssh, ssl, sc or a stack alias
    uint8_t rc1_pc_move; // port 1 moves a program-control register (codes 48-63)
    uint8_t rc2_ssh;     // port 2 moves ssh
    uint8_t src_take;    // the data bus word of this half goes down beside the port-1 code
};

// The internal bus switch: transfer selects (set by the stage pairs) and
// the results of the bit operation.
struct cycle_switch_signals {
    uint8_t sw_a_full, sw_b_full;
    uint8_t sw_a_lo_pins, sw_a_hi_pins;
    uint8_t sw_a_pins_moved; // the pins' word is an address register's, driven a cycle before
    uint8_t sw_a_from_x, sw_a_from_p, sw_a_from_res, sw_a_from_ext, sw_a_from_alt;
    uint8_t sw_a_res_forced; // the forwarded result is a move under a forced condition (tcc's)
    uint8_t sw_x_from_a, sw_y_from_a, sw_alt_from_a;
    uint8_t sw_b_lo_from_x, sw_b_hi_from_x, sw_b_lo_from_y, sw_b_hi_from_y;
    uint8_t sw_b_lo_from_a, sw_b_hi_from_a, sw_b_lo_from_alt, sw_b_hi_from_alt;
    uint8_t bop_active, bop_set, bop_no_clr, bop_no_chg, bop_carry_sel, bop_carry_sel2;
    uint8_t sw_x_from_res, sw_y_from_res, sw_p_from_res, sw_pins_from_res, sw_alt_from_res;
    uint8_t sw_c_from_alt, sw_c1_from_alt, sw_c2_from_alt, sw_alt_from_c;
    uint8_t sw_alt0_from_c1, sw_alt0_from_c2, sw_d_from_alt, sw_c_from_e, sw_p_from_d;
    uint8_t sw_e_from_c;
    uint8_t bop_bit;   // the tested bit
    uint8_t bop_carry; // the carry merged into bus A
};

// The two address units: register selection (core_reg numbers), its
// inputs, and the data-address classification.
struct cycle_agu_signals {
    uint8_t agu1_rn, agu2_rn;     // address register
    uint8_t agu1_msel, agu2_msel; // modifier register
    uint8_t agu1_nsel, agu2_nsel; // offset register
    uint8_t agu1_update, agu2_update;
    uint8_t agu1_sub, agu2_sub;
    uint8_t agu1_nsel2, agu1_msel2, agu2_nsel2, agu2_msel2; // next stage
    uint8_t agu_fixed, agu_nint, agu_force1, agu_force2, agu_ea;
    uint8_t agu1_n_zero, agu2_n_zero, agu1_n_int, agu2_n_int;
    uint8_t x1_outside, x1_low, x2_outside, x2_low, y1_ext, y2_ext;
    uint8_t x_outside, x_low, x_low2, y_ext;
    uint8_t x1_valid, x2_valid, x_valid;
};

// Fetch and decode words and the register-code ports.
struct cycle_decode_latches {
    uint32_t pdb;            // program data bus
    uint32_t dec_word_a;     // instruction word of decode A
    uint32_t dec_word_b;     // instruction word of decode B (the last B-class word)
    uint32_t dec_check_word; // bits 8-23 of dec_word_a, bits 0-7 of dec_word_b
    uint32_t code_cand_1a, code_cand_1b, code_cand_1c;
    uint32_t code_cand_2a, code_cand_2b, code_cand_2c;
    uint32_t code_cand_3a, code_cand_3b;
    uint32_t code_cand_4a, code_cand_4b;
    uint32_t code_sel_1, code_sel_2, code_sel_3, code_sel_4;
    uint32_t rcode_1, rcode_2, rcode_3, rcode_4;
};

// Words of the bus switch.
struct cycle_switch_latches {
    uint32_t sw_bus_a, sw_bus_b;
    uint32_t bop_mask;   // bit mask of the bit operation
    uint32_t bfu_result; // result of the bit operation
    uint32_t alu_imm;    // the data ALU's immediate operand
    uint32_t xfer_word;  // transfer latch
    uint32_t sw_word_c;  // byte-packing register
    uint32_t sw_word_d;  // its output latch
    uint32_t attr_word;  // attribute word of the external port
};
