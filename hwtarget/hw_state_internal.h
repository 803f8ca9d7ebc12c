// Shared between the writer and the reader of the hardware state file.
#pragma once

#include <cstdint>

#include "kernel/dev_type.h"
#include "kernel/mem_space.h"

constexpr const char *hw_state_banner = "QUILLON DOGCOREF Testbed: VERSION 6.4.0 02-26-2002";
constexpr int hw_stack_levels = 16;
constexpr uint32_t hw_state_block = 256; // words a memory request at most

// Where a region's words start on the chip (16 bits on the types that
// compare addresses in 16 bits).
uint32_t hw_state_region_start(const dev_type *type, const mem_region &row);
// Words a value of the region: 2 in the long spaces (Y then X), else 1.
uint32_t hw_state_region_value_words(const dev_type *type, const mem_region &row);
