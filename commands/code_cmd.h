// Helpers shared by the code commands: writing assembled words, the pc,
// word steps and address masks.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes one word; returns the address units it took (at least 1).
uint32_t code_write_word(int32_t space, uint32_t addr, uint32_t value, int byte_flag);
// Writes the words of asm_result from the address on; returns their count,
// or -1 (reported, nothing written) when a word would land nowhere.
int code_write_result(int32_t space, uint32_t addr, int byte_flag);

// The current device's pc (the device made current for the kernel).
uint32_t code_pc_now();
// Address units of one word at the address (at least 1).
uint32_t code_unit_step(int32_t space, uint32_t addr, int byte_flag);
// The address mask of the region holding the address (16 bits at most on
// types with 16-bit addresses).
uint32_t code_space_mask(int32_t space, uint32_t addr);
