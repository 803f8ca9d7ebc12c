// The per-cycle execution driver: one clock cycle of a running device, in
// a fixed order of phases (timed inputs, the core, the pin-level edges,
// every peripheral's clock, the outputs, the previous-cycle pin copy, the
// cycle counter and the halt check), and the stop at an instruction
// boundary.
#pragma once

#include <cstdint>

// One cycle; a number outside 0-31 or an empty slot does nothing.
void dev_step_cycle(int dev);
// Up to `cycles` cycles of a running device, each exactly as dev_step_cycle
// runs it, with the groups' clock calls owed while the clock rule lets
// them wait; ends after a halt check that may have run commands or when
// the device stops.  Returns the cycles run (0: no device).
int dev_step_burst(int dev, int cycles);
// The same for a device in mode 0 that the tight loop does not take: the
// calls are owed beside breakpoints whose tests cannot see them (their
// reads of the groups go through kernel/dev_access.h, which pays the calls
// first; a hit pays them before its report), and without owing the cycles
// run as dev_cycle_burst runs them.
int dev_model_burst(int dev, int cycles);
// The same, ending also after a cycle that left a steady loop's stretch
// running: the model's cycles of a device the tight loop could take but
// has no stretch for, run until there is one.
int dev_model_burst_to_stretch(int dev, int cycles);
// The cycles it ran, for tests and measurements.
extern uint64_t dev_model_to_stretch_cycles;
// Whether a pin of the device moved since the last cycle's end (a current
// half differs from its previous half).
struct dev_state;
bool dev_pins_moved(const dev_state *st);
// The cycles whose clock calls a burst owed, for tests and measurements.
extern uint64_t dev_owed_cycles;
// The four parts of a cycle, in this order.
void dev_cycle_begin(int dev);
void dev_cycle_phase1(int dev);
void dev_cycle_phase2(int dev);
void dev_cycle_end(int dev);

// Services of neighbouring subsystems that the driver calls.
extern int prof_enabled;
void prof_cycle_hook(int dev);
