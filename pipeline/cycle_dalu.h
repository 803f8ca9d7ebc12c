// Signals and word latches of the data-ALU pipeline: the parallel moves'
// register codes and one-hot register flags, the operation chain from the
// opcode word to the execute stage, the limiter and shifter of the move
// sources, and the interlock.  They are members of `cycle_signals` (bytes,
// 0 or 1) and `cycle_latches` (32-bit words), so snapshots and state files
// carry them with the rest of the context.
//
// A move names a register by a 4-bit code (pipeline/pipe_regcode.h):
//
//     0 1   none          4 x0  5 x1  6 y0  7 y1     8 a0   9 b0
//     2 3   a b (long)    10 a2  11 b2  12 a1  13 b1  14 acc_a  15 acc_b
//
// and its code word carries the valid flag in bit 4.  Names ending in _n
// are the values a stage takes next, _1 ... _7 the stages of a chain, _s
// the second half's copy, _x the execute stage.
#pragma once

#include <cstdint>

#include "core/alu_decode.h"

// One flag per register a move code can name.
struct dalu_reg_flags {
    uint8_t a0, a1, a2, a, acc_a;
    uint8_t b0, b1, b2, b, acc_b;
    uint8_t x0, x1, y0, y1;
};

// The registers one move writes.
struct dalu_write_enables {
    uint8_t a0, a1, a2, b0, b1, b2, x0, x1, y0, y1;
};

struct cycle_dalu_signals {
    // -- inputs from the stage evaluations and the bus port --
    uint8_t alu_code_a_valid, alu_code_b_valid; // the move codes below are valid
    uint8_t xsrc_to_xdb, xsrc_to_alt;           // X source drives the X data word / the third word
    uint8_t ysrc_to_ydb, ysrc_to_alt;           // Y source likewise
    uint8_t xin_valid, yin_valid;               // X (Y) destination loads from its data word
    uint8_t alt_in_x, alt_in_y;                 // ... from the third word instead
    uint8_t sr_b17, sr_b10, sr_b11;             // sampled sr bits: 16-bit moves, scaling
    uint8_t sr_from_bfu;                        // scaling bits come from the bit unit's result
    uint8_t alu_skip_in;                        // the result of the executing operation is skipped
    uint8_t dalu_in_term;                       // a move into sr is at the register-code stage
    uint8_t alu_pa_src, alu_pb_src;             // operand controls entering chains pa and pb

    // -- move codes and register flags --
    uint8_t xdst_valid_n, ydst_valid_n, xdst_valid, ydst_valid, xsrc_valid, ysrc_valid;
    dalu_reg_flags xsrc_next, xsrc, ysrc_next, ysrc;
    dalu_reg_flags xdst_next, xdst, ydst_next, ydst;
    dalu_write_enables xdst_wr, ydst_wr;
    uint8_t xsrc_eq_xdst, xsrc_eq_ydst, ysrc_eq_xdst, ysrc_eq_ydst; // source = earlier destination
    uint8_t mv_uses_a_s, mv_uses_b_s; // the incoming moves name A (B)
    uint8_t data16;                   // 16-bit move data
    uint8_t scale_down, scale_up;
    uint8_t dalu_nfmt;

    // -- valid, stall and interlock --
    uint8_t alu_v0, alu_v1, alu_v2n, alu_v3n, alu_v2, alu_v3, alu_v1_go, alu_v3c;
    uint8_t dalu_stall_s, dalu_clear_1, dalu_clear_3, dalu_clear_4, dalu_busy_4;
    uint8_t dalu_pend_c, dalu_hz_a, dalu_hz_b, dalu_in_use, dalu_use_a, dalu_use_b;
    uint8_t alu_rdy_1, alu_rdy_2, alu_rdy_3, alu_rdy_4;
    uint8_t dalu_hold, dalu_mv_hz, dalu_mv_hz2, dalu_stall_ext;

