// One instance of the cipher coprocessor model (the Fire coprocessor behind
// the `enc` peripheral): four blocks of 32-bit words, handed to every model
// function in the order A, B, C, D.
//
//   A  391 words  previous values for edge detection, pending (value, flag)
//                 pairs of the clocked logic, scratch words
//   B  204 words  every signal, register and register-file word; B[0] is
//                 the model time (0xFFFFFFFF: not started)
//   C   46 words  the device's bus_pins record (the words the model uses)
//   D    9 words  the `enc` registers: encr4..encr1, encen, encwsr, encdtr,
//                 encadr, the latched input pin
//
// A signal is a bit field of one word; a one-bit signal is bit 0.  Inside
// the `enc` peripheral the instance is the start of its register state, so
// its word numbers are part of the saved state files:
//
//   state words  0 ..   8   D
//                9 .. 212   B
//              213 .. 603   A
//
// Only the words that more than one file of the model needs are named here.
#pragma once

#include <cstdint>

constexpr int ciph_a_words = 391;
constexpr int ciph_b_words = 204;
constexpr int ciph_c_words = 46;
constexpr int ciph_d_words = 9;

// Placement of the blocks in the `enc` register state.
constexpr int ciph_state_d = 0;
constexpr int ciph_state_b = ciph_state_d + ciph_d_words;
constexpr int ciph_state_a = ciph_state_b + ciph_b_words;
constexpr int ciph_state_words = ciph_state_a + ciph_a_words;
static_assert(ciph_state_b == 9 && ciph_state_a == 213 && ciph_state_words == 604);

// Words of block B.
constexpr int ciph_b_time = 0;         // model time
constexpr int ciph_b_dec_status = 108; // bits 0-1: the last Fire decode's fire_status
constexpr int ciph_b_bit_order = 114;  // bits 0-1: call-site selector of an operation;
                                       // bit 0 descending input, bit 1 descending output

constexpr uint32_t ciph_time_unstarted = 0xFFFFFFFF;

// The register file: 32 words of 16 bits (bits 16-31 of their B words are
// not part of the register), reached through encadr/encdtr.
//
//   word  0       control          ciph_ctrl
//   word  1       status           ciph_status
//   words 2-15    operands         ciph_opnd_0 .. ciph_opnd_13
//   words 16-31   results          ciph_res_0 .. ciph_res_15
constexpr int ciph_reg_file_words = 32;
constexpr int ciph_file_ctrl = 0;
constexpr int ciph_file_status = 1;
constexpr int ciph_file_opnd = 2; // ciph_opnd_0
constexpr int ciph_file_res = 16; // ciph_res_0

// The block-B word that holds register-file word i.
constexpr uint8_t ciph_reg_file[ciph_reg_file_words] = {
    110, 147,                                    // control, status
    115, 116, 121, 122, 123, 124, 125, 126, 127, // operands 0-8
    128, 117, 118, 119, 120,                     // operands 9-13
    129, 130, 137, 138, 139, 140, 141, 142, 143, // results 0-8
    144, 131, 132, 133, 134, 135, 136,           // results 9-15
};
