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

struct pp_move {
    uint8_t count;  // TCK periods
    uint8_t tms;    // TMS of each period from bit 0 up; TDI is held at 1
};
constexpr unsigned pp_tap_states = 7;
extern const pp_move pp_tap_moves[pp_tap_states][pp_tap_states];

struct pp_tap_state {
    int8_t state = 0;        // the remembered TAP state
    // A move clocked the TAP into Shift-DR or Shift-IR (rows 4 and 5
    // assume Exit1): the next move that clocks first takes TMS 1.
    bool in_shift = false;
    FILE *log = nullptr;
};
extern pp_tap_state pp_tap;

// One TCK period with the falling edge merged into the next period's first
// write; with `read`, TDO is sampled after the rising edge (-1 when the
// read is queued in a batch).
int pp_clock(bool tms, bool tdi, bool read);
void pp_move_to(uint8_t to);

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
