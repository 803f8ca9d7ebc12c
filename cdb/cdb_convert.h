// Conversions between the C types of the target: integer promotion and
// the usual arithmetic conversions (as cast nodes put into the tree at
// parse time), and the value conversions that cast nodes run.
//
// Ranking of the usual conversions, first match wins: long accum, accum,
// unsigned long frac, long frac, unsigned frac, frac, double, float,
// unsigned long, long with unsigned int (unsigned long on 710, long
// elsewhere), long, unsigned int, int.  Fixed point ranks above floating
// point: a frac combined with a double is computed as a frac.
#pragma once

#include "cdb/cdb_value.h"

// Check mode: char and short operands get a cast to int, unsigned char
// and unsigned short a cast to unsigned int.  0 when memory runs out.
int cdb_promote(cdb_node **slot);
// Check mode: both operands promoted and cast to their common type.
int cdb_usual_conversions(cdb_node **left, cdb_node **right);
// The node itself when it already has the type, else a new cast node
// above it; null when memory runs out.
cdb_node *cdb_insert_cast(cdb_type type, cdb_node *node);

// The operand, fetched first, converted to the target's type into the
// result's words: 1 done, 0 failed (a message where the conversion has
// one).  The result may be the operand.
int cdb_convert_value(const cdb_value *target, cdb_value *operand, cdb_value *result);

// The workers, on an operand already fetched.
int cdb_convert_to_pointer(const cdb_value *src, cdb_value *r);
int cdb_convert_to_int(const cdb_value *src, cdb_value *r, bool is_signed);
int cdb_convert_to_long(const cdb_value *src, cdb_value *r, bool is_signed);
int cdb_convert_to_float(const cdb_value *src, cdb_value *r);
int cdb_convert_to_double(const cdb_value *src, cdb_value *r);
int cdb_convert_to_long_accum(const cdb_value *src, cdb_value *r);
int cdb_convert_to_ulong_frac(const cdb_value *src, cdb_value *r);
int cdb_convert_to_long_frac(const cdb_value *src, cdb_value *r);
int cdb_convert_to_accum(const cdb_value *src, cdb_value *r);
int cdb_convert_to_ufrac(const cdb_value *src, cdb_value *r);
int cdb_convert_to_frac(const cdb_value *src, cdb_value *r);

// The size of the value's type in target words (bytes on 715) into the
// result's ival[0]: 1, or 0 after an internal-error report.
int cdb_sizeof(const cdb_value *v, cdb_value *result);
