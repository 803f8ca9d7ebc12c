// The block movers between a peripheral data register in X peripheral
// space and a buffer in internal Y memory: the `dma` channel (dma.cpp,
// with wait states and packing) and its simpler sister `dpd` (dpd.cpp).
// What both share lives here: where their words lie, the control register
// and its write path, the memory accesses on the core's cycle context, the
// address advance, the count check and the end of a block, the two
// interrupt requests, reset and the debugger's register access.
//
// Control register (`dcra` of dma, `dcr` of dpd):
//
//   15 DPE  14 TE  13 WCIE  12 TCIE  11 DAUTO  10 -  9-7 PRQ  6-0 PA
//
// PA names the peripheral register at $FF80 OR PA; PRQ 0 to 3 select bit
// 0 to 3 of the device's DMA request word (1 bbp receive data full, 2 bbp
// transmit data empty, 4 sap receive data full, 8 sap transmit data
// empty), PRQ 4 to 7 select nothing.
//
// Packing register (`dcrb`, dma only):  4 PDA  3-2 PPM  1 PBO  0 PKE.
//
// Every private word may come from a state file and hold anything: each
// is cut to its field where it is used, and a machine state outside the
// table counts as idle.
#pragma once

#include <cstdint>

#include "periph/periph.h"

constexpr uint32_t dcr_pa = 0x7f, dcr_prq_shift = 7, dcr_prq = 0x7, dcr_dauto = 0x800,
                   dcr_tcie = 0x1000, dcr_wcie = 0x2000, dcr_te = 0x4000, dcr_dpe = 0x8000;
constexpr uint32_t dcrb_pke = 0x1, dcrb_pbo = 0x2, dcrb_ppm_shift = 2, dcrb_ppm = 0x3,
                   dcrb_pda = 0x10;
// Phase code of the core's cycle context for a channel's accesses.
constexpr uint32_t dma_access_phase = 0x1100;
// The peripheral data registers a channel reaches.
constexpr uint32_t dma_periph_page = 0xff80;

// Where a model keeps its registers and private words in its state block.
struct dma_words {
    int8_t dbsr, dwcr, dacn, dbar, dcr; // registers
    int8_t latch;                       // data latch
    int8_t remaining;                   // remaining count (a signed count)
    int8_t tc_req, wc_req;              // terminal-count and word-count requests
    int8_t enabled;                     // DPE latch: set by a write with DPE, cleared by reset
    int8_t te;                          // TE latch
    int8_t state;                       // machine state
    int8_t addr;                        // current address
};

// The write path of register `r` (program writes): the control register
// latches DPE and TE (with the current address and the remaining count)
// or clears the TE latch; then the register takes the value under its
// writable mask and gets the change marks.
void dma_write_reg(const dma_words &m, int group, int r, uint32_t value);

// One access on the core's cycle context, its phase code replaced for the
// access and restored after: a read of X peripheral space passes access
// flag 1 (a data register read has its side effects), a store reaches the
// memory output files and the memory display as a program store does.
uint32_t dma_read(int32_t space, uint32_t addr);
void dma_write(int32_t space, uint32_t addr, uint32_t value, uint32_t phase);

// The peripheral register the control register names.
inline uint32_t dma_periph_addr(const uint32_t *w, const dma_words &m) {
    return dma_periph_page | (w[m.dcr] & dcr_pa);
}
// The request bit that PRQ selects, 0 for PRQ 4 to 7.
inline uint32_t dma_request_bit(const uint32_t *w, const dma_words &m) {
    uint32_t prq = w[m.dcr] >> dcr_prq_shift & dcr_prq;
    return prq < 4 ? 1u << prq : 0;
}
// `dacn` takes the current address (change marks), which moves on by one,
// and the remaining count goes down by one.
void dma_advance(const dma_words &m, int group, uint32_t *w);
// The count check: the word-count request when `dwcr` equals the remaining
// count and WCIE is set.  True when the block is done: the remaining count
// reached or passed 0 (a packed block counts two memory words a
// peripheral word, so an odd one steps from 1 to -1).
bool dma_count_check(const dma_words &m, int group, uint32_t *w);
// The end of a block: TCIE sets the terminal-count request; with DAUTO the
// block starts again at `dbar` (true: wait for the next request), without
// it the control register is written with TE clear and the TE latch is
// cleared (false: back to idle).
bool dma_block_end(const dma_words &m, int group, uint32_t *w);

// The interrupt vectors of an instance: terminal count, word count two
// above.  A row whose vector is the channel's time-out vector (the second
// channel's $C8, one below its terminal count) starts two higher.
int32_t dma_tc_vector(int group);
int32_t dma_pending_vector(const dma_words &m, int group);
void dma_take_request(const dma_words &m, int group, int32_t vector);

// Reset of what both models clear: the registers but `dacn`, the DPE and
// TE latches, the machine state and both requests (no change marks).
void dma_reset_common(const dma_words &m, int group);
