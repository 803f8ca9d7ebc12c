// Wide intermediate words of the value arithmetic.
#pragma once

#include <cstdint>

// Carries bits above W of w[0] into w[1] and of w[1] into w[2], then
// stores the words within M, M and X.
void cdb_normalize_wide(const uint64_t w[3], uint32_t out[3]);
