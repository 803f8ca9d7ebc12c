// Pieces of the fast-mode step that the kept step, its handlers and the
// tight loop's shape handlers share: the start of a step whose
// arbitration found nothing, and the multiply-accumulate with its two
// parallel reads into x and y words, stored at once as the apply of the
// write queue would store and mark them.
#pragma once

#include <cstdint>

#include "core/alu_pipe_port.h"
#include "core/fast_sim.h"
#include "core/pipe_regs.h"
#include "pipeline/pipe_ws.h"

// The step's start where the arbitration finds nothing and the pc register
// and the device's pc hold pc already.
inline __attribute__((always_inline)) void fsim_quiet_start(cycle_ctx *c, uint32_t pc) {
    c->sig.irq_take = 0;
    pipe_ws_reset(c);
    c->lat.cm_pc = pc;
    c->sig.wide_access = 0;
    fsim_cur.pc = pc;
    c->insn_pc = pc;
}

// Whether a register the pair's short path stores at once has output files
// (address registers rc0 and rc1, data words dc0 and dc1, accumulator
// `low`): then nothing may be stored before the apply.
template <uint32_t low>
inline bool fsim_pair_outputs(const uint32_t *flags, uint32_t rc0, uint32_t rc1, uint32_t dc0,
                              uint32_t dc1) {
    // An accumulator's whole register comes right before its low word.
    static_assert(reg_a == reg_a0 - 1 && reg_b == reg_b0 - 1);
    return (flags[rc0] | flags[rc1] | flags[dc0] | flags[dc1] | flags[reg_x] | flags[reg_y] |
            flags[reg_sr] | flags[low] | flags[low + 1] | flags[low + 2] | flags[low - 1]) &
           reg_has_output;
}

// The pair's data ALU operation on accumulator `low` and then its two
// transfers of the words read (the first in the low half), after the data
// ALU's reads of x and y.
template <uint32_t low>
inline __attribute__((always_inline)) void fsim_pair_finish(const fsim_insn &in, uint64_t words) {
    const decoded_insn &d = in.d;
    uint32_t *regs = pipe_binding.ctx->regs;
    uint32_t *flags = pipe_binding.flags;
    const uint32_t *masks = pipe_binding.masks;
    uint32_t code0 = uint32_t(d.move_operand[1].reg), code1 = uint32_t(d.move_operand[3].reg);
    alu_port_multiply<low, true, true>(in.alu, in.alu_plain, regs[reg_sr]);
    regs[code0] =
        (((uint32_t(words) + uint32_t(d.move_operand[0].value)) & 0xffff) << 8) & masks[code0];
    flags[code0] |= reg_mark_written;
    flags[reg_x] |= reg_mark_written;
    regs[code1] = (((uint32_t(words >> 32) + uint32_t(d.move_operand[2].value)) & 0xffff) << 8) &
                  masks[code1];
    flags[code1] |= reg_mark_written;
    flags[reg_y] |= reg_mark_written;
}
