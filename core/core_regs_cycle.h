// Pieces of the core's per-cycle entry shared by the clock operation and
// the clock-phase steps.
#pragma once

// A held reset pin: resets every group (kind 1, the mode pins), re-samples
// the pins and marks an instruction boundary.  Returns 1 when it did.
int core_cycle_reset_held();
// Turns the cycle's illegal-program flags into the pending error text and
// run flag 0x40.
void core_cycle_report_illegal();
