// The TAP engine over the port's pins.  A TCK period costs two writes:
//
//   write 1: TMS, TDI, TCK low   (the falling edge of the previous period)
//   write 2: TCK high            (the rising edge; TDO is read after it)
//
// and TCK is then cleared in the shadow only.  A move or scan is collected
// into one batch and sent as one port request, except while logging.
#include "portprobe/pp_tap.h"

#include "portprobe/pp_port.h"

// Walks a JTAG target through its TAP states by toggling port pins, and remembers the state
// because the hardware cannot report it. Moves look up a TMS sequence by start and end state,
// scans join a move, a shift and a second move, and both come down to single clock periods. The
// remembered state and the in_shift flag must change together with the clocks sent, or the next
// table lookup starts from the wrong row.
pp_tap_engine pp_tap;

// {clock count, TMS bits}; rows are the start state, columns the end.
#define M(c, t) {.count = c, .tms = t}
// TMS bits are sent lowest first. From 0 to 4, M(4, 2) sends 0, 1, 0, 0: Run-Test/Idle, Select-DR,
// Capture-DR, Shift-DR. A count of 0 means that nothing is clocked.
constexpr pp_move_entry pp_tap_moves[pp_tap_states][pp_tap_states] = {
    //  to 0       1        2         3         4        5         6
    {M(1, 1),  M(1, 0), M(5, 10), M(6, 22), M(4, 2), M(5, 6),  M(0, 0)},  // from 0
    {M(3, 7),  M(1, 0), M(4, 5),  M(5, 11), M(3, 1), M(4, 3),  M(0, 0)},  // from 1
    {M(5, 31), M(3, 3), M(6, 23), M(7, 47), M(2, 1), M(6, 15), M(0, 0)},  // from 2
    {M(5, 31), M(3, 3), M(6, 23), M(7, 47), M(5, 7), M(2, 1),  M(0, 0)},  // from 3
    {M(5, 31), M(2, 1), M(1, 0),  M(6, 23), M(0, 0), M(0, 0),  M(0, 0)},  // from 4 (Exit1-DR)
    {M(5, 31), M(2, 1), M(5, 11), M(1, 0),  M(0, 0), M(0, 0),  M(0, 0)},  // from 5 (Exit1-IR)
    {M(0, 0),  M(0, 0), M(0, 0),  M(0, 0),  M(0, 0), M(0, 0),  M(0, 0)},  // from 6
};
#undef M

namespace {

int pp_period(bool tms, bool tdi, bool read)
{
    // TMS goes to the shadow only, since the TDI write that follows sends the same data register
    // and carries both. With TMS and TDI at 1, their bits and TCK make 0x0A in the first write and
    // 0x0E in the second.
    pp_pin_set(pp_pin_tms, tms);
    pp_pin_write(pp_pin_tdi, tdi);
    pp_pin_write(pp_pin_tck, true);
    int tdo = read ? pp_pin_read(pp_pin_tdo) : -1;
    // The low level reaches the port with the next write of the data register, which saves a third
    // write per period.
    pp_pin_set(pp_pin_tck, false);
    if (pp_tap.log) {
        if (read)
            pp_logf("TMS=%d TDI=%d TDO=%d TRST=1\n", tms, tdi, tdo == 1);
        else
            pp_logf("TMS=%d TDI=%d TDO=X TRST=1\n", tms, tdi);
    }
    return tdo;
}

}  // namespace

void pp_clock(bool tms, bool tdi)
{
    pp_period(tms, tdi, false);
}

int pp_clock_read(bool tms, bool tdi)
{
    return pp_period(tms, tdi, true);
}

void pp_move(uint8_t to)
{
    // The state is a signed byte that may hold any caller's value, so both ends of the range are
    // checked. Outside the table the move clocks nothing, yet the new state is still remembered.
    int from = pp_tap.state;
    pp_move_entry m = {};
    if (from >= 0 && unsigned(from) < pp_tap_states && to < pp_tap_states)
        m = pp_tap_moves[from][to];
    if (m.count) {
        // Rows 4 and 5 start at Exit1, so a TAP still in Shift first needs one period with TMS 1.
        // From Shift-DR to Run-Test/Idle the TMS sequence is thus 1, then 1, 0.
        if (pp_tap.in_shift)
            pp_clock(true, true);
        for (unsigned i = 0; i < m.count; i++)
            pp_clock(m.tms >> i & 1, true);
        pp_tap.in_shift = to == tap_shift_dr || to == tap_shift_ir;
    }
    pp_tap.state = tap_state(to);
}

void pp_shift(unsigned bits, const uint8_t *out, uint8_t *in)
{
    for (unsigned i = 0; i < bits; i++) {
        unsigned byte = i / 8;
        uint8_t mask = uint8_t(1u << (i % 8));
        // Each byte is cleared as its first bit comes up, so unused high bits end as 0: a 10-bit
        // scan leaves bits 2 to 7 of the second byte clear.
        if (in && mask == 1)
            in[byte] = 0;
        bool tdi = !out || (out[byte] & mask);
        bool last = i + 1 == bits;
        if (!in)
            pp_clock(last, tdi);
        else if (pp_clock_read(last, tdi) == 1)
            in[byte] |= mask;
    }
    // The last bit went out with TMS 1, so the TAP is now in Exit1, as table rows 4 and 5 expect.
    pp_tap.in_shift = false;
}

