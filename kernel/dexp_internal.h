// Steps of the expression evaluator shared by its files (not for callers).
#pragma once

#include <cstdint>

#include "kernel/dexp.h"

// Operator codes; dexp_operator_precedence gives their level (1 tightest).
enum dexp_op {
    dop_mul,
    dop_div,
    dop_rem,
    dop_add,
    dop_sub,
    dop_shl,
    dop_shr,
    dop_lt,
    dop_gt,
    dop_le,
    dop_ge,
    dop_eq,
    dop_ne,
    dop_and,
    dop_xor,
    dop_or,
    dop_land,
    dop_lor,
};
constexpr int dexp_loosest_level = 10;

dexp_value *dexp_parse_expr();
dexp_value *dexp_parse_binary(dexp_value *left, int limit);
dexp_value *dexp_parse_primary();
// Reads an operator at sv_optr (after blanks); -1 and sv_optr unchanged
// past the blanks when there is none.
int dexp_scan_operator();
int dexp_operator_precedence(int op);
// Combines left and right into left (right is freed); nullptr after an
// error, with both freed.
dexp_value *dexp_apply(uint32_t mode, int op, dexp_value *left, dexp_value *right);

// The integer words as one signed number, and back (cut to the widths).
__int128 dexp_to_wide(uint32_t mode, const dexp_value *v);
void dexp_from_wide(uint32_t mode, dexp_value *v, __int128 x);
void dexp_negate(uint32_t mode, dexp_value *v);
// false (with the error reported) for a floating operand.
bool dexp_complement(uint32_t mode, dexp_value *v);
bool dexp_truth_of(uint32_t mode, const dexp_value *v);
