// What the value conversions read from their source: integral sources
// as a sign and a magnitude, floating sources as a host double.
#pragma once

#include <cstdint>

#include "cdb/cdb_arith.h"
#include "cdb/cdb_value.h"

// Signed integral types (char, short, int, enum, enum member, long).
bool cdb_is_signed_integral(cdb_type t);

// The host double of a float or double source, from the slot its core
// keeps it in (split words, fval, or dval for a double on 710 and 716).
double cdb_real_of(const cdb_value *src);

// An integral source as sign and magnitude: one word, or on the two-word
// cores a (low, high) pair for long and unsigned long.
struct cdb_int_source {
    cdb_pair magnitude;
    bool negative;
    bool two_words;
};
cdb_int_source cdb_int_source_of(const cdb_value *src);
