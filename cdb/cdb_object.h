// Reading and writing the target objects that C values designate.
#pragma once

#include <cstdint>

#include "cdb/cdb_value.h"

// Reads the object that a value designates into its words (a value that
// is not an lvalue is left as it is, except a read-only device register):
// 1 done, 0 failed after a message.
int cdb_fetch_value(cdb_value *v);
// Writes the value's words into the object it designates: 1 done, 0
// failed after a message (a value that is not an lvalue is an internal
// error).  Bit fields and named registers are read back, so the value
// then holds what the object holds.
int cdb_store_value(cdb_value *v);

// The location of a frame-relative object (auto or argument): its
// absolute address and memory space.  The first argument is not used.
// 1 done, 0 after a message when the frame cannot be read.
int cdb_auto_address(int32_t space, int32_t offset, int32_t *out_space, uint32_t *out_address);

// A leaf for a device register named with "$" in an expression, or null
// after its message: typed by the name's pattern or the register's width,
// not an lvalue when the register is read-only, refused when it is
// write-only.
cdb_node *cdb_register_node(const char *name);
