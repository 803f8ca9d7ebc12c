// portprobe's TAP engine: the remembered TAP state and the move table, the
// TCK period on the port's pins, moves, scans, the TAP reset, the speed
// setting and the log.
//
// TAP state codes: 0 Test-Logic-Reset, 1 Run-Test/Idle, 2 Pause-DR,
// 3 Pause-IR, 4 Shift-DR, 5 Shift-IR, 6 none.  As the start of a move, 4
// and 5 stand for Exit1-DR and Exit1-IR, where a scan leaves the TAP.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum tap_state : int8_t {
    tap_test_logic_reset,
    tap_run_test_idle,
    tap_pause_dr,
    tap_pause_ir,
    tap_shift_dr,
    tap_shift_ir,
    tap_none,
};

struct pp_move_entry {
    uint8_t count;  // TCK periods
    uint8_t tms;    // TMS of each period from bit 0 up; TDI is held at 1
};
constexpr unsigned pp_tap_states = 7;
extern const pp_move_entry pp_tap_moves[pp_tap_states][pp_tap_states];

struct pp_tap_engine {
    tap_state state = tap_test_logic_reset;  // the remembered TAP state (any byte a caller gave)
    // A move clocked the TAP into Shift-DR or Shift-IR (rows 4 and 5
    // assume Exit1): the next move that clocks first takes TMS 1.
    bool in_shift = false;
    FILE *log = nullptr;
};
extern pp_tap_engine pp_tap;

// One TCK period with the falling edge merged into the next period's first
// write; pp_clock_read samples TDO after the rising edge (-1 when the read
// is queued in a batch).
void pp_clock(bool tms, bool tdi);
int pp_clock_read(bool tms, bool tdi);
// From the remembered state to `to` by the move table.
void pp_move(uint8_t to);
// `bits` bits out of `out` (ones when null) and, when `in` is not null,
// into it; TMS high on the last bit leaves the TAP in Exit1.
void pp_shift(unsigned bits, const uint8_t *out, uint8_t *in);

bool pp_open_controller(uint32_t port, bool aux_high);
void pp_close_controller();
bool pp_state_move(uint8_t to);
bool pp_reset_tap(bool trst, uint8_t end);

enum pp_scan_kind : uint8_t { pp_scan_io, pp_scan_out, pp_scan_in };
void pp_scan(pp_scan_kind kind, bool dr, unsigned bits, const uint8_t *out, uint8_t *in,
             uint8_t end);

uint32_t pp_speed(uint32_t speed);

void pp_log_on();
void pp_log_off();
void pp_logf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The bytes of a scan of `bits` bits as hex text, highest byte first.
std::string pp_hex(const uint8_t *bytes, unsigned bits);
