// The scan chain's test logic: edges of TCK and TRST drive the shared TAP
// controller, each device's instruction register and selected data
// register, and the chip hooks at the capture and update points.
#include "platform/jtag/jtag_chain.h"

#include <algorithm>

namespace {

// Bytes of `packed` cleared after every capture hook, whatever width it
// returned.
constexpr size_t packed_hook_slack = 16;

// Ones in the low ir_length bits, so 5 bits give 0x1F. Shifting a 32-bit value by 32 is undefined,
// hence the separate case. The same all-ones value is the bypass instruction in capture_dr.
uint32_t ir_mask(const jtag_chain_device &d)
{
    return d.desc.ir_length >= 32 ? 0xFFFFFFFFu : (1u << d.desc.ir_length) - 1;
}

void device_reset(jtag_chain_device &d)
{
    // A device without an IDCODE wakes up in bypass, the all-ones instruction.
    d.instruction = d.desc.idcode ? d.desc.idcode_instruction : ir_mask(d);
    d.dr_kind = jtag_dr_bypass;
    d.dr_width = 1;
    d.dr_head = 0;
}

void enter_reset(jtag_chain &c)
{
    c.state = jtag_test_logic_reset;
    for (jtag_chain_device &d : c.devices) {
        device_reset(d);
        if (d.desc.hooks && d.desc.hooks->reset)
            d.desc.hooks->reset(d.desc.ctx);
    }
}

// Bit i of `packed`, low bit of each byte first, lands in slot i, and slot 0 is the first to leave
// on TDO. Bit 10, for instance, is bit 2 of byte 1. The width must be 1 to jtag_dr_max_bits, the
// size of the ring.
void load_ring(jtag_chain_device &d, const uint8_t *packed, unsigned width)
{
    for (unsigned i = 0; i < width; i++)
        d.dr_ring[i] = packed[i / 8] >> (i % 8) & 1;
    d.dr_width = width;
    d.dr_head = 0;
}

// Bytes a register of `width` bits takes in `packed`.
size_t packed_bytes(unsigned width)
{
    return (size_t(width) + 7) / 8;
}

// Zeroes `packed` again.  Only the bytes the last capture or update may
// have set are cleared: a scan is a few dozen bits, the store a thousand
// bytes, and a memory dump runs hundreds of thousands of scans.
void clear_packed(jtag_chain &c)
{
    std::fill_n(c.packed.begin(), std::min(c.packed_dirty, c.packed.size()), 0);
    c.packed_dirty = 0;
}

void capture_dr(jtag_chain &c, jtag_chain_device &d)
{
    clear_packed(c);
    uint32_t ins = d.instruction;
    const jtag_device_hooks *h = d.desc.hooks;
    // Tested before the hook is asked, so a chip cannot claim the all-ones instruction. The store
    // was just cleared, so bypass captures a 0.
    if (ins == ir_mask(d)) {
        d.dr_kind = jtag_dr_bypass;
        load_ring(d, c.packed.data(), 1);
    } else if (d.desc.idcode && ins == d.desc.idcode_instruction) {
        d.dr_kind = jtag_dr_idcode;
        for (unsigned i = 0; i < 4; i++)
            c.packed[i] = uint8_t(d.desc.idcode >> 8 * i);
        c.packed_dirty = 4;
        load_ring(d, c.packed.data(), 32);
    } else {
        unsigned width = h && h->capture_dr ? h->capture_dr(d.desc.ctx, ins, c.packed.data()) : 0;
        if (width > jtag_dr_max_bits)
            width = jtag_dr_max_bits;
        // A hook writes the bits of the width it returns; the first bytes
        // are cleared in any case, for a hook that wrote and then declined.
        c.packed_dirty = std::max(packed_bytes(width), packed_hook_slack);
        // The hook declined, but may have written; clearing makes the bypass bit loaded below a 0.
        if (width == 0)
            clear_packed(c);
        d.dr_kind = width ? jtag_dr_chip : jtag_dr_bypass;
        load_ring(d, c.packed.data(), width ? width : 1);
    }
}

void update_dr(jtag_chain &c, jtag_chain_device &d)
{
    const jtag_device_hooks *h = d.desc.hooks;
    if (d.dr_kind != jtag_dr_chip || !h || !h->update_dr)
        return;
    clear_packed(c);
    c.packed_dirty = packed_bytes(d.dr_width);
    // The head is the oldest bit, which becomes bit 0. After exactly dr_width shifts it is back at
    // slot 0, but 5 shifts through a 4-bit register leave it at 1, and slots 1, 2, 3, 0 become
    // bits 0 to 3.
    unsigned at = d.dr_head;
    for (unsigned j = 0; j < d.dr_width; j++) {
        c.packed[j / 8] |= uint8_t(d.dr_ring[at] << (j % 8));
        if (++at == d.dr_width)
            at = 0;
    }
    h->update_dr(d.desc.ctx, d.instruction, c.packed.data(), d.dr_width);
}

bool device_out(const jtag_chain_device &d, bool ir)
{
    return ir ? d.ir_shift & 1 : d.dr_ring[d.dr_head];
}

// The data register does not move its bits: the incoming one overwrites the slot device_out just
// showed, and the head steps on. The caller must therefore read the output first.
void device_shift(jtag_chain_device &d, bool ir, bool in)
{
    if (ir) {
        d.ir_shift = (d.ir_shift >> 1 | uint32_t(in) << (d.desc.ir_length - 1)) & ir_mask(d);
        return;
    }
    d.dr_ring[d.dr_head] = in;
    if (++d.dr_head == d.dr_width)
        d.dr_head = 0;
}

// The work done belongs to the state the controller is in before the edge; TMS picks the next
// state only afterwards. So the clock that leaves a shift state still shifts a bit.
void rising_edge(jtag_chain &c, bool tms, bool tdi)
{
    c.rising_edges++;
    switch (c.state) {
    case jtag_capture_dr:
        for (jtag_chain_device &d : c.devices)
            capture_dr(c, d);
        break;
    case jtag_capture_ir:
        for (jtag_chain_device &d : c.devices) {
            const jtag_device_hooks *h = d.desc.hooks;
            uint32_t v = h && h->capture_ir ? h->capture_ir(d.desc.ctx) : d.desc.ir_capture;
            d.ir_shift = v & ir_mask(d);
        }
        break;
    case jtag_shift_dr:
    case jtag_shift_ir: {
        // Each device takes what its TDI-side neighbour showed before the edge.
        bool ir = c.state == jtag_shift_ir;
        bool in = tdi;
        // The last device is nearest TDI and device 0 nearest TDO. Each output is read before that
        // device shifts, so a bit advances by one device register position per clock.
        for (size_t k = c.devices.size(); k-- > 0;) {
            bool out = device_out(c.devices[k], ir);
            device_shift(c.devices[k], ir, in);
            in = out;
        }
        break;
    }
    default:
        break;
    }
    jtag_tap_state next = jtag_tap_next(c.state, tms);
    // Only the entry resets the devices; further clocks with TMS high stay in the state without
    // calling the hooks again.
    if (next == jtag_test_logic_reset && c.state != jtag_test_logic_reset)
        enter_reset(c);
    c.state = next;
}

void falling_edge(jtag_chain &c)
{
    switch (c.state) {
    case jtag_shift_dr:
    case jtag_shift_ir:
        // An empty chain reads as 1.
        c.tdo = c.devices.empty() || device_out(c.devices[0], c.state == jtag_shift_ir);
        return;
    case jtag_update_ir:
        for (jtag_chain_device &d : c.devices) {
            // The selected data register stays as it was until the next capture_dr looks at the
            // new instruction.
            d.instruction = d.ir_shift;
            if (d.desc.hooks && d.desc.hooks->update_ir)
                d.desc.hooks->update_ir(d.desc.ctx, d.instruction);
        }
        break;
    case jtag_update_dr:
        for (jtag_chain_device &d : c.devices)
            update_dr(c, d);
        break;
    default:
        break;
    }
    c.tdo = true;
}

}  // namespace

