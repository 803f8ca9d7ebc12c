// The plain register-file model that stands in for a model whose own
// behaviour is not built yet (see per_generic.cpp).
#pragma once

#include "periph/periph.h"

int per_generic_get_reg(int group, int r, uint32_t *out);
int per_generic_set_reg(int group, int r, const uint32_t *value);
void per_generic_read_x(int group, uint32_t address, uint32_t *out, int flag);
int per_generic_write_x(int group, uint32_t address, uint32_t value, int flag);
void per_generic_read_y(int group, uint32_t address, uint32_t *out, int flag);
int per_generic_write_y(int group, uint32_t address, uint32_t value, int flag);

// An operations table of the plain model over a register table.
constexpr periph_ops per_generic_ops(const reg_desc *regs, uint32_t reg_count, uint32_t state_words,
                                     uint32_t io_flags) {
    return periph_ops{
        .get_reg = per_generic_get_reg,
        .set_reg = per_generic_set_reg,
        .read_x = per_generic_read_x,
        .write_x = per_generic_write_x,
        .clock = nullptr,
        .reset = nullptr,
        .irq_pending = nullptr,
        .irq_ack = nullptr,
        .io_flags = io_flags,
        .state_words = state_words,
        .reg_count = reg_count,
        .reg_table = regs,
        .req_mask = nullptr,
        .read_y = per_generic_read_y,
        .write_y = per_generic_write_y,
    };
}
