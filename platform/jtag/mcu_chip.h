// The microcontroller core of the dual-core chip behind its debug port, as
// a debugger sees it through the TAP: a small model of the contract the
// MCU core driver relies on, not a simulation of the core.  It stands in
// for the chip in tests and in the Relay stand-in.
//
// The chip's one JTAG port serves both cores.  The Relay host multiplexes
// them: the dogwood DSP model sits at chain position 1 and this model at
// position 2, and host_select picks the position the scans reach (the
// 4-bit instruction 3 that brings the MCU in is sent to the chip, where
// the DSP side takes it as BYPASS; this model asks nothing of it).
//
// What the model assumes (the driver relies on each):
//   - an 8-bit instruction register holding the command byte:
//     bit 7 read | bit 6 GO | bit 5 EX | bits 4-0 select; a data scan
//     follows of the selected register's width, least significant bit
//     first.  A read presents the register at Capture-DR, a write takes it
//     at Update-DR (a pass through Pause-DR writes back what was captured);
//   - select $0B the 128-bit state chain (mcu_chain_* fields below):
//     read ($8B) captures it, write ($0B) loads it, write with GO ($4B)
//     loads it and executes its instruction field; control bit 8 ($0100)
//     set makes the instruction take its operand from the data field;
//   - select $0C with GO and EX ($6C), one data bit: 0 executes the
//     chain's instruction field once (traced execution) and stays in debug
//     mode; 1 resumes the core with the status field: a chain whose
//     instruction field is 1 restarts at the pc field by a jump (which
//     counts as one instruction in trace mode), any other chain continues
//     the pipeline it was captured from (at the pc field less the offset
//     below);
//   - select $0D the debug control register (32 bits): bit 15 requests
//     debug mode, bit 13 is trace mode: a resume in trace mode runs the
//     trace counter + 1 instructions and stops;
//   - select $0E the debug status register (16 bits): bits 0-1 the mode,
//     0 execute, 1 sleep, 2 debug;
//   - select $03 the trace counter (16 bits), $02, $04-$0A plain registers;
//   - select $18 the aux registers: data scans alternate an 8-bit
//     sub-address byte (sub << 1 | write) and the register (8 bits at
//     sub-address 1, 32 bits elsewhere); the command stays loaded;
//   - the instruction vocabulary: $1200 + $11 * n moves general register
//     n onto itself (plain: the data field := rn; loading: rn := data
//     field), on the alternate file when status bit 1 is set; $1000 +
//     $10 * k moves control register k to r0; $1810 + $10 * (k - 1) moves
//     r0 (loading: the data field) to control register k; loads $A000,
//     $C000, $8000 (r0 := the byte, half-word, word at r0) and stores
//     $B100, $D100, $9100 (r1 to the unit at r0) on a little-endian byte
//     memory; $0001 does nothing.  The data field holds the result;
//   - at a stop the pc field is the next instruction's address plus an
//     offset: 2 on the earlier core; on the later core by bits 14-15 of
//     the control field (`pc_phase`): 0 2, 1 8, 2 4, 3 6;
//   - a running core runs one instruction from memory (its vocabulary;
//     anything else does nothing) at each status read.
// Anything outside this vocabulary is recorded in `faults` and ignored.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/jtag/jtag_chain.h"

enum : uint32_t {
    mcu_chip_memory_bytes = 0x10000,
    mcu_chip_aux_count = 32,
    mcu_chip_control_regs = 13,   // 1-12 used
};

enum mcu_chip_mode : uint8_t { mcu_chip_execute = 0, mcu_chip_sleep = 1, mcu_chip_debug = 2 };

struct mcu_chip {
    // Set before use.
    bool later = false;                 // the later core's pc offsets
    uint32_t pc_phase = 0;              // control field bits 14-15 at a stop
    std::deque<uint32_t> status_script; // debug status reads served first
    int64_t hang_at_resume = -1;        // this resume (0 the first) never stops

    // The core.
    uint32_t r[16] = {}, alt[16] = {};
    uint32_t ctl[mcu_chip_control_regs] = {};
    uint32_t psr = 0;
    uint32_t pc = 0;                    // the next instruction
    std::vector<uint8_t> memory = std::vector<uint8_t>(mcu_chip_memory_bytes);
    mcu_chip_mode mode = mcu_chip_debug;

    // The debug port.
    uint32_t chain_data = 0, chain_status = 0, chain_pc = 0, chain_insn = 0, chain_control = 0;
    uint32_t dcr = 0, trace_counter = 0;
    uint32_t port[16] = {};             // plain registers by select
    uint32_t aux[mcu_chip_aux_count] = {};

    // Test logic.
    uint32_t command = 0;
    bool aux_data_next = false;
    uint8_t aux_address = 0;

    // What happened.
    uint64_t executed = 0;              // instructions run in debug mode
    uint64_t instructions = 0;          // instructions run by the program
    unsigned resumes = 0, requests = 0, stops = 0;
    std::vector<std::string> faults;
};

// Plugs the chip into a chain; the chain's device index, or -1.
int mcu_chip_attach(jtag_chain &chain, mcu_chip &chip);

// The core stops in debug mode, the chain taking its state.
void mcu_chip_stop(mcu_chip &chip);

// Memory as the core sees it (little-endian, addresses wrap at 64 KiB).
uint32_t mcu_chip_load(const mcu_chip &chip, uint32_t address, uint32_t bytes);
void mcu_chip_store(mcu_chip &chip, uint32_t address, uint32_t bytes, uint32_t value);
