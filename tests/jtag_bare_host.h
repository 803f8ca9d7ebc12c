// A bare JTAG host for tests, written from the IEEE 1149.1 state diagram
// (it shares nothing with the chain model's own helpers or with
// portprobe): pin-level clocks, the reset into Run-Test/Idle and whole
// scans from Run-Test/Idle back to it, with the bits as vectors.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/jtag/jtag_chain.h"

struct bare_host {
    jtag_chain &c;
    bool trst = true;

    // TCK low with TMS and TDI set, TDO sampled, TCK high.
    bool tick(bool tms, bool tdi)
    {
        jtag_chain_pins(c, false, tms, tdi, trst);
        bool tdo = jtag_chain_tdo(c);
        jtag_chain_pins(c, true, tms, tdi, trst);
        return tdo;
    }
    // Five clocks with TMS high reach Test-Logic-Reset from anywhere; one
    // with TMS low goes on to Run-Test/Idle.
    void reset_to_idle()
    {
        for (int i = 0; i < 5; i++)
            tick(true, false);
        tick(false, false);
    }
    // From Run-Test/Idle: Select-DR (1), [Select-IR (1)], Capture (0),
    // Shift (0); the bits with TMS high on the last (Exit1); Update (1),
    // Run-Test/Idle (0).
    std::vector<bool> shift(bool ir, const std::vector<bool> &out)
    {
        tick(true, false);
        if (ir)
            tick(true, false);
        tick(false, false);
        tick(false, false);
        std::vector<bool> in;
        for (size_t i = 0; i < out.size(); i++)
            in.push_back(tick(i + 1 == out.size(), out[i]));
        tick(true, false);
        tick(false, false);
        return in;
    }
};

// n bits of v, bit 0 first (zeros above the value).
inline std::vector<bool> bits_of(uint64_t v, unsigned n)
{
    std::vector<bool> b;
    for (unsigned i = 0; i < n; i++)
        b.push_back(i < 64 && (v >> i & 1));
    return b;
}

// n bits of b from bit `from` as a number, bit 0 first.
inline uint64_t value_of(const std::vector<bool> &b, unsigned from, unsigned n)
{
    uint64_t v = 0;
    for (unsigned i = 0; i < n; i++)
        v |= uint64_t(b[from + i]) << i;
    return v;
}
