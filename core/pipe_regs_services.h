// Services of neighbouring subsystems that the register file and the core
// register groups call.  Those not built yet have stand-ins (see
// pipeline/pipe_standins.cpp and core/core_regs_standins.cpp); each owner
// deletes its stand-in when the real one lands.
#pragma once

#include <cstdint>

// Instruction-level memory access (space 0 P, 1 X, 2 Y).
uint32_t pipe_fast_read_memory(uint32_t addr, int space);
void pipe_fast_write_memory(uint32_t addr, int space, uint32_t value);

// A register with output files changed (group, register index).
void iof_put_reg(int group, int reg);
