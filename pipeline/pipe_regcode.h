// Register codes of the cycle model and the four register-code ports.
//
// Instructions name registers by 6-bit codes; data-ALU moves by 4-bit
// codes.  Four ports of the first half cut the codes of the instruction in
// decode out of dec_check_word (w below) as control word M1 says:
//
//     port  cut enable  literal (enable clear)  candidates          selects
//     1     M1 19       M1 7-12                 1a 1b 1c from w     M1 10 11 12
//     2     M1 20       M1 13-18                2a 2b 2c            M1 18 16 17
//     3     M1 31       M1 21-24                3a 3b (4-bit)       M1 24 25
//     4     M1 32       M1 26-29                4a 4b (4-bit)       M1 29 30
//
// Ports 1 and 2 serve the first move and control-register moves (codes
// 1-15 go to the data ALU's first move, 16-63 to the register port),
// ports 3 and 4 the data ALU's second move.  In each pair the first port
// names the register written, the second the register read.
#pragma once

#include <cstdint>

#include "core/core_reg.h"
#include "pipeline/cycle_ctx.h"

// 6-bit register code -> core_reg (0 none; 67 and above internal).
// clang-format off
inline constexpr uint8_t pipe_reg_code_table[64] = {
    0,  0,  76, 77, reg_x0, reg_x1, reg_y0, reg_y1,                       // 0-7
    reg_a0, reg_b0, reg_a2, reg_b2, reg_a1, reg_b1, 78, 79,               // 8-15
    reg_r0, reg_r1, reg_r2, reg_r3, reg_r4, reg_r5, reg_r6, reg_r7,       // 16-23
    reg_n0, reg_n1, reg_n2, reg_n3, reg_n4, reg_n5, reg_n6, reg_n7,       // 24-31
    reg_m0, reg_m1, reg_m2, reg_m3, reg_m4, reg_m5, reg_m6, reg_m7,       // 32-39
    68, 67, reg_ep, 0, 0, 0, 0, 0,                                        // 40-47
    reg_vba, reg_sc, 74, 75, 0, 0, 0, 0,                                  // 48-55
    reg_sz, reg_sr, reg_omr, reg_sp, reg_ssh, reg_ssl, reg_la, reg_lc,    // 56-63
};

// 4-bit data-ALU register code -> core_reg; 78 and 79 are the whole
// accumulators A and B as the data ALU names them, 1 and 5 their long
// form (a and b moved as two words).
inline constexpr uint8_t pipe_dalu_code_table[16] = {
    0, 0, reg_a, reg_b, reg_x0, reg_x1, reg_y0, reg_y1,
    reg_a0, reg_b0, reg_a2, reg_b2, reg_a1, reg_b1, 78, 79,
};
// clang-format on

constexpr uint32_t pipe_acc_a = 78, pipe_acc_b = 79;
// The read port's number for a control-register code that names no
// register: past the register file, it reads as 0 (no register, no word).
// pipe_code_empty is such a code, for a register field that names none.
constexpr uint8_t pipe_reg_empty = 127;
constexpr uint32_t pipe_code_empty = 52;
static_assert(pipe_reg_empty >= core_reg_words);
// Port 1's literal for the count of a rep or do read from memory: a code
// that names no register, so the read's word only comes down to the loop
// terms (cycle_ctx::loop_count_word: pipe_loop_count_due once the code is
// classed for the write, then the word with pipe_loop_count_kept set).
constexpr uint32_t pipe_code_loop_count = 43;
// The register code of sr.
constexpr uint32_t pipe_code_sr = 57;
constexpr uint32_t pipe_loop_count_kept = 0x1000000;
constexpr uint32_t pipe_loop_count_due = 0x2000000; // the word comes in the next first half

// The register a port code names: codes 1-15 of ports 1 and 2 are data-ALU
// codes; ports 3 and 4 carry data-ALU codes only.
inline uint32_t pipe_port_reg(int port, uint32_t code) {
    if (port >= 3 || (code & 0x30) == 0) return pipe_dalu_code_table[code & 0xf];
    return pipe_reg_code_table[code & 0x3f];
}

// Rule of the ports in the first half's second pass: the cut (enable set)
// or literal (enable clear) code of each port, then the classification
// of the four codes.  The second half puts the selected codes back to
// their defaults and clears code_default_off.
void pipe_register_code_ports(cycle_ctx *ctx);
