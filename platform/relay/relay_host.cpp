// The host record's callbacks: they record what a driver asked for and
// pass it to the selected chain, directly or through portprobe.
#include "platform/relay/relay_host.h"

#include <cstdio>

namespace {

// Not owned: the host set here must outlive its time as the active one. While it is null, scans
// with a capture buffer fill it with ones, moves and recovers return 0, and the other callbacks do
// nothing.
relay_host *active = nullptr;

uint32_t bytes_of(uint32_t bits)
{
    // Rounds up to whole bytes: 9 bits take 2, 0 bits take none.
    return (bits + 7) / 8;
}

jtag_chain *selected_chain(relay_host &h)
{
    // host_select stores any position unchecked, so the range test is made here; a position past
    // the end counts as an empty one.
    return h.selected < h.positions.size() ? h.positions[h.selected] : nullptr;
}

// The TAP states of the callbacks as states of the chain model; after a
// scan, the Shift codes (and anything else) leave the TAP in Exit1.
jtag_tap_state end_state(uint32_t code, bool dr)
{
    switch (code) {
    case tap_test_logic_reset:
        return jtag_test_logic_reset;
    case tap_run_test_idle:
        return jtag_run_test_idle;
    case tap_pause_dr:
        return jtag_pause_dr;
    case tap_pause_ir:
        return jtag_pause_ir;
    default:
        return dr ? jtag_exit1_dr : jtag_exit1_ir;
    }
}

void ones(uint8_t *in, uint32_t bits)
{
    // The last byte may be partial: for 12 bits, i = 8 leaves 4 bits, so it gets (1 << 4) - 1 =
    // 0x0F and its upper bits stay zero.
    for (uint32_t i = 0; i < bits; i += 8)
        in[i / 8] = uint8_t(bits - i >= 8 ? 0xFF : (1u << (bits - i)) - 1);
}

// One scan on the selected chain; `out` null shifts ones, `in` null
// captures nothing.
void scan(relay_host &h, bool dr, uint32_t bits, const uint8_t *out, uint8_t *in, uint32_t end)
{
    // Counted before the chain is looked up, so a scan of an empty position counts too, and a sync
    // scan counts once for each placed chain.
    h.scans++;
    // The module takes the raw end code, while the direct path below translates it through
    // end_state.
    if (h.path == relay_jtag_portprobe) {
        if (out && in)
            h.pp.scan_io(dr, bits, out, in, end);
        else if (in)
            h.pp.scan_in(dr, bits, in, end);
        else
            h.pp.scan_out(dr, bits, out, end);
        return;
    }
    jtag_chain *c = selected_chain(h);
    if (!c) {
        if (in)
            ones(in, bits);
        return;
    }
    jtag_chain_scan(*c, dr, bits, out, in, end_state(end, dr));
}

relay_call *record(relay_host &h, relay_call_kind kind)
{
    // Callers must test the result, which is null while recording is off. The pointer leads into
    // `calls` and holds only until another call is added.
    if (!h.recording)
        return nullptr;
    h.calls.push_back({.kind = kind});
    return &h.calls.back();
}

void traced_scan(relay_call_kind kind, uint32_t dr, uint32_t bits, const uint8_t *out,
                 uint8_t *in, uint32_t end)
{
    // Only the low byte of `dr` and `end` and the low 16 bits of `bits` count: a `dr` of 0x100 is
    // an IR scan.
    bool is_dr = dr & 0xFF;
    bits &= 0xFFFF;
    end &= 0xFF;
    if (!active) {
        if (in)
            ones(in, bits);
        return;
    }
    relay_host &h = *active;
    // Recorded before the scan: `out` and `in` may be the same buffer.
    relay_call *c = record(h, kind);
    // The size just after the push, so at - 1 is this call's record. The captured bits are stored
    // through that index because `c` would dangle if the vector grew during the scan.
    size_t at = h.calls.size();
    if (c) {
        c->dr = is_dr;
        c->bits = bits;
        c->end = end;
        if (out)
            c->out.assign(out, out + bytes_of(bits));
    }
    scan(h, is_dr, bits, out, in, end);
    if (c && in)
        h.calls[at - 1].in.assign(in, in + bytes_of(bits));
}

void host_scan_io(uint32_t dr, uint32_t bits, const uint8_t *out, uint8_t *in, uint32_t end)
{
    traced_scan(relay_call_scan_io, dr, bits, out, in, end);
}

void host_scan_out(uint32_t dr, uint32_t bits, const uint8_t *out, uint32_t end)
{
    traced_scan(relay_call_scan_out, dr, bits, out, nullptr, end);
}

void host_scan_in(uint32_t dr, uint32_t bits, uint8_t *in, uint32_t end)
{
    traced_scan(relay_call_scan_in, dr, bits, nullptr, in, end);
}

void host_sync_scan_out(uint32_t dr, uint32_t bits, const uint8_t *out, uint32_t end)
{
    if (!active)
        return;
    relay_host &h = *active;
    bits &= 0xFFFF;
    if (relay_call *c = record(h, relay_call_sync_scan_out)) {
        c->dr = dr & 0xFF;
        c->bits = bits;
        c->end = end & 0xFF;
        c->out.assign(out, out + bytes_of(bits));
    }
    // Both paths find their chain through `selected`, so it is changed for each scan and put back
    // afterwards. Setting it directly keeps these steps out of the select count and the trace,
    // which holds one sync record for the whole round.
    uint32_t was = h.selected;
    for (uint32_t p = 0; p < h.positions.size(); p++) {
        if (!h.positions[p])
            continue;
        h.selected = p;
        scan(h, dr & 0xFF, bits, out, nullptr, end & 0xFF);
    }
    h.selected = was;
}

int32_t host_tap_move(uint32_t state)
{
    if (!active)
        return 0;
    relay_host &h = *active;
    state &= 0xFF;
    if (relay_call *c = record(h, relay_call_tap_move))
        c->arg = state;
    // The module's own result is handed on here; the direct path answers 1 even when the position
    // is empty or the code is past tap_shift_ir.
    if (h.path == relay_jtag_portprobe)
        return h.pp.state_move(state);
    jtag_chain *c = selected_chain(h);
    if (!c || state > tap_shift_ir)
        return 1;
    // Indexed by the callback's state code, so the order must follow those codes. Larger codes
    // have already returned above.
    static constexpr jtag_tap_state states[] = {jtag_test_logic_reset, jtag_run_test_idle,
                                                jtag_pause_dr, jtag_pause_ir, jtag_shift_dr,
                                                jtag_shift_ir};
    jtag_chain_goto(*c, states[state]);
    return 1;
}

// As portprobe's reset_tap: a TRST pulse when asked, five clocks with TMS
// high, then the move to the end state.
int32_t host_recover(uint32_t trst, uint32_t end)
{
    if (!active)
        return 0;
    relay_host &h = *active;
    h.recovers++;
    if (relay_call *c = record(h, relay_call_recover)) {
        c->arg = trst;
        c->arg2 = end;
    }
    int32_t result = 1;
    if (h.path == relay_jtag_portprobe) {
        result = h.pp.reset_tap(trst, end);
    } else if (jtag_chain *c = selected_chain(h)) {
        if (trst & 0xFF) {
            // The last argument is the TRST level: low, then high again, with TCK held low and TMS
            // and TDI high.
            jtag_chain_pins(*c, false, true, true, false);
            jtag_chain_pins(*c, false, true, true, true);
        }
        // Five clocks with TMS high reach Test-Logic-Reset from any TAP state, so this works
        // without the TRST pulse as well.
        for (int i = 0; i < 5; i++)
            jtag_chain_clock(*c, true, true);
        // A larger end code leaves the TAP in Test-Logic-Reset. The test also keeps end_state out
        // of its Exit1 default, which is why the `dr` argument does not matter here.
        if ((end & 0xFF) <= tap_pause_ir)
            jtag_chain_goto(*c, end_state(end & 0xFF, false));
    }
    // Runs even when the selected position is empty, and cannot change the result.
    if (h.on_recover)
        h.on_recover(h.hook_ctx);
    return result;
}

void host_yield()
{
    if (!active)
        return;
    relay_host &h = *active;
    h.yields++;
    record(h, relay_call_yield);
    if (h.on_yield)
        h.on_yield(h.hook_ctx);
}

void host_select(uint32_t position)
{
    if (!active)
        return;
    relay_host &h = *active;
    h.selects++;
    if (relay_call *c = record(h, relay_call_select))
        c->arg = position;
    h.selected = position;
}

std::string hex_bits(const std::vector<uint8_t> &bytes, uint32_t bits)
{
    std::string s;
    // Highest digit first, from bytes stored lowest first: 12 bits of 45 23 give "345". Zero bits
    // start at digit -1 and give an empty string.
    for (int digit = int((bits + 3) / 4) - 1; digit >= 0; digit--) {
        // Even digits are a byte's low half, odd ones its high half; a byte that was not stored
        // reads as 0.
        unsigned v = bytes.size() > unsigned(digit / 2) ? bytes[digit / 2] >> (digit % 2 * 4) & 15 : 0;
        // Drops bits beyond the scan length: with 6 bits of FF, digit 1 keeps 6 - 4 = 2 bits,
        // giving "3F".
        if (unsigned(digit) * 4 + 4 > bits)
            v &= (1u << (bits - digit * 4)) - 1;
        s += "0123456789ABCDEF"[v];
    }
    return s;
}

}  // namespace

