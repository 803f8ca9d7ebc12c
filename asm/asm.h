// One-line assembler of the dogwood core: one line of source and its
// program address become one or two 24-bit program words in `asm_result`.
//
// The front (asm_line.cpp) splits the line into fields, looks the mnemonic
// up and dispatches to the encoder of the row's class; the operand parser
// (asm_operand.cpp) turns each operand into an `asm_operand`; the encoders
// (enc_*.cpp) build the words; the parallel moves of bits 8-23 are encoded
// by pmove_*.cpp.  Every error goes through dexp_error, which stores the
// message in `asm_result` and sets its status to -1; the last message of a
// line is the one shown.
#pragma once

#include <cstdint>

#include "kernel/cmd_neighbours.h"

// The instruction being built.
struct asm_words {
    uint32_t count; // words produced; starts at 1
    uint32_t word0; // starts as the row's template
    uint32_t word1;
};

// One parsed operand.
struct asm_operand {
    int32_t space; // 0 p, 1 x, 2 y, 3 l, 4 none (set by asm_parse_space)
    int32_t mode;  // asm_mode
    int32_t force; // 0, 16 long ">", 32 short "<", 64 I/O short "<<"
    int32_t value;
    int32_t reg; // asm_reg; the address register of indirect modes; -1 none
};

enum asm_space : int32_t { sp_p = 0, sp_x = 1, sp_y = 2, sp_l = 3, sp_none = 4 };

enum asm_mode : int32_t {
    am_reg = 1,
    am_ind = 2,        // (Rn)
    am_postinc = 3,    // (Rn)+
    am_postdec = 4,    // (Rn)-
    am_postinc_n = 5,  // (Rn)+Nn
    am_postdec_n = 6,  // (Rn)-Nn
    am_index = 7,      // (Rn+Nn)
    am_predec = 8,     // -(Rn)
    am_imm_long = 9,   // second word
    am_imm12 = 10,
    am_imm8 = 11,
    am_imm6 = 12,
    am_imm5 = 13,      // 0-23 (shift and bit counts: see asm_parse_immediate)
    am_imm_signed = 14,
    am_abs_long = 15,  // second word
    am_abs12 = 16,
    am_abs6 = 17,
    am_io = 18,
    am_rel_short = 20,
    am_rel_long = 21,
    am_disp_short = 24,
    am_disp_long = 25,
    am_forever = 26,
    am_imm_shift = 27, // 0-55 (0-63 accepted, see asm_parse_immediate)
};

enum asm_reg : int32_t {
    ar_x = 0, ar_y, ar_a, ar_b, ar_x0, ar_y0, ar_x1, ar_y1,
    ar_a0 = 8, ar_b0, ar_a1, ar_b1, ar_a2, ar_b2,
    ar_r0 = 14, ar_n0 = 22, ar_m0 = 30,
    ar_ab = 38, ar_ba, ar_a10, ar_b10,
    ar_omr = 42, ar_sr, ar_la, ar_lc, ar_ssh, ar_ssl, ar_sp,
    ar_mr = 49, ar_ccr, ar_scs,
    ar_sz = 52, ar_ep, ar_vba, ar_sc,
    ar_com = 56, ar_eom,
    ar_count = 58,
};

inline bool asm_is_rn(int r) { return r >= ar_r0 && r < ar_r0 + 8; }
inline bool asm_is_nn(int r) { return r >= ar_n0 && r < ar_n0 + 8; }
inline bool asm_is_mn(int r) { return r >= ar_m0 && r < ar_m0 + 8; }
// Registers reached only by the control-register forms of move.
inline bool asm_is_ctl(int r) {
    return asm_is_mn(r) || (r >= ar_omr && r <= ar_sp) || (r >= ar_sz && r <= ar_sc);
}
// Memory modes (Rn) .. -(Rn) and the absolute long address.
inline bool asm_is_ea(int m) { return (m >= am_ind && m <= am_predec) || m == am_abs_long; }

