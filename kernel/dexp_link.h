// Services that the expression evaluator uses of the object-file and source
// modules: symbol lookup and source-line addresses of the current device.
#pragma once

#include <cstdint>

struct dexp_value;

// Resolves a symbol of the current device ("name", "scope@name"); stores its
// value and memory space (4: a plain constant) into v->addr and v->space.
// Returns the symbol's index, 0 when not found.
int coff_lookup_symbol(const char *name, dexp_value *v);
// Converts a source-line reference ("file@line" or "@line") to the address
// and memory space of that line; nonzero when found.
int src_line_to_address(const char *text, dexp_value *v, uint32_t *word);
