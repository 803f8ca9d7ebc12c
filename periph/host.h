// The host interface of the `dogwood-a` family and the general-purpose
// ports that share its pins.
//
// The DSP sees five registers (hcr, hsr, hbar, hrx, htx); the host sees
// eight byte registers (icr, cvr, isr, ivr, rxh, rxl, txh, txl) through
// three address lines or a multiplexed address phase.  The sixteen pins of
// pin group 2 serve the host bus or, bit by bit, `portb`; the host
// interface keeps its own copies of `portb`'s three registers, and its
// copy of hpcr selects its mode:
//
//   hpcr  15 HAP 14 HRP 13 HCSP 12 HDDS 11 HMUX 10 HASP 9 HDSP 8 HROD
//          6 HEN 5 HAEN 4 HREN 3 HCSEN 2 HA9EN 1 HA8EN 0 HGEN
//
//   hcr    4 HF3  3 HF2  2 HCIE 1 HTIE 0 HRIE
//   hsr    4 HF1  3 HF0  2 HCP  1 HTDE 0 HRDF
//   icr    7 INIT 5 HBEND 4 HF1 3 HF0 2 HDRQ 1 TREQ 0 RREQ
//   cvr    7 HC   6-0 HV
//   isr    7 HREQ 4 HF3  3 HF2  2 TRDY 1 TXDE 0 RXDF
#pragma once

#include <cstdint>

#include "periph/periph.h"

// State words of the host interface: the thirteen registers, then the
// model's private words.
enum host_word : int {
    host_hcr = 0,
    host_hsr = 1,
    host_hbar = 2,
    host_hrx = 3,
    host_htx = 4,
    host_icr = 5,
    host_cvr = 6,
    host_isr = 7,
    host_ivr = 8,
    host_rxh = 9,
    host_rxl = 10,
    host_txh = 11,
    host_txl = 12,
    host_cmd_cond = 15,   // host-command interrupt condition of the last clock
    host_rx_req = 16,     // receive interrupt request
    host_tx_req = 17,     // transmit interrupt request
    host_tx_wait = 18,    // a word from the host waits for hrx
    host_enabled = 21,    // HEN was seen set
    host_iprp = 22,       // IPR-P AND the row's priority mask
    host_hpcr = 23,       // copy of portb's hpcr
    host_hdr = 24,        // copy of portb's hdr
    host_hddr = 25,       // copy of portb's hddr
    host_addr_phase = 27, // a multiplexed address phase is in progress
    host_addr = 28,       // latched host address
    host_cmd_latch = 29,  // host-command request, held until acknowledged
    host_tx_word = 30,    // the word the host assembled
};
constexpr int host_reg_count = 13;
constexpr int host_state_words = 33;

constexpr uint32_t hpcr_hgen = 0x1, hpcr_ha8en = 0x2, hpcr_ha9en = 0x4, hpcr_hcsen = 0x8,
                   hpcr_hren = 0x10, hpcr_haen = 0x20, hpcr_hen = 0x40, hpcr_hrod = 0x100,
                   hpcr_hdsp = 0x200, hpcr_hasp = 0x400, hpcr_hmux = 0x800, hpcr_hdds = 0x1000,
                   hpcr_hcsp = 0x2000, hpcr_hrp = 0x4000, hpcr_hap = 0x8000;
constexpr uint32_t hcr_hrie = 0x1, hcr_htie = 0x2, hcr_hcie = 0x4, hcr_hf2 = 0x8, hcr_hf3 = 0x10;
constexpr uint32_t hsr_hrdf = 0x1, hsr_htde = 0x2, hsr_hcp = 0x4, hsr_hf0 = 0x8, hsr_hf1 = 0x10;
constexpr uint32_t icr_rreq = 0x1, icr_treq = 0x2, icr_hdrq = 0x4, icr_hf0 = 0x8, icr_hf1 = 0x10,
                   icr_hbend = 0x20, icr_init = 0x80;
constexpr uint32_t cvr_hc = 0x80;
// cvr after every reset: the default host command, vector $64.
constexpr uint32_t host_cvr_reset = 0x32;
constexpr uint32_t isr_rxdf = 0x1, isr_txde = 0x2, isr_trdy = 0x4, isr_hf2 = 0x8, isr_hf3 = 0x10,
                   isr_hreq = 0x80;

// The calls an enabled interface's catch-ups have skipped as whole rounds
// of a repeating input (for tests and measurements).
extern uint64_t host_calls_skipped;

// The address of IPR-P, whose writes the host interface watches.
constexpr uint32_t host_iprp_address = 0xfffe;

// The pins of pin group 2 that serve as general-purpose pins under hpcr.
constexpr uint32_t host_gpio_pins(uint32_t hpcr) {
    if (!(hpcr & hpcr_hgen)) return 0;
    if (!(hpcr & hpcr_hen)) return 0xffff;
    uint32_t g = 0;
    if ((hpcr & hpcr_hmux) && !(hpcr & hpcr_ha8en)) g |= 0x0200;
    if ((hpcr & hpcr_hmux) && !(hpcr & hpcr_ha9en)) g |= 0x0400;
    if (!(hpcr & hpcr_hcsen)) g |= 0x2000;
    if (!(hpcr & hpcr_hren)) g |= 0xc000;
    if (!(hpcr & hpcr_haen)) g |= 0x8000;
    return g;
}

extern const reg_desc host_regs[host_reg_count];
extern const reg_desc portb_regs[3];
extern const reg_desc portc_regs[3];
extern const reg_desc portd_regs[3];
extern const reg_desc porte_regs[3];

// The help topics `host` and `portio`.
extern const periph_title per_host_topic;
extern const periph_title per_port_topic;