// Returns the device's index, or -1 if it is refused.
int jtag_chain_add(jtag_chain &c, const jtag_device &d)
{
    if (d.ir_length < 2 || d.ir_length > 32)
        return -1;
    jtag_chain_device cd;
    cd.desc = d;
    // An IDCODE must have bit 0 set, which tells it from the 0 that bypass captures. Its
    // instruction may not be all ones, since capture_dr would take that for bypass.
    if (d.idcode && (!(d.idcode & 1) || d.idcode_instruction == ir_mask(cd)))
        return -1;
    cd.dr_ring.assign(jtag_dr_max_bits, 0);
    c.packed.resize(jtag_dr_max_bits / 8);
    device_reset(cd);
    c.devices.push_back(std::move(cd));
    return int(c.devices.size() - 1);
}

void jtag_chain_pins(jtag_chain &c, bool tck, bool tms, bool tdi, bool trst)
{
    if (!trst) {
        // Holding TRST low resets once, not at every call.
        if (c.trst || c.state != jtag_test_logic_reset)
            enter_reset(c);
        c.tdo = true;
    } else if (tck && !c.tck) {
        rising_edge(c, tms, tdi);
    } else if (!tck && c.tck) {
        falling_edge(c);
    }
    // Levels are kept during reset too, so a TCK change made under TRST is not taken for an edge
    // later.
    c.tck = tck;
    c.trst = trst;
}

