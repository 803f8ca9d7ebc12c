// The `bbif` baseband interface of `dogwood-q`: a 16-bit serial
// transmitter and receiver on external clocks, and the autobuffering unit
// (ABU) that stores received words into a circular buffer in Y memory.
//
// Registers, numbered backwards from their addresses (base X:$FFA1):
//
//   index  0 dxr  1 drr  2 ar  3 bk  4 spc  5 rca  6 iwc
//   offset 6      5      4     3     2      1      0
//
//   spc   15 IQ_QI 14 UNPACK 11 RRDY 10 XRDY 9 FULL 8 HALF 6 ALTR
//          4 BRE    3 RRST    2 XRST
//
// Pins, bits of the row's pin group:
//
//   $40   xint_n   out  low for 9 cycles from each transmit word start
//   $80   rint_n   out  low for 9 cycles from each receive request
//   $100  dr       in   receive data
//   $200  fsr      in   receive frame sync
//   $400  clkr     in   receive clock, bits taken at its falling edges
//   $800  dx       out  transmit data
//   $1000 dxen_n   out  high after reset, low from the first word on
//   $2000 l1en     in   transmit enable, arms the transmitter while high
//   $4000 clkx     in   transmit clock, bits sent at its rising edges
//   $8000 .. $40000     request lines of vectors $30, $32, $34 and $36
#pragma once

#include <cstdint>

#include "periph/periph.h"

enum bbif_word : int {
    bbif_dxr = 0,
    bbif_drr = 1,
    bbif_ar = 2,
    bbif_bk = 3,
    bbif_spc = 4,
    bbif_rca = 5,
    bbif_iwc = 6,
    bbif_tx_clock = 8, // pin samples of the last clock call ...
    bbif_rx_clock = 9,
    bbif_tx_clock_before = 10, // ... and of the call before it
    bbif_rx_clock_before = 11,
    bbif_tx_enable = 12,
    bbif_tx_enable_before = 13,
    bbif_tx_state = 14, // bbif_tx_idle, bbif_tx_armed, bbif_tx_shifting
    bbif_rx_state = 15, // bbif_rx_waiting, bbif_rx_framed, bbif_rx_receiving
    bbif_tx_bit = 16,   // index of the next bit, 15 down to 0
    bbif_rx_bit = 17,
    bbif_tx_pulse = 18, // 0 idle, else cycles since the pulse started + 1
    bbif_rx_pulse = 19,
    bbif_tx_request = 20,
    bbif_rx_request = 21,
    bbif_rx_shift = 22,
    bbif_tx_shift = 23,
    bbif_iprp = 25,      // IPR-P AND the row's priority mask, as last written
    bbif_abu_count = 34, // words since the last every-iwc-words request
    bbif_tx_reset = 35,  // reset countdowns: 0 idle, else calls since XRST/RRST cleared + 1
    bbif_rx_reset = 36,
};
constexpr int bbif_reg_count = 7;
constexpr int bbif_state_words = 37;

enum bbif_tx_states : uint32_t { bbif_tx_idle = 0, bbif_tx_armed = 1, bbif_tx_shifting = 2 };
enum bbif_rx_states : uint32_t { bbif_rx_waiting = 3, bbif_rx_framed = 4, bbif_rx_receiving = 5 };

// Bits of spc.
constexpr uint32_t spc_xrst = 0x4;
constexpr uint32_t spc_rrst = 0x8;
constexpr uint32_t spc_bre = 0x10;
constexpr uint32_t spc_altr = 0x40;
constexpr uint32_t spc_half = 0x100;
constexpr uint32_t spc_full = 0x200;
constexpr uint32_t spc_xrdy = 0x400;
constexpr uint32_t spc_rrdy = 0x800;
constexpr uint32_t spc_unpack = 0x4000;
constexpr uint32_t spc_iq_qi = 0x8000;
constexpr uint32_t spc_at_reset = spc_rrdy | spc_rrst | spc_xrst; // $80C

// Pins.
constexpr uint32_t bbif_pin_xint = 0x40;
constexpr uint32_t bbif_pin_rint = 0x80;
constexpr uint32_t bbif_pin_dr = 0x100;
constexpr uint32_t bbif_pin_fsr = 0x200;
constexpr uint32_t bbif_pin_clkr = 0x400;
constexpr uint32_t bbif_pin_dx = 0x800;
constexpr uint32_t bbif_pin_dxen = 0x1000;
constexpr uint32_t bbif_pin_l1en = 0x2000;
constexpr uint32_t bbif_pin_clkx = 0x4000;
constexpr uint32_t bbif_pin_brx = 0x8000;
constexpr uint32_t bbif_pin_btx = 0x10000;
constexpr uint32_t bbif_pin_brxa = 0x20000;
constexpr uint32_t bbif_pin_bnmi = 0x40000;

// The vectors it raises (fixed, whatever the row's vector offset).
constexpr int32_t bbif_vector_rx = 0x30;
constexpr int32_t bbif_vector_tx = 0x32;
constexpr int32_t bbif_vector_abu = 0x34;
constexpr int32_t bbif_vector_nmi = 0x36;

// A pulse pin stays low for this many clock calls.
constexpr uint32_t bbif_pulse_cycles = 9;

// A program write of IPR-P, or of base + this offset, is kept in word 25.
constexpr uint32_t bbif_iprp_address = 0xfffe;
constexpr uint32_t bbif_iprp_offset = 25;

extern const reg_desc bbif_regs[bbif_reg_count];

// The operations (the table is per_bbif_ops).
int bbif_get_reg(int group, int r, uint32_t *out);
int bbif_set_reg(int group, int r, const uint32_t *value);
void bbif_read_x(int group, uint32_t address, uint32_t *out, int flag);
int bbif_write_x(int group, uint32_t address, uint32_t value, int flag);
void bbif_clock(int group);
void bbif_reset(int group, int kind, int32_t mode_pins);
int32_t bbif_irq_pending(int group);
void bbif_irq_ack(int group, int32_t vector);
uint32_t bbif_clock_idle(int group);
void bbif_clock_skip(int group, uint32_t calls);
