// The address units of the cycle model: register selection from an
// instruction's effective-address fields, the next-stage selections, the
// address arithmetic, the classification of data addresses and the reset
// values.
//
// Unit 1 works with r0-r3, n0-n3, m0-m3 and the internal registers 68
// (address) and 70 (offset); unit 2 with r4-r7, n4-n7, m4-m7, 67 and 69.
// Internal registers 71, 72 and 73 hold the constants 0, 1 and 2.
//
// Modifiers of the arithmetic (low 16 bits unless linear is forced):
//
//     0            reverse carry: carries run from bit 23 down
//     1-0x7fff     modulo m + 1 in a block aligned to the next power of two
//     0x8000-bfff  multiple wrap: bits under m & 0x7fff wrap
//     0xc000-ffff  linear
#pragma once

#include <cstdint>

#include "pipeline/cycle_ctx.h"

// Internal registers of the address units.
enum pipe_agu_reg : uint8_t {
    agu_reg_addr2 = 67, // unit 2's fixed address register
    agu_reg_addr1 = 68, // unit 1's fixed address register
    agu_reg_off2 = 69,  // unit 2's fixed offset register
    agu_reg_off1 = 70,  // unit 1's fixed offset register
    agu_reg_zero = 71,  // constant 0
    agu_reg_one = 72,   // constant 1
    agu_reg_two = 73,   // constant 2
};

// Selection forms of pipe_agu_select_unit.
enum pipe_agu_form : int {
    agu_form_fixed = 0,    // the unit's internal address and offset registers
    agu_form_internal = 1, // Rn with the unit's internal offset register
    agu_form_mode = 2,     // Rn with the offset, update and direction of the mode field
};

// Clears and sets the selection signals of both units from the effective-
// address fields of `word` (bits 8-13; with bit 23, the dual X:Y fields).
void pipe_agu_select(cycle_ctx *ctx, uint32_t word);
// One field (mode in bits 3-5, register in bits 0-2); `unit` (1 or 2)
// matters only in the fixed form.
void pipe_agu_select_unit(cycle_ctx *ctx, uint32_t field, int form, int unit);

// The selections of the next stage.
struct pipe_agu_latch_args {
    uint8_t unit1_active, unit2_active;
    uint8_t agu1_nsel, agu2_nsel, agu1_msel, agu2_msel;
    uint8_t agu_ea;
    uint8_t agu_const; // M3 bit "agu_const"
    uint8_t agu_nint, agu1_n_int, agu2_n_int;
    uint8_t force;
};
void pipe_agu_latch_select(cycle_ctx *ctx, const pipe_agu_latch_args &a);

// Address arithmetic on 24-bit values: a + n (subtract 0) or a - n
// (subtract 1) under modifier m.  `linear` forces linear arithmetic;
// `short_mode` takes the sign of the offset from bit 15 and the result to
// 16 bits (not under reverse carry); `take_linear` and `take_wrapped` pick
// the linear or the wrapped sum of a modulo update outright.
uint32_t pipe_agu_add(uint32_t a, uint32_t n, uint32_t m, int subtract, int linear, int short_mode,
                      int take_linear, int take_wrapped);
// The 24 bits of `word` in reverse order.
uint32_t pipe_bit_reverse(uint32_t word);

// Classifies the data addresses of both units (X and Y access flags per
// unit) into the outside, low, external and valid signals.
void pipe_classify_data_addr(cycle_ctx *ctx, uint32_t a1, uint32_t a2, int x_by_1, int y_by_1,
                             int x_by_2, int y_by_2, int short_mode);
