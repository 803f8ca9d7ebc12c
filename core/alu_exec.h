// Instruction-level entry of the data ALU: load the operands of a decoded
// operation from the register file, run its handler, write the result and sr
// back.
//
// The register file is a template parameter `Regs` with
//     uint32_t read(uint32_t core_reg_number);
//     void write(uint32_t core_reg_number, uint32_t value);
// so that the per-instruction path is direct calls.  `core_alu_execute`
// (alu_exec.cpp) binds it to the instruction-level model's register access;
// tests bind it to a plain array.
#pragma once

#include "core/alu.h"
#include "core/alu_decode.h"

#include <cstdint>

// Entry flags of `core_alu_execute`.
constexpr uint32_t alu_entry_keep_sr = 0x2;    // do not write sr back
constexpr uint32_t alu_entry_norm_left = 0x4;  // norm shifts left
constexpr uint32_t alu_entry_norm_right = 0x8; // norm shifts right

// Core register numbers that the ALU reads and writes.
namespace alu_regno {
constexpr uint32_t a0 = 2, a1 = 3, a2 = 4, b0 = 6, b1 = 7, b2 = 8;
constexpr uint32_t x0 = 49, x1 = 50, y0 = 52, y1 = 53, sr = 43;
static_assert(a1 == a0 + 1 && a2 == a0 + 2 && b1 == b0 + 1 && b2 == b0 + 2);
static_assert(alu_reg_a0 == a0 && alu_reg_a1 == a1 && alu_reg_a2 == a2 && alu_reg_b0 == b0 &&
              alu_reg_b1 == b1 && alu_reg_b2 == b2 && alu_reg_x0 == x0 && alu_reg_x1 == x1 &&
              alu_reg_y0 == y0 && alu_reg_y1 == y1);
} // namespace alu_regno

// Immediate operand of the operation from the opcode or the extension word
// (operand flags 0x04, 0x08, 0x10), as a 24-bit field; 0 when it has none.
uint32_t alu_immediate_field(uint32_t op, uint32_t opcode, uint32_t ext_word);

// Source shaping of a decoded operation on the context's source fields.
inline void alu_shape_source(const alu_decoded &dec, alu_ctx &c) {
    if (dec.clear_low) c.src_low = 0;
    if (dec.sign_ext) c.src_ext = (c.src_mid & 0x800000) ? 0xFF : 0;
    if (dec.clear_ext) c.src_ext = 0;
}

// A whole accumulator (low word a0 or b0, then its middle and extension
// words): through the register file's own accumulator access when it has
// one, which does what the three word accesses do, else word by word.
template <class Regs>
inline void alu_read_accumulator(Regs &regs, uint32_t low, uint32_t &w0, uint32_t &w1,
                                 uint32_t &w2) {
    if constexpr (requires { regs.read_accumulator(low, w0, w1, w2); })
        regs.read_accumulator(low, w0, w1, w2);
    else
        w0 = regs.read(low), w1 = regs.read(low + 1), w2 = regs.read(low + 2);
}
template <class Regs>
inline void alu_write_accumulator(Regs &regs, uint32_t low, uint32_t w0, uint32_t w1, uint32_t w2) {
    if constexpr (requires { regs.write_accumulator(low, w0, w1, w2); })
        regs.write_accumulator(low, w0, w1, w2);
    else
        regs.write(low, w0), regs.write(low + 1, w1), regs.write(low + 2, w2);
}

// A source that is one of x0 x1 y0 y1 a1 b1 into `out`, read by its
// constant register number so that the register file's read can be
// specialised for it; false for any other source.
template <class Regs> inline bool alu_read_data_word(Regs &regs, uint32_t source, uint32_t &out) {
    using namespace alu_regno;
    switch (source) {
    case alu_reg_x0:
        out = regs.read(x0);
        return true;
    case alu_reg_x1:
        out = regs.read(x1);
        return true;
    case alu_reg_y0:
        out = regs.read(y0);
        return true;
    case alu_reg_y1:
        out = regs.read(y1);
        return true;
    case alu_reg_a1:
        out = regs.read(a1);
        return true;
    case alu_reg_b1:
        out = regs.read(b1);
        return true;
    default:
        return false;
    }
}

// A whole accumulator a or b into its low, middle and extension words;
// false for any other register.
template <class Regs>
inline bool alu_read_whole_accumulator(Regs &regs, uint32_t which, uint32_t &w0, uint32_t &w1,
                                       uint32_t &w2) {
    using namespace alu_regno;
    if (which != alu_reg_a && which != alu_reg_b) return false;
    alu_read_accumulator(regs, which == alu_reg_a ? a0 : b0, w0, w1, w2);
    return true;
}

