// The synchronous serial port engine that the serial port models share
// (`bbp`; `sap` and `rsi` plug in the same way).  A model describes where
// its registers lie in its state block (`serial_model`) and calls the
// engine for its write paths, status reads, clock, reset and interrupts.
//
// Register bits the engine reads:
//
//   CRA  15 PSR  14-13 WL  12-8 DC  7-0 PM
//   CRB  15 REIE 14 TEIE 13 RLIE 12 TLIE 11 RIE 10 TIE 9 RE 8 TE
//        7 RCIE 6 TCIE 5 RCE 4 TCE (frame counters)  1 OF1 0 OF0
//   CRC  15 FSP 14 FSR 13-12 FSL  7 SHFD 6 CKP 5 SCKD 4-2 SCD2-0 1 MOD 0 SYN
//   SR   7 RDF 6 TDE 5 ROE 4 TUE 3 RFS 2 TFS 1 IF1 0 IF0
//   PCR  7 pin outputs and output file  5-0 pins in serial function
//
// Pins (from the lowest bit of the row's pin mask): SC0, SC1, SC2 (transmit
// frame sync), SCK (transmit clock), SRD (receive data), STD (transmit
// data).
//
// Every bit clock edge of the transmitter and of the receiver is an event:
// a rising edge 2 (0 every other pair), a falling edge 4 after a 2, else 1.
// One pair of bit periods (events 0 1 2 4) is a step of the sequencer:
// phase 0 starts a word (word start at event 1, status at event 4), phase 2
// shifts the middle bit pairs, phase 1 ends the word; phase 4 waits for TX
// in on-demand mode.  Data leaves on rising edges (events 0 and 2) and is
// sampled on falling edges.
//
// The engine's private words follow the model's registers at `priv` (see
// serial_word); every word may come from a state file and is cut to its
// field before use.
#pragma once

#include <cstdint>

#include "periph/periph.h"

// Roles of the registers a model has; the state word of each, -1 none.
enum serial_role : int {
    serial_cra,
    serial_crb,
    serial_crc,
    serial_sr,
    serial_rx,
    serial_tsr,
    serial_tx,
    serial_pdr,
    serial_prr,
    serial_pcr,
    serial_tcr, // transmit frame counter load
    serial_rcr, // receive frame counter load
    serial_role_count,
};

// Bits of the registers.
constexpr uint32_t scra_pm = 0xff, scra_dc_shift = 8, scra_dc = 0x1f, scra_wl_shift = 13,
                   scra_psr = 0x8000;
constexpr uint32_t scrb_of0 = 0x1, scrb_of1 = 0x2, scrb_tce = 0x10, scrb_rce = 0x20,
                   scrb_tcie = 0x40, scrb_rcie = 0x80, scrb_te = 0x100, scrb_re = 0x200,
                   scrb_tie = 0x400, scrb_rie = 0x800, scrb_tlie = 0x1000, scrb_rlie = 0x2000,
                   scrb_teie = 0x4000, scrb_reie = 0x8000;
constexpr uint32_t scrc_syn = 0x1, scrc_mod = 0x2, scrc_scd0 = 0x4, scrc_scd1 = 0x8,
                   scrc_scd2 = 0x10, scrc_sckd = 0x20, scrc_ckp = 0x40, scrc_shfd = 0x80,
                   scrc_fsl0 = 0x1000, scrc_fsl1 = 0x2000, scrc_fsr = 0x4000, scrc_fsp = 0x8000;
constexpr uint32_t ssr_if0 = 0x1, ssr_if1 = 0x2, ssr_tfs = 0x4, ssr_rfs = 0x8, ssr_tue = 0x10,
                   ssr_roe = 0x20, ssr_tde = 0x40, ssr_rdf = 0x80;
constexpr uint32_t spcr_outputs = 0x80;
// Pin bits relative to the row's lowest pin.
constexpr uint32_t spin_sc0 = 0x1, spin_sc1 = 0x2, spin_sc2 = 0x4, spin_sck = 0x8, spin_srd = 0x10,
                   spin_std = 0x20;

// Request bits of the engine's pending word; a model orders them (and its
// own bits from serial_req_model up) in its per_irq_source table.
constexpr uint32_t sreq_rx_exc = 0x1, sreq_rx_data = 0x2, sreq_rx_fc = 0x4, sreq_rx_last = 0x8,
                   sreq_tx_exc = 0x10, sreq_tx_last = 0x20, sreq_tx_data = 0x40, sreq_tx_fc = 0x80,
                   serial_req_model = 0x100;

// The words of one direction (transmitter or receiver), from its base.
enum serial_side_word : int {
    ss_prev_clk,  // bit clock level of the previous cycle
    ss_event,     // edge event of the cycle (serial_no_event: none)
    ss_alt,       // alternation flag: the next rising edge gives event 0
    ss_phase,     // sequencer phase 0, 1, 2 or 4
    ss_pairs,     // bit pairs left in phase 2
    ss_slots,     // slots left in the frame
    ss_last,      // the previous slot was the last of its frame
    ss_wl,        // word length latched at the word start (0-2)
    ss_dc,        // frame rate divider latched at the word start
    ss_enable,    // TE or RE latched at the last slot's word start
    ss_fs,        // frame sync level
    ss_fs_prev,   // its level in the previous cycle
    ss_detected,  // a frame sync was detected for this word
    ss_delayed,   // 1: rose, 2: and a falling edge passed (detected at the next rising one)
    ss_generated, // the generated frame sync
    ss_net,       // network slot bit (moves left per slot, 1 after the last)
    ss_startup,   // 1, 2, 3 while starting up, 0 after
    ss_gate,      // edges count once the start-up is over and the clock was low
    serial_side_words,
};
constexpr uint32_t serial_no_event = 8;