    // -- one-bit chains of an operation --
    uint8_t alu_k0_1, alu_k0_2, alu_k1_1, alu_k1_2, alu_k2_1, alu_k2_2;
    uint8_t alu_k3_1, alu_k3_2, alu_k3_3, alu_k3_4, alu_k3_5, alu_k3_6, alu_k3_7;
    uint8_t alu_nb11_1, alu_nb11_2, alu_nb11_3, alu_nb11_4, alu_nb11_5;
    uint8_t alu_skip_5;
    uint8_t alu_pa_2, alu_pa_3, alu_pa_4, alu_pa_5;
    uint8_t alu_pb_2, alu_pb_3, alu_pb_4, alu_pb_5;
    uint8_t alu_q_1, alu_q_2, alu_q_3, alu_q_4;
    uint8_t op_dst_a_2, op_dst_a_3, op_dst_a_4;
    uint8_t op_dst_b_2, op_dst_b_3, op_dst_b_4;
    uint8_t op_f20_2, op_f20_3, op_f20_4;
    uint8_t op_k46_2, op_k46_3, op_k46_4;
    uint8_t mv_acc_1, mv_acc_2, mv_acc_3, mv_acc_4, mv_acc_5;
    uint8_t mv_limited_1, mv_limited_2, mv_limited_3, mv_limited_4;
    uint8_t scl_en_1, scl_hit_2, scl_hit_3, scl_hit_4;
    uint8_t dbl_lsb_0, dbl_lsb_1, dbl_lsb_2;

    // -- stage-1 copies of the decode flags (the _d flags live in
    //    cycle_signals, written by core_alu_pipeline_setup) --
    uint8_t op_f40_1, op_s2_a0_1, op_s1_a1_1, op_s2_b0_1, op_s1_b1_1;
    uint8_t op_s1_x0_1, op_s2_x0_1, op_s1_x1_1, op_s2_x1_1;
    uint8_t op_s1_y0_1, op_s2_y0_1, op_s1_y1_1, op_s2_y1_1;
    uint8_t op_src_acca_1, op_src_accb_1, op_ld_a_1, op_ld_b_1;
    uint8_t op_imm_1, op_shimm_1, op_nodst_1;
    uint8_t op_dst_a_1, op_dst_b_1, op_f20_1, op_k46_1;

    // -- move sources: limiter, shifter selects, forwarding --
    uint8_t res_ovf8, res_ovf9, res_ovf10; // the result needs more than 24 bits (down, none, up)
    uint8_t res_pos_ovf, res_neg_ovf, res_sign;
    uint8_t xsrc_fwd, ysrc_fwd, ysrc_fwd_acc, xsrc_fwd_on, ysrc_fwd_on;
    uint8_t xlim_pos_reg, xlim_neg_reg, ylim_pos_reg, ylim_neg_reg;
    uint8_t xlim_pos_fwd, xlim_neg_fwd, ylim_pos_fwd, ylim_neg_fwd;
    uint8_t xlim_pos_hold, xlim_neg_hold, ylim_pos_hold, ylim_neg_hold;
    uint8_t xlim_nneg, ylim_nneg, ylim_top, ylim_low0;
    uint8_t xsc_up, xsc_none, xsc_down, ysc_up, ysc_none, ysc_down, ysc_up_lsb;
    uint8_t long_src, mv_reads_a, mv_reads_b;
    uint8_t xsrc_ext, ysrc_ext, xsrc_nofill, ysrc_nofill, xsrc_sign, ysrc_sign;

    // -- condition-code terms for the status update --
    uint8_t ccr_l_set, ccr_idle, alu_c_out, alu_c_upd_out;
};

struct cycle_dalu_latches {
    // -- inputs from the stage evaluations --
    uint32_t alu_code_a, alu_code_b; // move register codes, X and Y side
    uint32_t alu_op_word;            // opcode word whose data-ALU part enters

    // -- opcode chain: the word and its packed form stage by stage --
    uint32_t alu_insn_1, alu_insn_2, alu_insn_3;
    uint32_t alu_fld_1, alu_fld_2, alu_fld_3, alu_fld_x;

    // -- move code latches (5-bit words: valid flag in bit 4) --
    uint32_t xdst_code_n, ydst_code_n, xdst_code, ydst_code, xdst_code_d, ydst_code_d;
    uint32_t xsrc_code_n, ysrc_code_n, xsrc_code, ysrc_code;

    // -- move source values --
    uint32_t xsrc_reg, ysrc_reg; // register read for the X (Y) bus
    uint32_t xsh_in, ysh_in;     // shifter words: bit 25 above, 24-1 the value, 0 below
    uint32_t xlim_out, ylim_out; // limited or scaled values
    uint32_t xsrc_data, ysrc_data;

    // -- operation and operand records of the stages the two block-4
    //    records (aluop_d, aluop_2, aluop_x, opnd_2, opnd_x) leave out --
    alu_decoded aluop_1, aluop_3, aluop_4;
    uint32_t opnd_3[6], opnd_4[6];
};
