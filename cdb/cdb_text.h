// Type and value text of C values: the name of a value's type ("pointer
// to int", "array [10] of struct point") and its value in an output radix
// or in the natural form of its type, with the widths and escapes of the
// target's words.  Every text is built in one shared, growing buffer; a
// returned text is valid until the next formatting call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cdb/cdb_value.h"

// Output radixes (the radix letters b, d, f, h, u of the commands); any
// other value, the default -1 included, selects the natural form.
enum cdb_radix : int {
    cdb_radix_binary = 0,
    cdb_radix_decimal = 1,
    cdb_radix_fraction = 2,
    cdb_radix_hex = 3,
    cdb_radix_unsigned = 4,
    cdb_radix_natural = -1,
};

// The shared text: empty after a reset; an append grows the capacity by
// doubling, or divides it by 16 when the text is short against it.
void cdb_text_reset();
void cdb_text_append(const char *text);
const char *cdb_text_get();
size_t cdb_text_capacity();

// Reset, then the type name or the value text; the shared text.
const char *cdb_type_text(const cdb_value *v);
const char *cdb_value_text(const cdb_value *v, int radix);
// Appends without resetting.
void cdb_format_type(const cdb_value *v);
void cdb_format_value(const cdb_value *v, int radix);
// The type, ": " and the value as wrapped echo lines.
void cdb_print_typed_value(int radix, const cdb_value *v);

// Formatters of target words w[0] (least significant) .. w[2], with the
// count of words beyond the first (0, 1 or 2), on the current core.
std::string cdb_binary_text(const uint32_t w[3], int count);
std::string cdb_decimal_text(const uint32_t w[3], int count);
std::string cdb_unsigned_text(const uint32_t w[3], int count);
std::string cdb_hex_text(const uint32_t w[3], int count);
// The signed or unsigned number w1:w0 of two target words in decimal.
std::string cdb_wide_decimal_text(uint32_t w0, uint32_t w1, bool is_signed);
// "%.15e" with at least two exponent digits.
std::string cdb_exponent_text(double x);
// A single or double in the core's own format as "%.15e".
std::string cdb_float_e_text(const uint32_t w[3]);
std::string cdb_double_e_text(const uint32_t w[3]);
// The fixed-point value of the words by type, as "%.15f".
std::string cdb_fraction_text(cdb_type base, const uint32_t w[3], int count);
// A character literal between apostrophes.
std::string cdb_char_literal(uint32_t v);
// One character of a string literal (without quotes).
std::string cdb_string_char(uint32_t v);