// The engine's private words, from the model's `priv`.
enum serial_word : int {
    sw_pre,         // divider pre-counter (0-7)
    sw_mod,         // divider modulus counter
    sw_iclk,        // internal clock level
    sw_pending,     // request bits (sreq_*)
    sw_iprp,        // IPR-P AND the row's priority mask
    sw_tx_word,     // the word being sent (TX at the word start)
    sw_tx_out,      // the output value of that word (-2 after a reset)
    sw_msb_mark,    // bit sent next, most significant first
    sw_lsb_mark,    // bit sent next, least significant first
    sw_tts,         // transmit in this slot
    sw_tsr_written, // TSR was written: skip the next slot
    sw_skip,        // this slot is skipped
    sw_of0,         // OF0 latched at the word start
    sw_of1,         // OF1 latched at the word start
    sw_tde_latched, // TDE at the word start
    sw_rx_shift,    // receive shift register (-2 after a reset)
    sw_rx_complete, // a received word waits for the transfer into RX
    sw_if0,         // IF0 and IF1 latched with the word
    sw_if1,
    sw_rfs,         // the word's frame sync (RFS pending)
    sw_idle,        // extension word of the last input value (-2: idle)
    sw_arm_roe,     // SR was read with ROE set: reading RX clears ROE
    sw_arm_tue,     // SR was read with TUE set: writing TX clears TUE
    sw_rx_suppress, // the receiver's first last-slot request is suppressed
    sw_touched,     // a write reached the port since its last clock
    sw_stopped_key, // what the requests of a stopped port last followed
    sw_tx_side,     // transmitter words (serial_side_word)
    sw_rx_side = sw_tx_side + serial_side_words,
    sw_used = sw_rx_side + serial_side_words,
    serial_engine_words = 79, // the block's size; words from sw_used are spare
    // Frame counters after the engine's block (models with serial_tcr).
    sw_tx_count = serial_engine_words,
    sw_rx_count,
    sw_tx_count_fs, // frame sync level at the counter's last look
    sw_rx_count_fs,
    serial_counter_words = 6, // two spare
};
static_assert(sw_used <= serial_engine_words);

// What a model tells the engine.
struct serial_model {
    int8_t word[serial_role_count]; // state word of each role, -1 none
    int32_t priv;                   // first engine word
    uint32_t pcr_mask;              // PCR bits that exist
    uint32_t dma_tx, dma_rx;        // bits in the device's DMA request word, 0 none
    const per_irq_source *irqs;     // the model's request order
    int32_t irq_count;
    // Optional: run in every running clock before the pins are sampled
    // (a model's own counter), and at every engine reset.
    void (*before_pins)(int group, uint32_t *w);
    void (*on_reset)(int group, uint32_t *w);
    // Optional with before_pins: the clock calls the model's own part can
    // miss (per_clock_idle when none), and the catch-up of that many.
    uint32_t (*own_idle)(int group, const uint32_t *w);
    void (*own_skip)(int group, uint32_t *w, uint32_t calls);
};

// The write path of register `role` (program and routed debugger writes):
// frame counter loads, the value cut to its writable mask, change marks,
// and the TSR, TX, PCR and CRB side effects.
void serial_write(const serial_model &m, int group, int role, uint32_t value);
// A write of IPR-P: the model keeps its field.
void serial_write_iprp(const serial_model &m, int group, uint32_t value);
// A model's state changed from outside its write paths (a state file read
// back): the next clock runs in full.
void serial_touch(const serial_model &m, int group);
// Side effects of program reads (access flag 1) of SR and RX.
void serial_read_sr(const serial_model &m, int group);
void serial_read_rx(const serial_model &m, int group);

void serial_clock(const serial_model &m, int group);
uint32_t serial_clock_idle(const serial_model &m, int group);
void serial_clock_skip(const serial_model &m, int group, uint32_t calls);
// The clock calls from now on whose effects the core cannot see (at
// least serial_clock_idle): bit clock edges inside a word move the pins
// and the shift registers but no status, request or file.
uint32_t serial_clock_quiet(const serial_model &m, int group);

// The engine reset (SR cleared, both directions back to their start).
void serial_engine_reset(const serial_model &m, int group);
// Reset kinds: 0 the engine reset; 1 and 2 also CRA, CRB, CRC, the port
// registers, every request, the frame counters and the divider.
void serial_reset(const serial_model &m, int group, int kind);

int32_t serial_irq_pending(const serial_model &m, int group);
int serial_irq_vectors(const serial_model &m, int group, int32_t *out);
void serial_irq_ack(const serial_model &m, int group, int32_t vector);
uint32_t serial_req_mask(const serial_model &m, int group);

// I/O file hooks of every serial model: "idle" in, "IDLE" out.
int serial_parse_value(const char *text, iof_file *file);
int serial_format_value(iof_file *file, const uint32_t *value, char *out);
constexpr uint32_t serial_idle_value = 0xfffffffe;
