// The data ALU's register-file port on the instruction-level register file:
// reads and accumulators through the deferred queue, sr stored at once.
#pragma once

#include <cstdint>

#include "core/alu_exec.h"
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
