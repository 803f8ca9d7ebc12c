// A JTAG scan chain as IEEE 1149.1 describes it: one TAP controller state
// shared by the devices on TMS and TCK, each device with an instruction
// register, BYPASS, an optional IDCODE register and the data registers of
// the chip behind it.  TMS and TDI are sampled on the rising edge of TCK,
// TDO changes on the falling edge and is driven only in Shift-DR and
// Shift-IR (it reads 1 otherwise, as a pulled-up line); TRST low holds the
// TAP in Test-Logic-Reset.
//
// Chain order: device 0 drives TDO, the last device takes TDI.  So the
// bits of a scan (bit 0 shifted first) belong to device 0 first, then to
// device 1, and so on, in what goes out and in what comes back.
//
// A chip model plugs in as a jtag_device with hooks: the TAP model owns
// the shift registers and the state machine; the chip only says what a
// capture loads and hears what an update latches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/jtag/jtag_tap.h"

// The longest data register a chip may present.
constexpr unsigned jtag_dr_max_bits = 8192;

// What a chip behind the test logic does at the TAP's capture and update
// points.  Every hook is optional; `ctx` is the device's own.
struct jtag_device_hooks {
    // Capture-IR: the value loaded into the instruction register's shift
    // stage (its low ir_length bits; a conforming device ends it in binary
    // 01).  Null: the device's fixed ir_capture.
    uint32_t (*capture_ir)(void *ctx);
    // Update-IR: `instruction` is the current instruction from now on.
    void (*update_ir)(void *ctx, uint32_t instruction);
    // Capture-DR under an instruction other than BYPASS (all ones) and the
    // device's IDCODE instruction: the width of the register the
    // instruction selects, with its captured value in `bits` (bit i in byte
    // i/8, bit i%8; room for jtag_dr_max_bits, all zero on entry).  A
    // width of 0 means no register of the chip: BYPASS stands in.
    unsigned (*capture_dr)(void *ctx, uint32_t instruction, uint8_t *bits);
    // Update-DR of a register that capture_dr presented: the bits it holds
    // after the shift, in the same layout.
    void (*update_dr)(void *ctx, uint32_t instruction, const uint8_t *bits, unsigned width);
    // The TAP entered Test-Logic-Reset (by TMS or by TRST); the instruction
    // is IDCODE (or BYPASS) again.
    void (*reset)(void *ctx);
};

// One device as it is plugged into a chain.
struct jtag_device {
    const char *name = "";
    unsigned ir_length = 4;          // 2 to 32 bits
    uint32_t ir_capture = 1;         // Capture-IR value when no hook gives one
    uint32_t idcode = 0;             // 0: no IDCODE register, BYPASS after reset;
                                     // otherwise bit 0 is 1 as the standard asks
    uint32_t idcode_instruction = 0; // selects IDCODE; current after reset
    const jtag_device_hooks *hooks = nullptr;
    void *ctx = nullptr;
};

// A device's test logic inside the chain.
enum jtag_dr_kind : uint8_t { jtag_dr_bypass, jtag_dr_idcode, jtag_dr_chip };

struct jtag_chain_device {
    jtag_device desc;
    uint32_t instruction = 0;    // current (updated) instruction
    uint32_t ir_shift = 0;       // instruction register shift stage
    jtag_dr_kind dr_kind = jtag_dr_bypass;
    // The selected data register as a ring of bits (one byte each): the
    // bit at `head` is the one on the device's TDO; a shift replaces it by
    // the device's TDI and moves on, so register bit j is at (head + j) mod width.
    unsigned dr_width = 1, dr_head = 0;
    std::vector<uint8_t> dr_ring;
};

struct jtag_chain {
    std::vector<jtag_chain_device> devices;
    jtag_tap_state state = jtag_test_logic_reset;
    bool tck = false, trst = true;
    bool tdo = true;                 // the level on the chain's TDO pin
    uint64_t rising_edges = 0;       // TCK periods the TAP controller saw
    std::vector<uint8_t> packed;     // bits handed to the chip hooks
    std::size_t packed_dirty = 0;    // bytes of `packed` that may be non-zero
};

// Adds a device at the TDI end of the chain; its index, or -1 when its
// description breaks the standard (IR length, IDCODE bit 0, an IDCODE
// instruction of all ones).
int jtag_chain_add(jtag_chain &c, const jtag_device &d);

// Pin level: the levels on TCK, TMS, TDI and TRST now (edges are taken from
// the change of TCK), and the level on TDO.
void jtag_chain_pins(jtag_chain &c, bool tck, bool tms, bool tdi, bool trst);
bool jtag_chain_tdo(const jtag_chain &c);

// The same pins through plain function pointers, for records that carry a
// chain as `void *` (the simulated parallel port).
void jtag_chain_drive(void *chain, int tck, int tms, int tdi, int trst);
int jtag_chain_sense_tdo(void *chain);

// Host level, for hosts that drive the chain directly.  One TCK period (TCK
// ends low, so every update has happened): the TDO level sampled at the
// rising edge is returned.
bool jtag_chain_clock(jtag_chain &c, bool tms, bool tdi);
// The shortest TMS path to `to` (no clock when the TAP is there).
void jtag_chain_goto(jtag_chain &c, jtag_tap_state to);
// A scan: Select, Capture, `bits` shifts (TDI from `out`, ones when null;
// TDO into `in` when not null, bit i in byte i/8, bit i%8, bits above the
// count cleared), Exit1 on the last bit, then the path to `end`.  A scan
// always captures: from Shift or Exit1 it first passes Update.
void jtag_chain_scan(jtag_chain &c, bool dr, unsigned bits, const uint8_t *out, uint8_t *in,
                     jtag_tap_state end);
