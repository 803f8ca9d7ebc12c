// The data ALU as the cycle-accurate model drives it: the decode flags of an
// operation entering the pipeline and the execute stage.
//
// The cycle context embeds one `alu_stage` (the operation records and
// operand latches around the execute stage) and the `alu_setup` latch of the
// decode stage.  An operand record is six words:
//
//   [0] dst low  [1] dst middle  [2] dst extension
//   [3] src low  [4] src middle  [5] src extension
#pragma once

#include "core/alu.h"
#include "core/alu_decode.h"

#include <cstdint>

enum alu_opnd_word : unsigned {
    opnd_dst_low,
    opnd_dst_mid,
    opnd_dst_ext,
    opnd_src_low,
    opnd_src_mid,
    opnd_src_ext,
    opnd_words
};

// Register read and write enables of a decoded operation (one byte each).
struct alu_setup {
    uint8_t op_div;                   // the operation is div
    uint8_t op_k46;                   // max or maxm
    uint8_t op_f40;                   // logical operation on the middle word
    uint8_t op_f20;                   // uses the shifter
    uint8_t op_imm;                   // source 1 is an immediate word
    uint8_t op_shimm;                 // ... a power-of-two multiplier 2^-n
    uint8_t op_nodst;                 // no accumulator input as destination
    uint8_t op_ld_a, op_ld_b;         // the accumulator input is compared or a source S2
    uint8_t op_dst_a, op_dst_b;       // result written to a / a1 (b / b1)
    uint8_t op_s1_a1, op_s1_b1;       // S1 is a1 (b1)
    uint8_t op_s2_a0, op_s2_b0;       // S2 is a0 (b0)
    uint8_t op_src_acca, op_src_accb; // a source is the whole accumulator
    uint8_t op_s1_x0, op_s1_x1, op_s1_y0, op_s1_y1;
    uint8_t op_s2_x0, op_s2_x1, op_s2_y0, op_s2_y1;
};

// The execute stage's inputs and outputs.
struct alu_stage {
    // inputs, latched by the cycle model
    alu_decoded op_x;              // the operation that executes
    uint32_t opnd_x[opnd_words];   // its operands
    alu_decoded op_2;              // the operation in stage 2, for forwarding
    uint32_t opnd_2[opnd_words];   // its operands; forwarded results land here
    uint32_t sr;                   // status word, 24-bit image layout
    uint8_t norm_left, norm_right; // normalisation direction of norm
    uint8_t skip;                  // result skipped: only the flag mask is cleared
    uint8_t k3, nb11;              // both set: condition codes left alone
    // outputs
    uint32_t res_low, res_mid, res_ext;
    uint8_t ccr_val;  // condition-code byte of the image after the operation
    uint8_t ccr_mask; // flags to copy (V Z N U E of the operation's mask)
    uint8_t ccr_any;  // the operation changes condition codes
    uint8_t c_upd, c_val, v_upd, v_val;
    uint8_t l_set; // L is set in the image
    alu_ctx ctx;   // the working record
};

// Sets the enables of `dec` (all cleared first).
void core_alu_pipeline_setup(const alu_decoded &dec, alu_setup &out);

// Runs the execute stage on `st`.
void core_alu_pipeline_stage(alu_stage &st);