void relay_host_place(relay_host &h, uint32_t position, jtag_chain *chain)
{
    // Positions skipped over by the growth become null, so they behave as empty.
    if (position >= h.positions.size())
        h.positions.resize(position + 1, nullptr);
    h.positions[position] = chain;
    if (chain)
        jtag_chain_goto(*chain, jtag_run_test_idle);
}

void relay_host_activate(relay_host *h)
{
    active = h;
}

cdrv_host relay_host_record()
{
    return {.host_recover = host_recover,
            .host_tap_move = host_tap_move,
            .host_scan_io = host_scan_io,
            .host_scan_out = host_scan_out,
            .host_scan_in = host_scan_in,
            .host_sync_scan_out = host_sync_scan_out,
            .host_yield = host_yield,
            .host_select = host_select};
}

std::string relay_call_text(const relay_call &c)
{
    char text[48];
    std::string s;
    std::string reg = std::string(c.dr ? "DR" : "IR") + std::to_string(c.bits);
    switch (c.kind) {
    case relay_call_scan_io:
        s = reg + " " + hex_bits(c.out, c.bits) + " -> " + hex_bits(c.in, c.bits);
        break;
    case relay_call_scan_out:
        s = reg + " " + hex_bits(c.out, c.bits);
        break;
    case relay_call_scan_in:
        s = reg + " -> " + hex_bits(c.in, c.bits);
        break;
    case relay_call_sync_scan_out:
        s = "sync " + reg + " " + hex_bits(c.out, c.bits);
        break;
    case relay_call_tap_move:
        snprintf(text, sizeof text, "move %u", c.arg);
        // Calls that are not scans return at once: their `end` keeps its default of 0, and the
        // end-state suffix below is for scans alone.
        return text;
    case relay_call_select:
        snprintf(text, sizeof text, "select %u", c.arg);
        return text;
    case relay_call_recover:
        snprintf(text, sizeof text, "recover %u %u", c.arg, c.arg2);
        return text;
    case relay_call_yield:
        return "yield";
    }
    if (c.end != tap_run_test_idle)
        s += " @" + std::to_string(c.end);
    return s;
}

std::vector<std::string> relay_host_take_trace(relay_host &h)
{
    std::vector<std::string> lines;
    lines.reserve(h.calls.size());
    for (const relay_call &c : h.calls)
        lines.push_back(relay_call_text(c));
    // Only the calls are dropped; the counters and the recording flag stay as they are.
    h.calls.clear();
    return lines;
}
