// The `dsc` serial link of dogwood-q: a Manchester-coded data link shared
// by the DSP (eight registers at X:$FFE8) and a microcontroller (ten
// registers outside the DSP's address space, written through an input
// file bound to the instance).
//
//   drxh   15 ORF   13 (set while ctrl1 bit 0 is clear)   5-3 REG   2-0 SA
//   dtxh   5-3 type   2-0 address          head   6   5-3 type   2-0 address
//   ctrl3  7 RST  6 USLC  5 DSCBUS  4 USEN  1 FBRMDIS  0 NCTTST
//   stat0  7 RSTS  0 TXI      ctrl1  0 (bit clock at full rate)
//   ctrl0  7 dscclk (holds the link)
//
// A frame lasts 128 half-bit periods of 51 cycles (32 with FBRMDIS); the
// bit clock runs four times slower while ctrl1 bit 0 is clear.  In every
// frame the strobe requests the time-slot interrupt ($24) and the frame
// sync pulses.  A message on the line:
//
//   preamble 000111 (half-bits), start bit 0,
//   28 bits: frame number (3) slot number (3) header (6) data word 0 (16),
//   32 bits: data word 1 (16) data word 2 (16),
//
// every bit sent as two half-bits, the inverse of the bit and then the bit.
// Received messages whose header type is 1 or 2 go to the DSP's receive
// registers, all others to the controller's registers (with a 3-cycle
// pulse on the controller's interrupt pin).
//
// Pins (pin group of the row): $1 rxd in, $2 txd, $4 dclkout (bit clock),
// $8 afs (frame sync), $10 adi (controller interrupt), $20 ldi (strobe).
#pragma once

#include <cstdint>

#include "periph/periph.h"

enum dsc_word : int {
    dsc_drxh = 0,
    dsc_drd0 = 1,
    dsc_drd1 = 2,
    dsc_drd2 = 3,
    dsc_dtxh = 4,
    dsc_dtd0 = 5,
    dsc_dtd1 = 6,
    dsc_dtd2 = 7,
    dsc_ctrl3 = 8,
    dsc_stat1 = 9,
    dsc_ctrl2 = 10,
    dsc_stat0 = 11,
    dsc_ctrl1 = 12,
    dsc_ctrl0 = 13,
    dsc_head = 14,
    dsc_data2 = 15,
    dsc_data1 = 16,
    dsc_data0 = 17,
    // Private words.
    dsc_ctrl3_run = 18,     // ctrl3 as the last running cycle (or a reset) saw it
    dsc_countdown = 19,     // cycles until the link comes up after RST
    dsc_half_count = 21,    // cycles left in this half-bit
    dsc_half_period = 22,   // cycles per half-bit
    dsc_sync_pos = 25,      // frame cycle of the frame sync
    dsc_strobe_pos = 26,    // frame cycle of the strobe and the time-slot request
    dsc_frame_len = 27,     // cycles per frame
    dsc_frame_count = 28,   // cycle within the frame
    dsc_rx_count = 30,      // half-bits received since the preamble
    dsc_bit_clock = 31,     // bit clock level now
    dsc_bit_clock_was = 32, // and at the last change the link acted on
    dsc_tx_state = 33,      // dsc_tx_phase
    dsc_link = 34,          // dsc_link_* bits
    dsc_tx_index = 35,      // half-bit within the part being sent
    dsc_frame_no = 36,      // 0-7
    dsc_slot_no = 37,       // 0-5
    dsc_tx_request = 38,    // dsc_req_* bits
    dsc_slot_request = 39,  // the time-slot interrupt is requested
    dsc_tx_word_a = 40,     // frame, slot, header, data word 0 (28 bits)
    dsc_tx_word_b = 41,     // data words 1 and 2 (32 bits)
    dsc_tx_from_ctrl = 42,  // the message being sent came from the controller
    dsc_rx_shift = 43,      // receive shift register
    dsc_sync_shift = 44,    // the last six half-bits seen on rxd
    dsc_pulse = 45,         // cycles the controller interrupt pin has been high
};
constexpr int dsc_reg_count = 18;
constexpr int dsc_state_words = 46;
// The first controller register; controller address 2n is register 8 + n.
constexpr int dsc_first_ctrl_reg = dsc_ctrl3;

// Bits of the registers.
constexpr uint32_t dsc_ctrl3_rst = 0x80;
constexpr uint32_t dsc_ctrl3_uslc = 0x40;
constexpr uint32_t dsc_ctrl3_dscbus = 0x20;
constexpr uint32_t dsc_ctrl3_usen = 0x10;
constexpr uint32_t dsc_ctrl3_fbrmdis = 0x2;
constexpr uint32_t dsc_ctrl3_ncttst = 0x1;
constexpr uint32_t dsc_stat0_rsts = 0x80;
constexpr uint32_t dsc_stat0_txi = 0x1;
constexpr uint32_t dsc_ctrl1_full_rate = 0x1;
constexpr uint32_t dsc_ctrl0_dscclk = 0x80;
constexpr uint32_t dsc_drxh_sa = 0x7;
constexpr uint32_t dsc_drxh_reg = 0x38;
constexpr uint32_t dsc_drxh_slow = 0x2000;
constexpr uint32_t dsc_drxh_orf = 0x8000;

// Pins, bits of the row's pin group.
constexpr uint32_t dsc_pin_rxd = 0x1;
constexpr uint32_t dsc_pin_txd = 0x2;
constexpr uint32_t dsc_pin_dclk = 0x4;
constexpr uint32_t dsc_pin_afs = 0x8;
constexpr uint32_t dsc_pin_adi = 0x10;
constexpr uint32_t dsc_pin_ldi = 0x20;

// Link flags.
constexpr uint32_t dsc_link_idle = 0x1;
constexpr uint32_t dsc_link_receiving = 0x2;
constexpr uint32_t dsc_link_for_ctrl = 0x4;
constexpr uint32_t dsc_link_for_dsp = 0x8;

// Transmit requests.
constexpr uint32_t dsc_req_dsp = 0x1;
constexpr uint32_t dsc_req_ctrl = 0x2;

// What the transmitter sends at the next half-bit.
enum dsc_tx_phase : uint32_t {
    dsc_tx_idle = 0,     // the idle pattern, 0101 again and again
    dsc_tx_preamble = 1, // three low half-bits, three high
    dsc_tx_start = 2,    // one 0 bit
    dsc_tx_first = 3,    // the 28-bit word
    dsc_tx_second = 4,   // the 32-bit word
    dsc_tx_end = 5,      // the message is out
};

constexpr int32_t dsc_vector_slot = 0x24;
constexpr uint32_t dsc_reset_cycles = 10;
// A frame is this many half-bit periods.
constexpr uint32_t dsc_frame_halves = 128;
// Value flag of a controller write parsed from an input file.
constexpr uint32_t dsc_value_ctrl = 0x8000;

extern const reg_desc dsc_regs[dsc_reg_count];

// The write path of register `r` (program writes of registers 0-7, the
// controller's writes of registers 8-17).
void dsc_write(int group, int r, uint32_t value);
void dsc_clock(int group);
uint32_t dsc_clock_idle(int group);
void dsc_clock_skip(int group, uint32_t calls);
int dsc_parse_value(const char *text, iof_file *file);
void dsc_input_value(int group, dexp_value *value);
