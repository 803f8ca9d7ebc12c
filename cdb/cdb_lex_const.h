// Leaf nodes for the constants and type names that the lexer hands the
// parser, with values in the target's word format (cdb_params).  Each
// gives null when memory runs out; the floating constant also after
// "float constant exceeds range".
#pragma once

#include <cstdint>

#include "cdb/cdb_value.h"

// Token texts as the scanner rules match them.
cdb_node *cdb_int_constant_node(const char *text);
cdb_node *cdb_float_constant_node(const char *text);
cdb_node *cdb_char_constant_node(const char *text);
// Leaves from symbol entries: an enumeration constant (type 11) and a
// typedef name (the typedef's type, tag and dimensions).
cdb_node *cdb_enum_constant_node(int32_t entry);
cdb_node *cdb_typedef_node(int32_t entry);