// Fields of the line, each a terminated text in the field area.
struct asm_line_fields {
    char *label, *opcode, *operand, *move1, *move2, *rest;
};
extern asm_line_fields asm_fields;
extern int asm_move_flag;        // allows (Rn+disp) while set
extern uint32_t asm_location;    // the line's program address
extern uint32_t asm_io_short_base, asm_max_address;

// Evaluation mode word of every assembler operand.
constexpr uint32_t asm_eval_mode = 0x14000008;

// Operand parser flags.
constexpr int apf_comma = 1; // a "," must follow (consumed)
constexpr int apf_dest = 2;  // a destination: duplicate check
constexpr int apf_any = 4;   // the caller checks what follows

int asm_parse_operand(int flags, asm_operand *op, int reg_type, int indirect_type,
                      int absolute_type, int immediate_type);
int asm_scan_register(char **pos);
int asm_parse_space(asm_operand *op, int space_type);
void asm_skip_operand();
int asm_check_no_move2();
void asm_report_fields();  // "Too many fields ..." then "Possible invalid white space ..."

uint32_t asm_insert_field(uint32_t word, uint32_t value, int shift, int width);
int asm_acc_bit(int reg);
void asm_take_ext_word(asm_words *w, const asm_operand *op, int minus_one);
// The immediate of a data-ALU immediate form: a 6-bit field in the word,
// or the long form with the value in the extension word.
void asm_put_alu_immediate(asm_words *w, const asm_operand *imm);

// Field encoders: the field's code, or 0 after reporting its message.
uint32_t asm_field_rrr(const asm_operand *op);
uint32_t asm_field_mmm(const asm_operand *op, bool vsl);
uint32_t asm_field_ea(const asm_operand *op); // MMMRRR, six bits
uint32_t asm_field_ddddd(int reg);
uint32_t asm_field_d6(int reg);
uint32_t asm_field_dxy(int reg);
uint32_t asm_field_qq(int reg);   // x0 0, y0 1, x1 2, y1 3
uint32_t asm_field_QQ(int reg);   // x0 1, y0 2, x1 3, y1 0
uint32_t asm_field_sss(int reg);  // x0 4, y0 5, x1 6, y1 7, a1 2, b1 3
uint32_t asm_field_qqq(int reg);  // x0 4, y0 5, x1 6, y1 7, a0 2, b0 3
uint32_t asm_field_ggg(int reg);
uint32_t asm_ee_code(int reg);
void asm_encode_ctl_imm(asm_words *w, const asm_operand *imm, int reg);

// Duplicate destinations of one line.
extern uint32_t asm_dest_mask;

// Parallel moves of bits 8-23 (and the whole-word forms of move).
int asm_encode_moves(asm_words *w, int move_mode, asm_operand ops[4]);
// Called in pairs around asm_encode_moves: puts the X move in move1.
void asm_order_move_fields();

// Encoder of a class: non-zero on success (for rows of move mode 3 the
// move mode of the form assembled).
using asm_encoder = int (*)(int cls, asm_words *w);
int asm_encode_no_operand(int cls, asm_words *w);
int asm_encode_return(int cls, asm_words *w);
int asm_encode_logic_imm(int cls, asm_words *w);
int asm_enc_acc(int cls, asm_words *w);
int asm_enc_alu2(int cls, asm_words *w);
int asm_enc_mul(int cls, asm_words *w);
int asm_enc_mul_imm(int cls, asm_words *w);
int asm_enc_field_op(int cls, asm_words *w);
int asm_enc_shift(int cls, asm_words *w);
int asm_enc_bit(int cls, asm_words *w);
int asm_enc_bit_jump(int cls, asm_words *w);
int asm_enc_jump(int cls, asm_words *w);
int asm_enc_branch(int cls, asm_words *w);
int asm_enc_lua(int cls, asm_words *w);
int asm_enc_lra(int cls, asm_words *w);
int asm_enc_do(int cls, asm_words *w);
int asm_enc_rep(int cls, asm_words *w);
int asm_enc_tcc(int cls, asm_words *w);
int asm_enc_movep(int cls, asm_words *w);
int asm_enc_move(int cls, asm_words *w);
int asm_enc_plock(int cls, asm_words *w);
int asm_enc_plockr(int cls, asm_words *w);
