// The scan protocol of the on-chip debug ports of the chip models: under
// the debug-port instruction, an 8-bit command scan and a data scan of the
// selected register alternate.
//
//   command  bit 7 read | bit 6 GO | bit 5 EX | bits 4-0 select code
//
// Loading the instruction register again, or a TAP reset, expects a
// command next.  A read presents the register at Capture-DR, a write takes
// the shifted value at Update-DR.  Consecutive reads of the trace buffer
// walk its entries (trace_read counts them); any other command starts the
// next run of reads at the oldest entry again.
#pragma once

#include <cstdint>

enum : uint8_t {
    debug_port_read = 0x80,
    debug_port_go = 0x40,
    debug_port_exit = 0x20,
    debug_port_select_mask = 0x1F,
};

struct debug_port_scan {
    bool command_next = true;
    uint8_t command = 0;
    unsigned trace_read = 0;
};

inline uint8_t debug_port_select(const debug_port_scan &s)
{
    return s.command & debug_port_select_mask;
}

// Capture-DR: a command scan is 8 bits and captures zeros; a data scan has
// the register's width and captures `value` when the command reads.  The
// bits' width.
unsigned debug_port_capture(const debug_port_scan &s, uint8_t *bits, unsigned width,
                            uint32_t value);

// Update-DR of a command or data scan.  True when a data scan of a write
// ended: `*value` holds its bits (at most 32); the command says which
// register and how.
bool debug_port_update(debug_port_scan &s, uint8_t trace_select, const uint8_t *bits,
                       unsigned width, uint32_t *value);
