// Cycles that the data-ALU interlock holds an instruction whose parallel
// move names an accumulator that the operation one instruction ahead is
// still computing, as the cycle model produces them: the instruction-level
// timing rules charge these cycles for the same pairs.
#pragma once

#include <cstdint>

struct dalu_hazard_row {
    const char *name;
    uint32_t opcode; // the operation ahead
    int src_code;    // move code of the instruction behind reading a register, -1 none
    int dst_code;    // move code writing a register, -1 none
    int held;        // cycles dalu_stall holds the second half
};

// clang-format off
inline constexpr dalu_hazard_row dalu_hazard_cycles[] = {
    {.name = "move reads the accumulator written",    .opcode = 0x200040, .src_code = 14, .dst_code = -1, .held = 1},
    {.name = "move reads the long form of it",        .opcode = 0x200040, .src_code = 2,  .dst_code = -1, .held = 1},
    {.name = "move reads a part of it",               .opcode = 0x200040, .src_code = 12, .dst_code = -1, .held = 1},
    {.name = "move reads the other accumulator",      .opcode = 0x200040, .src_code = 15, .dst_code = -1, .held = 0},
    {.name = "move reads a data register",            .opcode = 0x200040, .src_code = 4,  .dst_code = -1, .held = 0},
    {.name = "move writes a0 after a logical op",     .opcode = 0x200076, .src_code = -1, .dst_code = 8,  .held = 1},
    {.name = "move writes a2 after a logical op",     .opcode = 0x200076, .src_code = -1, .dst_code = 10, .held = 1},
    {.name = "move writes a1 after a logical op",     .opcode = 0x200076, .src_code = -1, .dst_code = 12, .held = 0},
    {.name = "move writes a0 after an arithmetic op", .opcode = 0x200040, .src_code = -1, .dst_code = 8,  .held = 0},
};
// clang-format on
