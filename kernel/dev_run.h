// Running a device for many cycles at once.  `dev_run_cycles` gives every
// cycle exactly the effect of `dev_step_cycle`, but lets the core's tight
// loop (core_support::run_fast) run the cycles that need no per-cycle look
// from the kernel: fast mode, no I/O file, no trace or counted stepping,
// no profiling, no breakpoint other than program addresses, peripherals
// that have said they need no clock for a while.  Everything else, and
// every cycle the tight loop cannot take, runs through the per-cycle
// driver.
//
// The tight loop's contract (what the kernel hands it, what it owes back):
//
//   dev_fast_plan    how many cycles it may run (the batch and the
//                    peripherals' idle time) and the program addresses at
//                    which the halt check must be the full one: a cycle
//                    whose next pc is one of them ends through
//                    dev_cycle_close, as the driver ends it.
//   every cycle      the effects of dev_step_cycle: the core's step, one
//                    clock call owed to every clocked group (counted in
//                    dev_state::clocks_owed and paid by dev_clocks_settle
//                    before anything else looks at the groups: the bus
//                    settles before a program access reaches them), the
//                    pin copy, the cycle count and the halt check's common
//                    cycle (dev_halt_common).
#pragma once

#include <cstdint>

#include "kernel/device.h"
#include "kernel/display_state_log.h"

// Runs up to `cycles` cycles of a running device and returns how many ran;
// stops early when the device stops running or goes away.
int dev_run_cycles(int dev, int cycles);
// Driver cycles of a device one after another (up to `cycles`), as many as
// a caller stepping it cycle by cycle would run before anything of its
// own could change: the burst ends after a cycle after which the device
// stopped or went away, a breakpoint reported a hit (its action may have
// run a command) or the halt check's full look was due.
int dev_cycle_burst(int dev, int cycles);
// One burst of a running device: the tight loop's cycles up to `cycles`,
// or one cycle of the per-cycle driver; the cycles run (0: the device is
// not running).  A burst ends after every halt check that may have run
// commands, so that its caller sees what they changed before the next.
int dev_run_burst(int dev, int cycles);

// Whether the tight loop may run the current device at all (tests and
// measurements switch it off to compare with the driver alone).
extern int dev_fast_run_enabled;
// The cycles the tight loop has run, for tests and measurements.
extern uint64_t dev_fast_run_cycles;
// The owed calls paid in step (quiet calls past the groups' edges).
extern uint64_t dev_in_step_calls;
// Whether a run owes the clock calls of waiting groups in the driver's
// bursts and lets the tight loop run beside pin links (measurements switch
// it off to compare: every cycle with a file open then clocks every group).
extern int dev_burst_owing_enabled;

constexpr int dev_fast_marks_max = 64;

struct dev_fast_plan {
    uint32_t budget; // cycles the loop may run
    int keep_marks;  // 1: nothing cleared the registers' change marks since the last loop
    int mark_count;  // addresses at which the full halt check runs
    int in_step;     // 1: the budget passes groups' edges (quiet calls, paid in step)
    uint32_t quiet;  // cycles in which no breakpoint on the cycle count can hit (~0u: none set)
    // 1: the kernel found the device's pin-level clock edges idle
    // (dev_fast_edges_idle) as it made the plan, which nothing changes
    // before the loop starts; 0: the loop asks itself.
    int edges_idle = 0;
    uint32_t marks[dev_fast_marks_max];
};

// What the tight loop of the current device's type returns: the cycles it
// ran, and whether the next cycle needs the driver (0: it stopped at its
// budget or after a full halt check, and may simply be asked again).
struct dev_fast_result {
    int cycles;
    int driver_next;
};

// The program addresses at which the current device's halt check must
// look (address breakpoints, host-I/O entries) into plan's marks, and the
// cycles in which no breakpoint on the cycle count can hit into its quiet
// (a budget never runs past it); false when a breakpoint of another kind
// looks at every cycle or one on the cycle count may hit in the next.
bool dev_halt_marks(dev_fast_plan *plan);

// Whether the current device's pin-level clock edges stand idle (parked,
// or fast mode 2 past the reset cycles), or its type has none.
bool dev_fast_edges_idle();

// Devices that run side by side without seeing each other run in
// stretches (kernel/dev_stretch.cpp): the steps (at most `most`) that every
// device that steps in a run may take, one device after the other, with
// no change to what a lock-step run shows, because none of them can stop
// or reach another within them; 0 when they must go step by step in turn.
int dev_stretch_steps(int most);
// Whether the running devices see each other within a cycle (a pin or
// memory link, or any other I/O file of theirs), so that only lock step
// keeps what each sees.
bool dev_devices_linked();

// The kernel's conditions for the tight loop on the current device, with
// the plan for up to `cycles` cycles; false when the driver must run.
bool dev_fast_plan_make(int cycles, dev_fast_plan *plan);

// The end of a cycle, shared by the driver and the tight loop.  The pins:
// previous halves take the current ones while a current half may differ.
void dev_cycle_pins(dev_state *st);
// After the core, the clocks, the outputs, the pins and the cycle count:
// the halt check, and the stop at an instruction boundary.
void dev_cycle_close(int dev, dev_state *st);
// The end of an instruction in the halt check (the current device): the
// per-instruction words and the access rings' counts start again.
inline void dev_halt_common() {
    dev_debug *db = cur_dev_debug;
    db->boundary_word = 0;
    db->end_of_input = 0;
    dbg_mem_ring_counts_clear();
}

// The clock rule of the current device's groups (periph/periph.h): the
// clock calls that every clocked group can miss from now on (0 when one
// needs the next call or does not follow the rule), and the catch-up of
// the calls owed (dev_state::clocks_owed).
uint32_t dev_clocks_idle();
void dev_clocks_settle();
// The same payment asked by a program access in the middle of a cycle,
// whose start has passed: quiet calls paid in step also step the pin
// links of that start.
void dev_clocks_settle_in_cycle();

// Counts the program's accesses to register groups over the bus: a tight
// loop that sees it move asks the groups' idle time again.
extern uint32_t dev_bus_accesses;
