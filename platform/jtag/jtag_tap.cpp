// The TAP controller's state graph as data, and the shortest TMS path
// between two states (a breadth-first walk of the graph).
#include "platform/jtag/jtag_tap.h"

//                                                                TMS 0 leads to                TMS 1 leads to
constexpr jtag_tap_row jtag_tap_graph[jtag_state_count] = {
    {.state = jtag_test_logic_reset, .name = "Test-Logic-Reset", .on_tms0 = jtag_run_test_idle, .on_tms1 = jtag_test_logic_reset},
    {.state = jtag_run_test_idle,    .name = "Run-Test/Idle",    .on_tms0 = jtag_run_test_idle, .on_tms1 = jtag_select_dr},
    {.state = jtag_select_dr,        .name = "Select-DR-Scan",   .on_tms0 = jtag_capture_dr,    .on_tms1 = jtag_select_ir},
    {.state = jtag_capture_dr,       .name = "Capture-DR",       .on_tms0 = jtag_shift_dr,      .on_tms1 = jtag_exit1_dr},
    {.state = jtag_shift_dr,         .name = "Shift-DR",         .on_tms0 = jtag_shift_dr,      .on_tms1 = jtag_exit1_dr},
    {.state = jtag_exit1_dr,         .name = "Exit1-DR",         .on_tms0 = jtag_pause_dr,      .on_tms1 = jtag_update_dr},
    {.state = jtag_pause_dr,         .name = "Pause-DR",         .on_tms0 = jtag_pause_dr,      .on_tms1 = jtag_exit2_dr},
    {.state = jtag_exit2_dr,         .name = "Exit2-DR",         .on_tms0 = jtag_shift_dr,      .on_tms1 = jtag_update_dr},
    {.state = jtag_update_dr,        .name = "Update-DR",        .on_tms0 = jtag_run_test_idle, .on_tms1 = jtag_select_dr},
    {.state = jtag_select_ir,        .name = "Select-IR-Scan",   .on_tms0 = jtag_capture_ir,    .on_tms1 = jtag_test_logic_reset},
    {.state = jtag_capture_ir,       .name = "Capture-IR",       .on_tms0 = jtag_shift_ir,      .on_tms1 = jtag_exit1_ir},
    {.state = jtag_shift_ir,         .name = "Shift-IR",         .on_tms0 = jtag_shift_ir,      .on_tms1 = jtag_exit1_ir},
    {.state = jtag_exit1_ir,         .name = "Exit1-IR",         .on_tms0 = jtag_pause_ir,      .on_tms1 = jtag_update_ir},
    {.state = jtag_pause_ir,         .name = "Pause-IR",         .on_tms0 = jtag_pause_ir,      .on_tms1 = jtag_exit2_ir},
    {.state = jtag_exit2_ir,         .name = "Exit2-IR",         .on_tms0 = jtag_shift_ir,      .on_tms1 = jtag_update_ir},
    {.state = jtag_update_ir,        .name = "Update-IR",        .on_tms0 = jtag_run_test_idle, .on_tms1 = jtag_select_dr},
};

// jtag_tap_next and jtag_tap_name index the table by state code, so row i has to describe state i.
// The check runs at compile time: a row added or moved out of step with the enum stops the build
// instead of sending lookups to the wrong state.
constexpr bool jtag_tap_rows_in_order()
{
    for (unsigned i = 0; i < jtag_state_count; i++)
        if (jtag_tap_graph[i].state != i)
            return false;
    return true;
}
static_assert(jtag_tap_rows_in_order(), "jtag_tap_graph rows must follow the state codes");

// `from` must be one of the sixteen states, since it indexes the table without the range check
// that jtag_tap_name makes.
jtag_tap_state jtag_tap_next(jtag_tap_state from, bool tms)
{
    const jtag_tap_row &row = jtag_tap_graph[from];
    return tms ? row.on_tms1 : row.on_tms0;
}

const char *jtag_tap_name(jtag_tap_state s)
{
    return s < jtag_state_count ? jtag_tap_graph[s].name : "?";
}

// Walks the graph outward from `from`, keeping for each state the TMS bits that first reached it.
// From Shift-DR to Run-Test/Idle the steps are 1 (Exit1), 1 (Update), 0 (Idle), which gives a
// count of 3 and bits of binary 011. `tms` is written even when no clock is needed, with 0.
unsigned jtag_tap_path(jtag_tap_state from, jtag_tap_state to, uint32_t *tms)
{
    // Every state reaches every other in at most 8 clocks, so the TMS bits
    // of a path fit a word.
    struct step {
        bool reached;
        uint8_t count;
        uint32_t bits;
    };
    step seen[jtag_state_count];
    // Only the flag needs clearing, because count and bits are read only for states already
    // reached.
    for (step &s : seen)
        s.reached = false;
    // A state is marked as reached when it is queued, so it enters at most once; sixteen slots are
    // enough and the indices never wrap.
    jtag_tap_state queue[jtag_state_count];
    unsigned head = 0, tail = 0;
    seen[from] = {.reached = true, .count = 0, .bits = 0};
    queue[tail++] = from;
    while (head < tail) {
        jtag_tap_state s = queue[head++];
        // States leave the queue in order of distance, so the first path found to a state is
        // already a shortest one and the rest of the graph can be left unvisited.
        if (s == to)
            break;
        for (int t = 0; t < 2; t++) {
            jtag_tap_state n = jtag_tap_next(s, t);
            if (seen[n].reached)
                continue;
            // The new TMS value goes just above the bits of the path to `s`, because bit 0 is the
            // one clocked first.
            seen[n] = {.reached = true, .count = uint8_t(seen[s].count + 1),
                       .bits = seen[s].bits | uint32_t(t) << seen[s].count};
            queue[tail++] = n;
        }
    }
    *tms = seen[to].bits;
    return seen[to].count;
}