// Loads the context from the registers (fields not named stay as they are).
template <class Regs>
void core_alu_load_operands(Regs &regs, const alu_decoded &dec, uint32_t opcode, uint32_t ext_word,
                            uint32_t entry_flags, alu_ctx &c) {
    using namespace alu_regno;
    c.plus = dec.plus;
    c.dest_code = dec.d_out;
    c.norm_left = c.norm_right = 0;
    if (dec.op == alu_norm) {
        if (entry_flags & alu_entry_norm_left)
            c.norm_left = 1;
        else if (entry_flags & alu_entry_norm_right)
            c.norm_right = 1;
    }
    c.src_mid = alu_immediate_field(dec.op, opcode, ext_word);

    if (dec.d_in == alu_reg_a1)
        c.dst_mid = regs.read(a1);
    else if (dec.d_in == alu_reg_b1)
        c.dst_mid = regs.read(b1);
    else
        alu_read_whole_accumulator(regs, dec.d_in, c.dst_low, c.dst_mid, c.dst_ext);
    if (!alu_read_data_word(regs, dec.s1, c.src_mid) &&
        !alu_read_whole_accumulator(regs, dec.s1, c.src_low, c.src_mid, c.src_ext)) {
        if (dec.s1 == alu_reg_x)
            c.src_mid = regs.read(x1), c.src_low = regs.read(x0);
        else if (dec.s1 == alu_reg_y)
            c.src_mid = regs.read(y1), c.src_low = regs.read(y0);
    }
    // a1 and b1: the data word of the register-form insert.
    if (!alu_read_data_word(regs, dec.s2, c.src_low) &&
        !alu_read_whole_accumulator(regs, dec.s2, c.src_low, c.src_mid, c.src_ext)) {
        if (dec.s2 == alu_reg_a0)
            c.src_low = regs.read(a0);
        else if (dec.s2 == alu_reg_b0)
            c.src_low = regs.read(b0);
    }
    alu_shape_source(dec, c);
}

// Runs the data ALU operation `dec` (core_alu_decode of the opcode) of one
// instruction.
template <class Regs>
void core_alu_execute_decoded_on(Regs &regs, const alu_decoded &dec, uint32_t opcode,
                                 uint32_t ext_word, uint32_t entry_flags, uint32_t sr_value) {
    using namespace alu_regno;
    uint32_t image = core_sr_to_csim(sr_value);
    alu_ctx c = {};
    core_alu_load_operands(regs, dec, opcode, ext_word, entry_flags, c);
    c.dst_low &= ~0xFFu, c.dst_mid &= ~0xFFu, c.src_low &= ~0xFFu, c.src_mid &= ~0xFFu;
    core_alu_ops[dec.op].run(c, image);

    switch (dec.d_out) {
    case alu_reg_a1:
        regs.write(a1, c.res_mid);
        break;
    case alu_reg_b1:
        regs.write(b1, c.res_mid);
        break;
    case alu_reg_a:
        alu_write_accumulator(regs, a0, c.res_low, c.res_mid, c.res_ext);
        break;
    case alu_reg_b:
        alu_write_accumulator(regs, b0, c.res_low, c.res_mid, c.res_ext);
        break;
    default:
        break;
    }
    if (!(entry_flags & alu_entry_keep_sr)) regs.write(sr, core_sr_from_csim(image));
}

// Runs the data ALU operation of one instruction; returns nothing.
template <class Regs>
void core_alu_execute_on(Regs &regs, uint32_t opcode, uint32_t ext_word, uint32_t entry_flags,
                         uint32_t sr_value) {
    alu_decoded dec;
    core_alu_decode(opcode, dec);
    core_alu_execute_decoded_on(regs, dec, opcode, ext_word, entry_flags, sr_value);
}

// Runs the data ALU operation of one instruction on the register file of the
// instruction-level model (`pipe_read_register`, `pipe_write_register`:
// result writes are deferred to the end of the instruction).  Entry flags:
// alu_entry_keep_sr, alu_entry_norm_left, alu_entry_norm_right.
void core_alu_execute(uint32_t opcode, uint32_t ext_word, uint32_t entry_flags, uint32_t sr);
// The same with the operation decoded already (core_alu_decode of the opcode).
void core_alu_execute_decoded(const alu_decoded &dec, uint32_t opcode, uint32_t ext_word,
                              uint32_t entry_flags, uint32_t sr);
// The plain shape of a decoded operation that core_alu_execute_plain runs:
// no immediate or norm, an accumulator both read and written, S1 (or S) and
// S2 one register word each.  0 for other shapes, else S1's code and whole
// register in bits 0-15 and S2's in bits 16-31.
uint32_t core_alu_plain(const alu_decoded &dec);
// core_alu_execute_decoded(dec, opcode, ext_word, 0, sr) of an operation of
// plain shape `plain` (the opcode and extension word give it nothing).
void core_alu_execute_plain(const alu_decoded &dec, uint32_t plain, uint32_t sr);
// The form core_alu_execute_plain runs a plain-shape operation in, 0-5: bit
// 0 the accumulator (b), form >> 1 the operation (0 a multiply-accumulate,
// 1 a multiply, 2 any other, or a multiply whose S2 low word is cleared).
// A fixed fact of the decode, so that a caller that keeps decodes keeps it
// too.
uint32_t core_alu_plain_form(const alu_decoded &dec);
// core_alu_execute_plain of an operation whose form core_alu_plain_form
// gives.
void core_alu_execute_plain_form(uint32_t form, const alu_decoded &dec, uint32_t plain,
                                 uint32_t sr);
