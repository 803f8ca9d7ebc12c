// The IEEE 1149.1 TAP controller: its sixteen states and the state graph
// that TMS walks on each rising edge of TCK.
//
// Each column (DR and IR) runs Select -0-> Capture -0-> Shift (-0-> Shift)
// -1-> Exit1 -0-> Pause (-0-> Pause) -1-> Exit2 -0-> Shift, Exit1 or Exit2
// -1-> Update, and Update -0-> Run-Test/Idle or -1-> Select-DR.  Select-DR
// -1-> Select-IR -1-> Test-Logic-Reset; Capture -1-> Exit1; Test-Logic-Reset
// -0-> Run-Test/Idle; Run-Test/Idle -1-> Select-DR.
#pragma once

#include <cstdint>

enum jtag_tap_state : uint8_t {
    jtag_test_logic_reset,
    jtag_run_test_idle,
    jtag_select_dr,
    jtag_capture_dr,
    jtag_shift_dr,
    jtag_exit1_dr,
    jtag_pause_dr,
    jtag_exit2_dr,
    jtag_update_dr,
    jtag_select_ir,
    jtag_capture_ir,
    jtag_shift_ir,
    jtag_exit1_ir,
    jtag_pause_ir,
    jtag_exit2_ir,
    jtag_update_ir,
    jtag_state_count
};

struct jtag_tap_row {
    jtag_tap_state state;
    const char *name;
    jtag_tap_state on_tms0, on_tms1;
};

extern const jtag_tap_row jtag_tap_graph[jtag_state_count];

jtag_tap_state jtag_tap_next(jtag_tap_state from, bool tms);
const char *jtag_tap_name(jtag_tap_state s);

// The shortest TMS sequence from `from` to `to`: the number of clocks, with
// the TMS values in `tms` from bit 0 up.  0 when from == to (no clock).
unsigned jtag_tap_path(jtag_tap_state from, jtag_tap_state to, uint32_t *tms);
