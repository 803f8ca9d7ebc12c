// Pieces of the data-ALU pipeline that both half-cycles evaluate the same
// way: the accumulator classes of the move codes, the move-to-move
// hazards, the routing of bus data into the move values, the result's
// overflow tests and the limiter output.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/core_reg.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/pipe_dalu.h"

// Accumulator classes of the move codes.  uses: a move code entering now
// (alu_code_a, alu_code_b) names a part of A (B); dst: a latched
// destination code word (xdst_code_n, ydst_code_n) is a valid part of A
// (B); dst_low: it is a0 or a2 (b0 or b2); clash: a destination and an
// entering code name the same accumulator while the second half runs.
struct dalu_classes {
    bool uses_a, uses_b, dst_a, dst_b, dst_a_low, dst_b_low;
    bool clash(bool mcdis1) const { return !mcdis1 && ((dst_a && uses_a) || (dst_b && uses_b)); }
};
dalu_classes dalu_classify(const cycle_ctx *ctx);

// Signs of the data a move brings into an accumulator and the values the
// two moves write, from the data words and the layout (16-bit data in
// bits 8-23, the extension registers whole).  Keeps what no route selects.
void dalu_route_moves(cycle_ctx *ctx);

// xsrc_eq_xdst and its companions: a move source among x0, x1, y0, y1 that
// the move before it writes.
void dalu_move_hazards(cycle_ctx *ctx);

// res_ovf8, res_ovf9, res_ovf10 of the ALU result.
void dalu_result_tests(cycle_ctx *ctx);
// The limit test of the result under the scaling mode: more than 24 bits.
// Whether stage 2 holds an operation for the data ALU.  tcc with the
// address-register transfer alone (bits 23-16 $02, bit 11 set) comes with
// kind 3 for its forced condition, but its low bits name no transfer.
inline bool dalu_stage2_valid(const cycle_dalu_signals &d, const cycle_dalu_latches &w) {
    const bool agu_tcc = (w.alu_insn_3 & 0xff0800) == 0x020800;
    return d.alu_k0_2 || d.alu_k1_2 || d.alu_k2_2 || (d.alu_k3_2 && !agu_tcc);
}

inline bool dalu_result_overflows(const cycle_dalu_signals &d) {
    return d.scale_up ? d.res_ovf10 : d.scale_down ? d.res_ovf8 : d.res_ovf9;
}

// ccr_idle: no condition-code change of the data ALU is pending this cycle.
void dalu_ccr_idle(cycle_ctx *ctx);

// The source value one move drives: the bound when the limiter decided
// one (pos: largest positive; !nneg: largest negative; top and low0 pick
// the Y word of a long move), else the shifter word scaled up, passed or
// scaled down.  `lsb` sets the lowest data bit of a scaled-up value.  A
// value no select chooses keeps `out`.
struct dalu_limit {
    bool pos, nneg, top, low0;
};
struct dalu_shift {
    bool up, none, down, lsb;
};
uint32_t dalu_x_output(uint32_t out, uint32_t sh, dalu_limit lim, dalu_shift sel, bool data16);
uint32_t dalu_y_output(uint32_t out, uint32_t sh, dalu_limit lim, dalu_shift sel, bool data16);

// The accumulator's extension and high word in the side block as a move
// reads them (for the limit and scaling tests).
const cycle_side *dalu_side(const cycle_ctx *ctx);

template <size_t N>
inline void dalu_zero(uint32_t (&w)[N]) {
    memset(w, 0, sizeof w);
}
inline void dalu_zero(alu_decoded &r) {
    r = alu_decoded{};
}

// Second half, in rule order: the move write-back (full path) and the
// ALU result write-back, then the move sources.  `adv` lets the ALU write
// back on the hold path; `go` admits the move sources.
struct dalu_writes {
    bool a2, b2; // written in this evaluation
};
dalu_writes dalu_move_write_back(cycle_ctx *ctx);
void dalu_alu_write_back(cycle_ctx *ctx, bool adv, dalu_writes moved);
void dalu_move_sources(cycle_ctx *ctx, bool full, bool adv, bool go);

// Sign-extension of an 8-bit value to 24 bits.
inline uint32_t dalu_sext8(uint32_t v) {
    v &= 0xff;
    return (v & 0x80) ? (v | 0xffff00) : v;
}
