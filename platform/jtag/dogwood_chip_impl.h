// What the dogwood chip's test logic asks of its core side.
#pragma once

#include <cstdint>

#include "platform/jtag/dogwood_chip.h"

// The core stops in debug mode with these oscr occurrence bits; the
// pipeline registers and the resume pair are taken from the pc.
void dogwood_chip_enter_debug(dogwood_chip &chip, uint32_t occurrence);
// GO with EX: the pair runs as the instruction at the pc and the core runs.
void dogwood_chip_leave_debug(dogwood_chip &chip, uint32_t word1, uint32_t word2);
// GO: the word (and its second word) runs on the core held in debug mode.
void dogwood_chip_execute(dogwood_chip &chip, uint32_t word1, uint32_t word2);
// After a register write from outside: the core runs on at once.
void dogwood_chip_core_ready(const dogwood_chip &chip);