bool pp_open_controller(uint32_t port, bool aux_high)
{
    if (!pp_port_open(port))
        return false;
    // Pin writes return nothing, so this flag is cleared before the three writes and tested after
    // them; a failure closes the port again.
    pp_port.failed = false;
    pp_pin_write(pp_pin_power, true);
    pp_pin_write(pp_pin_trst, true);
    pp_pin_write(pp_pin_aux, aux_high);
    pp_tap.state = tap_test_logic_reset;
    pp_tap.in_shift = false;
    if (pp_port.failed) {
        pp_port_close();
        return false;
    }
    return true;
}

void pp_close_controller()
{
    pp_port_close();
}

bool pp_state_move(uint8_t to)
{
    if (!pp_port_is_open())
        return false;
    pp_port.failed = false;
    pp_batch_begin(pp_tap.log != nullptr);
    pp_move(to);
    bool ok = pp_batch_flush();
    return ok && !pp_port.failed;
}

bool pp_reset_tap(bool trst, uint8_t end)
{
    if (!pp_port_is_open())
        return false;
    pp_port.failed = false;
    if (trst) {
        pp_pin_write(pp_pin_trst, false);
        pp_pin_write(pp_pin_trst, true);
    }
    // Five periods with TMS 1 bring a TAP to Test-Logic-Reset from any state, so the remembered
    // state does not matter here.
    for (int i = 0; i < 5; i++)
        pp_clock(true, true);
    // Saved now because pp_state_move clears the flag. The move stands first in the return
    // expression, so it is made even after a failed reset.
    bool reset_ok = !pp_port.failed;
    pp_tap.state = tap_test_logic_reset;
    pp_tap.in_shift = false;
    return pp_state_move(end) && reset_ok;
}

void pp_scan(pp_scan_kind kind, bool dr, unsigned bits, const uint8_t *out, uint8_t *in,
             uint8_t end)
{
    bool capture = kind != pp_scan_out && in;
    // Without output data the shift sends ones on TDI.
    if (kind == pp_scan_in)
        out = nullptr;
    if (!pp_port_is_open()) {
        // No port: nothing is clocked, and nothing is captured.
        for (unsigned i = 0; capture && i < (bits + 7) / 8; i++)
            in[i] = 0;
        return;
    }
    // An empty scan returns before the moves, so the TAP does not go to `end` either.
    if (bits == 0)
        return;
    const char *reg = dr ? "DR" : "IR";
    if (pp_tap.log) {
        if (kind == pp_scan_io)
            pp_logf("Jtag_ScanIO(%s,%d,out,in,%d)\n", reg, int(bits), int(end));
        else if (kind == pp_scan_out)
            pp_logf("Jtag_ScanOut(%s,%d,out,%d)\n", reg, int(bits), int(end));
        else
            pp_logf("Jtag_ScanIn(%s,%d,i_data,%d)\n", reg, int(bits), int(end));
    }
    pp_batch_begin(pp_tap.log != nullptr);
    pp_move(dr ? tap_shift_dr : tap_shift_ir);
    pp_shift(bits, out, capture ? in : nullptr);
    pp_move(end);
    if (capture)
        pp_batch_flush_read(in);
    else
        pp_batch_flush();
    if (pp_tap.log) {
        if (kind == pp_scan_io)
            pp_logf("  out(TDI)=0x%s\n   in(TDO)=0x%s\n\n", pp_hex(out, bits).c_str(),
                    pp_hex(in, bits).c_str());
        else if (kind == pp_scan_out)
            pp_logf("  out(TDI)=0x%s\n\n", pp_hex(out, bits).c_str());
        else
            pp_logf("   in(TDO)=0x%s\n\n", pp_hex(in, bits).c_str());
    }
}

uint32_t pp_speed(uint32_t speed)
{
    // The lowest speed value of each repeat count, fastest first.
    struct speed_row {
        uint32_t from;
        uint32_t repeat;
    };
    static constexpr speed_row rows[] = {
        {.from = 380, .repeat = 0}, {.from = 190, .repeat = 1}, {.from = 125, .repeat = 2},
        {.from = 72, .repeat = 4},  {.from = 40, .repeat = 8},  {.from = 22, .repeat = 16},
        {.from = 11, .repeat = 32}, {.from = 0, .repeat = 64},
    };
    // Rows run from high to low and the first match wins; the last starts at 0, so every speed
    // finds one. Speed 200 gives repeat 1, which sends each write twice; speed 100 gives 4, five
    // times.
    for (const speed_row &r : rows) {
        if (speed >= r.from) {
            pp_repeat = r.repeat;
            break;
        }
    }
    return pp_repeat;
}
