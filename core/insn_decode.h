// The instruction decoder: one program word (and the word after it) of the
// dogwood core into a `decoded_insn` record.
//
// Decoding runs in three steps: the class of the word (core/insn_class.h), the
// legality check (core/insn_check.h) and the class's field extractor from
// `core_insn_decoders`, which fills the kind, the operand descriptors, the
// condition and the flags.  The decoder reads no registers and no memory.
#pragma once

#include <cstdint>

#include "core/insn_class.h"
#include "core/insn_cond.h"
#include "core/insn_kind.h"

// Operand modes of `insn_operand`.
enum insn_operand_mode : int32_t {
    opm_none = 0,
    opm_post_dec_n = 1, // (Rn)-Nn
    opm_post_inc_n = 2, // (Rn)+Nn
    opm_post_dec = 3,   // (Rn)-
    opm_post_inc = 4,   // (Rn)+
    opm_indirect = 5,   // (Rn)
    opm_indexed_n = 6,  // (Rn+Nn), Rn unchanged
    opm_pre_dec = 8,    // -(Rn)
    opm_absolute = 9,   // value is the address
    opm_immediate = 10, // value is the operand
    opm_register = 12,  // reg; value is added when the register is read
    opm_displaced = 13, // (Rn+value), Rn unchanged
};

// Memory space of an operand; none means the operand is the address itself
// (jump targets, lua, plock).
enum insn_operand_space : int32_t {
    ops_none = 0,
    ops_x = 1,
    ops_y = 2,
    ops_p = 3,
};

struct insn_operand {
    int32_t mode;      // insn_operand_mode
    int32_t reg;       // core_reg code, or a decoded-only code (core/core_reg.h)
    int32_t value;     // address, immediate, displacement or bit number
    int32_t space;     // insn_operand_space
    int32_t no_update; // 1: the address register is not post-updated
};

// Bits of decoded_insn::flags.
enum insn_flag : int32_t {
    insn_flag_uu = 0x04,       // both multiply sources unsigned (with 0x08)
    insn_flag_su = 0x08,       // second multiply source unsigned
    insn_flag_alu = 0x20,      // carries a data-ALU operation
    insn_flag_two_word = 0x40, // the extension word was consumed
    insn_flag_parallel = 0x80, // parallel-move form
    insn_flag_cache = 0x100,   // cache-control instruction
};

struct decoded_insn {
    int32_t kind;                 // insn_kind; 0 for a plain move
    int32_t form;                 // 0, or insn_if / insn_ifu
    insn_operand alu_operand[4];  // data-ALU operands: sources, then destination
    insn_operand move_operand[4]; // transfers: [0] to [1], [2] to [3]
    int32_t cond;                 // cond_code, or cc_always
    int32_t flags;                // insn_flag bits
    int32_t sign;                 // multiplies: +1 or -1 (negated product); vsl: 0 or 0x10
    int32_t opcode;               // the instruction word, set by the caller
    int32_t ext_word;             // the following word, set by the caller
};

// Decodes d.opcode (with d.ext_word) under the given sr and omr.  Returns 1
// when the instruction is legal, else 0: an undefined or illegal word comes
// back as a nop (kind insn_nop, nothing else filled); a PC-relative word while
// omr PCD is set is decoded in full, sets 0x4 in *illegal_flags and returns 0.
// `derivative` is the device type's derivative bit, passed to the check.
int core_decode_insn_on(decoded_insn &d, uint32_t sr, uint32_t omr, uint32_t derivative,
                        uint32_t *illegal_flags);

// The same for the current device type.
int core_decode_insn(decoded_insn &d, uint32_t sr, uint32_t omr, uint32_t *illegal_flags);

// Clears the record for a new decode, keeping opcode and ext_word.
void core_decoded_insn_clear(decoded_insn &d);

// Illegal-program flag raised for a PC-relative instruction under PCD.
constexpr uint32_t illegal_pc_relative_pcd = 0x4;

// The field extractor of one class.  Extractors that consume the extension
// word take it from d.ext_word and set insn_flag_two_word.
using insn_extractor = void (*)(uint32_t op, decoded_insn &d);

struct insn_decoder_row {
    int16_t cls;            // insn_class; the row's index
    insn_kind kind;         // the kind set before extraction (the extractor may change it)
    insn_extractor extract; // never nullptr
};

extern const insn_decoder_row core_insn_decoders[insn_class_count];
