// Data ALU of the dogwood core: operation codes, operand record, status image.
//
// Every 16-bit data word is held left-aligned in a 24-bit field (bits 23..8,
// bits 7..0 zero).  An accumulator is three fields forming a 40-bit signed
// fraction with 8 integer bits:
//
//   39      32 31            16 15             0      bit of the 40-bit value
//   +---------+----------------+----------------+
//   |   ext   |  middle (a1)   |   low (a0)     |
//   +---------+----------------+----------------+
//    8 bits    field bits 23..8  field bits 23..8
//
// The handlers of `core_alu_ops` read their operands from an `alu_ctx`, leave
// the result there and update a 24-bit status image (the `csim` layout of sr):
//
//   bit  21 20    16 15   11 10  9..8  7 6 5 4 3 2 1 0
//        RM SM    FV LF   S1 S0  I1I0  S L E U N Z V C
//
// Bits 13 and 17 are set when an image is made from sr and dropped when it is
// turned back.  The handlers read C, V, S0, S1, SM and RM only.
#pragma once

#include <cstdint>

#include "core/insn_cond.h"
#include "core/status_layout.h"

// Operation codes; `core_alu_ops` has one row per code, in this order.
enum alu_op : uint32_t {
    alu_none = 0,
    alu_abs = 1,
    alu_adc = 2,
    alu_add = 3,
    alu_add_imm6 = 4,
    alu_add_imm16 = 5,
    alu_addl = 6,
    alu_addr = 7,
    alu_and = 8,
    alu_and_imm6 = 9,
    alu_and_imm16 = 10,
    alu_asl = 11,
    alu_asr = 12,
    alu_mpy_pow2 = 13,
    alu_mpyr_pow2 = 14,
    alu_clb = 15,
    alu_clr = 16,
    alu_cmp = 17,
    alu_cmp_imm6 = 18,
    alu_cmp_imm16 = 19,
    alu_cmpm = 20,
    alu_cmpu = 21,
    alu_dec = 22,
    alu_div = 23,
    alu_dmacss = 24,
    alu_dmacsu = 25,
    alu_dmacuu = 26,
    alu_eor = 27,
    alu_eor_imm6 = 28,
    alu_eor_imm16 = 29,
    alu_extract = 30,
    alu_extract_imm = 31,
    alu_extractu = 32,
    alu_extractu_imm = 33,
    alu_illegal = 34,
    alu_inc = 35,
    alu_insert = 36,
    alu_insert_imm = 37,
    alu_lsl = 38,
    alu_lsr = 39,
    alu_mac = 40,
    alu_maci = 41,
    alu_macr = 42,
    alu_macri = 43,
    alu_macsu = 44,
    alu_macuu = 45,
    alu_max = 46,
    alu_maxm = 47,
    alu_asl_reg = 48,
    alu_asl_imm = 49,
    alu_asr_reg = 50,
    alu_asr_imm = 51,
    alu_lsl_reg = 52,
    alu_lsl_imm = 53,
    alu_lsr_reg = 54,
    alu_lsr_imm = 55,
    alu_merge = 56,
    alu_move = 57,
    alu_mpy = 58,
    alu_mpyi = 59,
    alu_mpyr = 60,
    alu_mpyri = 61,
    alu_mpysu = 62,
    alu_mpyuu = 63,
    alu_neg = 64,
    alu_norm = 65,
    alu_normf = 66,
    alu_not = 67,
    alu_or = 68,
    alu_or_imm6 = 69,
    alu_or_imm16 = 70,
    alu_rnd = 71,
    alu_rol = 72,
    alu_ror = 73,
    alu_sbc = 74,
    alu_mac_pow2 = 75,
    alu_macr_pow2 = 76,
    alu_sub = 77,
    alu_sub_imm6 = 78,
    alu_sub_imm16 = 79,
    alu_subl = 80,
    alu_subr = 81,
    alu_tfr = 82,
    alu_tst = 83,
    alu_vsl = 84,
};
constexpr uint32_t alu_op_count = 85;

// Register operand codes: core register numbers where one register is meant,
// plus the whole accumulators and the x/y pairs.
enum alu_reg_code : uint32_t {
    alu_reg_none = 0,
    alu_reg_a0 = 2,
    alu_reg_a1 = 3,
    alu_reg_a2 = 4,
    alu_reg_b0 = 6,
    alu_reg_b1 = 7,
    alu_reg_b2 = 8,
    alu_reg_x0 = 49,
    alu_reg_x1 = 50,
    alu_reg_y0 = 52,
    alu_reg_y1 = 53,
    alu_reg_a = 78, // all 40 bits of a
    alu_reg_b = 79,
    alu_reg_x = 83, // x1 as middle word, x0 as low word
    alu_reg_y = 84,
};

// The condition-code flags `ccr_flag` (C V Z N U E L) come from
// core/insn_cond.h; S (0x80) is never touched by the ALU.

// Mode bits of the status image.
constexpr uint32_t alu_img_s0 = 0x400;
constexpr uint32_t alu_img_s1 = 0x800;
constexpr uint32_t alu_img_fv = 0x10000;
constexpr uint32_t alu_img_sm = 0x100000; // arithmetic saturation
constexpr uint32_t alu_img_rm = 0x200000; // two's-complement rounding (else convergent)

// Operand flag bits of an operation (column `flags` of `core_alu_ops`).
constexpr uint32_t alu_f_compare = 0x01; // nothing is written back
constexpr uint32_t alu_f_acc_src = 0x02; // the accumulator input is a source S2
constexpr uint32_t alu_f_short = 0x04;   // short immediate or shift count in the opcode
constexpr uint32_t alu_f_long = 0x08;    // 16-bit immediate or control word in the extension word
constexpr uint32_t alu_f_pow2 = 0x10;    // multiplier operand 2^-n from the opcode
constexpr uint32_t alu_f_shifter = 0x20; // shifts, logic and bit fields
constexpr uint32_t alu_f_logical = 0x40; // logical operation on the middle word

// Operand and result record of one operation.  Every word holds a 24-bit
// field or an 8-bit extension; ws_* and wd_* are the handlers' scratch.
struct alu_ctx {
    uint32_t ws_mid, ws_ext, ws_low; // working copy of the source
    uint32_t src_mid;                // S or S1: multiplier, count, control word, divisor, immediate
    uint32_t src_ext;
    uint32_t src_low;                // S low word; S2 of multiplies; insert data word
    uint32_t wd_low, wd_mid, wd_ext; // working copy of the destination
    uint32_t res_low, res_mid, res_ext;
    uint32_t dst_low, dst_mid, dst_ext; // D before the operation (or the S2 accumulator)
    uint32_t norm_left;                 // 1: norm shifts left this time
    uint32_t norm_right;                // 1: norm shifts right this time
    uint32_t dest_code;                 // alu_reg_code written; may be narrowed to a1/b1
    uint32_t plus;                      // 1: product taken positive, 0: negated
};

// Handler: (context in/out, status image in/out).
using alu_handler = void (*)(alu_ctx &ctx, uint32_t &image);

// One row per operation code.
struct alu_op_row {
    uint32_t op;       // alu_op, equal to the row index
    const char *name;  // mnemonic, for messages and tests
    uint32_t ccr_mask; // flags the cycle model copies from the image afterwards
    uint32_t flags;    // alu_f_* operand flags
    alu_handler run;   // never null
};

extern const alu_op_row core_alu_ops[alu_op_count];

