// The operations of the `dma` and `dpd` channel models (dma.cpp, dpd.cpp),
// which dma_regs.cpp puts into their operations tables beside the
// register tables, and the packing steps of `dma` on their own.
#pragma once

#include <cstdint>

#include "periph/dma_channel.h"

void dma_clock(int group);
uint32_t dma_clock_idle(int group);
void dma_clock_skip(int group, uint32_t calls);
void dma_reset(int group, int kind, int32_t arg);
int dma_get_reg(int group, int r, uint32_t *out);
int dma_set_reg(int group, int r, const uint32_t *value);
void dma_read_x(int group, uint32_t address, uint32_t *out, int flag);
int dma_write_x(int group, uint32_t address, uint32_t value, int flag);
void dma_read_y(int group, uint32_t address, uint32_t *out, int flag);
int dma_write_y(int group, uint32_t address, uint32_t value, int flag);
int32_t dma_irq_pending(int group);
void dma_irq_ack(int group, int32_t vector);

// Packing with `dcrb` bits (PKE set).  Peripheral to memory: the memory
// word of half 0 (stored first) or 1 of peripheral word `v`.  Memory to
// peripheral: the latch after memory word `m` of half 0 (`latch` unused)
// or 1 (`latch` from half 0).  `nibble` is the phase of pack mode 3, which
// turns over whenever that mode's nibble form is used.
uint32_t dma_unpack_half(uint32_t v, uint32_t dcrb, int half, uint32_t *nibble);
uint32_t dma_pack_half(uint32_t latch, uint32_t m, uint32_t dcrb, int half, uint32_t *nibble);

void dpd_clock(int group);
uint32_t dpd_clock_idle(int group);
void dpd_clock_skip(int group, uint32_t calls);
void dpd_reset(int group, int kind, int32_t arg);
void dpd_read_x(int group, uint32_t address, uint32_t *out, int flag);
int dpd_write_x(int group, uint32_t address, uint32_t value, int flag);
int32_t dpd_irq_pending(int group);
void dpd_irq_ack(int group, int32_t vector);
