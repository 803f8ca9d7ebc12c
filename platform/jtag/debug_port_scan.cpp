// The command and data scans of the chip models' debug ports.
#include "platform/jtag/debug_port_scan.h"

unsigned debug_port_capture(const debug_port_scan &s, uint8_t *bits, unsigned width,
                            uint32_t value)
{
    // Capture leaves the phase alone; debug_port_update flips it when the scan ends.
    if (s.command_next)
        return 8;
    // Four bytes are written whatever the width, so `bits` needs room for them.
    if (s.command & debug_port_read)
        for (int i = 0; i < 4; i++)
            bits[i] = uint8_t(value >> 8 * i);
    return width;
}

bool debug_port_update(debug_port_scan &s, uint8_t trace_select, const uint8_t *bits,
                       unsigned width, uint32_t *value)
{
    if (s.command_next) {
        s.command = bits[0];
        s.command_next = false;
        if (s.command != (debug_port_read | trace_select))
            s.trace_read = 0;
        return false;
    }
    // Set before the read returns, so reads and writes alike are followed by a command.
    s.command_next = true;
    if (s.command & debug_port_read)
        return false;
    uint32_t v = 0;
    // Bits arrive lowest first.
    for (unsigned i = 0; i < width && i < 32; i++)
        v |= uint32_t(bits[i / 8] >> (i % 8) & 1) << i;
    *value = v;
    return true;
}
