// The data ALU's register-file port on the instruction-level register file:
// reads and accumulators through the deferred queue, sr stored at once.
#pragma once

#include <cstdint>

#include "core/alu_exec.h"
#include "core/alu_mul.h"
#include "core/pipe_regs.h"

struct pipe_regs_port {
    uint32_t read(uint32_t code) { return pipe_read_register(code); }
    void write(uint32_t code, uint32_t value) {
        if (code == alu_regno::sr)
            pipe_store_now(code, value);
        else
            pipe_write_register(code, value);
    }
    void read_accumulator(uint32_t low, uint32_t &w0, uint32_t &w1, uint32_t &w2) {
        pipe_read_accumulator(low, w0, w1, w2);
    }
    void write_accumulator(uint32_t low, uint32_t w0, uint32_t w1, uint32_t w2) {
        pipe_write_accumulator(low, w0, w1, w2);
    }
};

// pipe_read_register of a plain shape's source word (core_alu_plain) whose
// whole register is known.
inline uint32_t alu_port_read_word(uint32_t code, uint32_t whole) {
    uint32_t *flags = pipe_binding.flags;
    flags[code] |= reg_mark_read;
    flags[whole] |= reg_mark_read;
    return pipe_binding.ctx->regs[code] &= pipe_binding.masks[code];
}

// A multiply (`accumulate`: a multiply-accumulate) of plain shape `plain`
// on accumulator `low` (reg_a0 or reg_b0) with sr `sr`, run inline:
// core_alu_execute_decoded of the decode as the plain entry runs it.  With
// `at_once` the caller has found what pipe_write_accumulator_sr asks before
// it stores the accumulator at once, and takes the three entries off the
// queue's room (the accumulator is then stored without asking again).
template <uint32_t low, bool accumulate, bool at_once>
inline __attribute__((always_inline)) void alu_port_multiply(const alu_decoded &dec, uint32_t plain,
                                                             uint32_t sr) {
    uint32_t d_low, d_mid, d_ext;
    pipe_peek_accumulator(low, d_low, d_mid, d_ext);
    uint32_t s1 = alu_port_read_word(plain & 0xff, (plain >> 8) & 0xff);
    uint32_t s2 = alu_port_read_word((plain >> 16) & 0xff, plain >> 24);
    // The source shaping reaches a product only by clearing S2, which these
    // forms never have (core_alu_plain_form).
    sr = alu_mul::multiply_direct<accumulate>(s1, s2, dec.plus, d_low, d_mid, d_ext, sr);
    if constexpr (at_once)
        pipe_store_accumulator_sr(low, d_low, d_mid, d_ext, sr);
    else
        pipe_write_accumulator_sr(low, d_low, d_mid, d_ext, sr);
}