bool jtag_chain_tdo(const jtag_chain &c)
{
    return c.tdo;
}

void jtag_chain_drive(void *chain, int tck, int tms, int tdi, int trst)
{
    jtag_chain_pins(*static_cast<jtag_chain *>(chain), tck, tms, tdi, trst);
}

int jtag_chain_sense_tdo(void *chain)
{
    return jtag_chain_tdo(*static_cast<jtag_chain *>(chain));
}

// TDO is sampled before the rising edge, while it still shows the bit put out by the last falling
// edge. TCK is left low, so update hooks have run by the return.
bool jtag_chain_clock(jtag_chain &c, bool tms, bool tdi)
{
    jtag_chain_pins(c, false, tms, tdi, true);
    bool tdo = c.tdo;
    jtag_chain_pins(c, true, tms, tdi, true);
    jtag_chain_pins(c, false, tms, tdi, true);
    return tdo;
}

void jtag_chain_goto(jtag_chain &c, jtag_tap_state to)
{
    uint32_t tms;
    unsigned n = jtag_tap_path(c.state, to, &tms);
    for (unsigned i = 0; i < n; i++)
        jtag_chain_clock(c, tms >> i & 1, true);
}

void jtag_chain_scan(jtag_chain &c, bool dr, unsigned bits, const uint8_t *out, uint8_t *in,
                     jtag_tap_state end)
{
    jtag_chain_goto(c, dr ? jtag_capture_dr : jtag_capture_ir);
    // This clock performs the capture and moves on to the shift state, or straight past it when
    // there are no bits.
    jtag_chain_clock(c, bits == 0, true);
    for (unsigned i = 0; i < bits; i++) {
        uint8_t mask = uint8_t(1u << (i % 8));
        bool tdi = !out || (out[i / 8] & mask);
        // The last bit goes with TMS high, shifting and leaving the shift state in one clock.
        bool tdo = jtag_chain_clock(c, i + 1 == bits, tdi);
        if (in) {
            // Each byte is cleared at its first bit, so the caller need not clear `in`, and spare
            // high bits of the last byte read 0.
            if (mask == 1)
                in[i / 8] = 0;
            if (tdo)
                in[i / 8] |= mask;
        }
    }
    jtag_chain_goto(c, end);
}
