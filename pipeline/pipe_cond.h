// The condition-code test of conditional instructions, shared by both core
// models: the stage evaluations ask it with the sr of the pipeline's own
// register file, the instruction-level model with the sr it reads.
#pragma once

#include <cstdint>

// Nonzero when condition `code` (0-15) holds on the condition-code byte of
// `flags` (L E U N Z V C in bits 6-0; higher bits are ignored), else 0.
// A code that tests one set flag answers with that flag's bit (0x04 for
// eq); callers test only zero against nonzero.  Codes outside 0-15 give 0.
uint32_t pipe_cond_true(int32_t code, uint32_t flags);
