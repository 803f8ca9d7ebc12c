// The count argument of `where`, shared by its parse and its executor.
#pragma once

#include <cstdint>

// The count word sign-extended from the data width of the current type
// (bit 15 on 16-bit types, bit 23 on 24-bit types).
long stack_where_count(uint32_t word);
