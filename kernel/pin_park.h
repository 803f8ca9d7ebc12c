// Parked clock edges: the kernel's per-cycle driver asks the core whether
// a device's cycles may run without their pin edges and wakes them before
// anything may change what the models see.  The core defines these
// (core/core_pins_park.cpp); the kernel calls them at its cycle
// boundaries.
#pragma once

#include <cstdint>

struct dev_state;

// The four phase steps of group 0 in a row, for a cycle without pin edges
// between them.
void core_pins_cycle();

// Where a device is in its
// cycle when something wakes its parked edges: at a cycle boundary, inside
// the core's step (after the third edge of a full cycle), or after the
// core's part of the cycle (after the last edge, before the clocks and the
// cycle count).
enum core_park_where : uint8_t { park_between, park_in_step, park_after_core };
// Whether edges may park at all (tests and measurements compare with full
// evaluation), and the cycles parked edges have stood for.
extern int core_pins_park_enabled;
extern uint64_t core_pins_parked_cycles;
// After a cycle whose edges ran: parks them when every model was quiet for
// this cycle and the one before and the bus ended both alike.
void core_pins_park_consider(dev_state *st);
// At the start of a cycle of a parked device (after its file inputs): true
// when the cycle runs without its edges; else they were woken.
bool core_pins_parked_cycle(dev_state *st);
// Brings the models' time up to the device's place in its cycle.
void core_pins_park_settle(dev_state *st);
// Before anything may change what the models see: settles them and runs
// full cycles again.  Inside the core's step the cycle's first three edges
// run now and the last one is owed (core_pins_park_pay).
void core_pins_park_wake(dev_state *st);
void core_pins_park_pay(dev_state *st);
// Whether a device's edges run live under a steady bus (core/core_pins.h).
// Asked every cycle of a stretch: the count of devices in that state
// answers at once while there are none.
extern int core_pins_live_devices;
bool core_pins_edges_live_of(const dev_state *st);
inline bool core_pins_edges_live(const dev_state *st) {
    return core_pins_live_devices != 0 && core_pins_edges_live_of(st);
}
// A cycle of such a device: true when it ran, false when the device left
// that state before it (the driver's phases and edges then run the cycle).
bool core_pins_live_cycle(dev_state *st);
// Whether the device's cycles may run without their edges: parked in the
// current simulation mode, or fast_mode 2 after the first eight cycles.
bool core_pins_edges_idle(const dev_state *st);

