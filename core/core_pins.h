// The core's clock-phase interface (`core_pin_ops`): a device cycle is four
// clock phases -- t0 rising, t0 falling, t1 rising, t1 falling.  The core
// runs its part of each phase in `core_pins_phase_step`; on types with the
// pin-level interface the peripherals built on generated hardware models
// run their edge operations after each phase, wired to the device's
// `bus_pins` words through their pin maps.
//
// bus_pins words the core gives a meaning:
//     5   data of a pin-level bus transfer
//     26  clock phase: 0 during t0, 1 during t1
//     30  reset asserted (forced to 1 during the first 8 cycles)
//     33  address decoded by chip-select rows (bits 3-6)
//     34  strobe decoded by chip-select rows (bit 0, active low)
#pragma once

#include <cstdint>

#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/pin_park.h"

struct dev_state;

enum core_edge { edge_t0_rise, edge_t0_fall, edge_t1_rise, edge_t1_fall };

void core_pins_init(int dev);
void core_pins_t0_rise(int dev);
void core_pins_t0_fall(int dev);
void core_pins_t1_rise(int dev);
void core_pins_t1_fall(int dev);
void core_pins_free(int dev);
void core_pins_phase_step(int group, int phase);
int core_pins_claims_address(int dev, uint32_t addr, int space);
// The flag of a program access to a claimed address that the group carries
// over the bus record itself: the instruction-level step makes it in
// cycle-accurate simulation, where the models see only bus cycles (a
// program access is 1, a debugger's 0).
constexpr int core_pins_bus_flag = 2;
// The same access from the cycle model's bus port, made in the half of its
// own address cycle: a write in a t0 half has its address and select for
// that half's falling edge, a read in a t1 half for the t1 falling edge,
// and the port takes a read's data from the bus word in the next cycle.
constexpr int core_pins_port_flag = 3;

// The work of the slots on a given device and type.
void core_pins_edge(dev_state *st, const dev_type *type, core_edge edge);
void core_pins_init_on(dev_state *st, const dev_type *type);
void core_pins_free_on(const dev_type *type);
int core_pins_claims_on(const dev_type *type, uint32_t addr, int space);

// Initial values of the bus words.
void core_pins_reset_bus(uint32_t *bus, int words);
// Pin-map rows applied to the bus words of one group.
void core_pins_wire_in(uint32_t *bus, int words, const pin_map *map);
void core_pins_wire_out(uint32_t *bus, int words, const pin_map *map);

// Cycles the instruction-level step added beyond its own: the device's
// next t1 falling edge runs them after it as full cycles of edges.
void core_pins_owe_edges(dev_state *st, uint32_t cycles);

// Under the cycle model with parked edges (core/core_pins_park.cpp): one
// edge of the current cycle run as a full cycle runs it, and the words of
// the bus record that the edges see (0 when the device has none to park).
void core_pins_run_edge(dev_state *st, int edge);
int core_pins_park_words(const dev_state *st);
// What parking under the cycle model keeps of a device beside its
// dev_edge_park: whether its edges are parked there (`parked`, with
// dev_edge_park::parked), the bus before and after each of the four edges
// (row 2 * edge + after) of the last two cycles that ran them (`cur` the
// newer), the rows the newer one has filled, and the edge the core's
// phases have reached in a parked cycle.
//
// A parked cycle may also stand through the core's hold and data words
// (core_pins_hold_word, core_pins_data_word) differing from the steady
// cycle's, when every model takes them (edge_ops::held_ok): the edges
// stand, the bus keeps the core's two words, and the models' `held` give
// them what the cycle leaves at its end.  Such a cycle (`held`), or one
// whose `held` moved a word, is no steady loop's; an edge that stood on
// such a bus keeps it in `stood` (bit per edge in `stood_own`) for a wake
// later in the cycle; `bus_rest` says the cycle began on the steady bus.
struct core_model_park {
    const dev_state *st;
    uint8_t parked;
    uint8_t edge_next;
    uint8_t cur;
    uint8_t taken;
    // Live edges (core_pins_edges_live): the rows of `cur` are the bus every
    // cycle sees and leaves; `ran` edges of the cycle under way have run
    // already (a stretch's cycle that ended at them), the last leaving `out`.
    uint8_t live;
    uint8_t ran;
    uint8_t rows_prev; // the rows of the other half are the cycle before's
    uint32_t points[2][8][dev_edge_park::bus_max];
    uint32_t out[dev_edge_park::bus_max];
    // Entries live edges put in each region's access rings (writes, reads),
    // counted on from any start: the models' own memory calls.
    static constexpr int ring_rows_max = 64;
    uint32_t ring_adds[ring_rows_max][2];
    uint8_t held;
    uint8_t bus_rest;
    uint8_t stood_own;
    uint32_t stood[4][dev_edge_park::bus_max];
};
constexpr int core_pins_data_word = 5;
constexpr int core_pins_hold_word = 7;
// Whether `bus` differs from `row` in those two words alone.
bool core_pins_held_differs(const uint32_t *bus, const uint32_t *row, int words);
// Whether the parked models may stand through the edge between `before`
// and `after` (rows of the steady cycle) on the device's bus, which
// differs from `before` in the two words alone.
bool core_pins_park_held_ok(const dev_state *st, const uint32_t *before, const uint32_t *after);
// The models' `held` on the device's bus at the end of a parked cycle: 1
// when a word moved.
int core_pins_park_held(dev_state *st);
// The record of device st (made on first use; null without room).
core_model_park *core_model_park_of(const dev_state *st);
// The core's phases of a cycle whose edges are parked under the cycle
// model: each edge stands while the bus before it is the one it saw when
// the edges parked (the bus takes the words after it), and the edges run
// again from the first whose bus differs.  False when they woke.
bool core_pins_model_cycle_parked(dev_state *st, struct cycle_ctx *c);
// A replay of a steady loop's cycles (pipeline/steady_replay.cpp) on a
// device whose edges are parked under the cycle model: the core's phases
// with each edge standing as in a parked cycle.  False, nothing run, when
// the edges are not parked there; *matched is cleared when the bus before
// an edge was not the one it saw when the edges parked.
bool core_pins_replay_parked(dev_state *st, struct cycle_ctx *c, bool *matched);
// Before such a replay: the bus as every parked cycle began with it (the
// last edge's words), the device's own words kept in `saved`
// (dev_edge_park::bus_max words) for after it; the words kept, 0 when
// the edges are not parked there.
int core_pins_replay_bus(dev_state *st, uint32_t *saved);
// Live edges under a steady bus.  While a coprocessor computes its edges
// cannot park, but as long as each of the four edges sees and leaves the
// bus of the cycle before, the core's phases see what they would see
// parked: the cycle model's steady loops are watched, learnt and run
// there as beside parked edges, the edges clocked every cycle.  A
// stretch's cycle runs the four edges on the learnt bus first
// (core_pins_live_stretch_edges), then its step; an edge that leaves other
// words ends the stretch before the cycle, and the model's cycle runs with
// the edges that ran standing.  The device leaves the state (a stretch
// caught up, what was being learnt dropped) at the first cycle whose bus
// differs; a loop learnt beside them is kept, to begin again only beside
// live edges on the same rows.
// (Off unless DSP_LIVE_EDGES=1 is in the environment.)
extern int core_pins_live_enabled;
// Cycles of stretches taken beside live edges; phases that showed an edge
// already run a bus other than the one it was run on (never: tests).
extern uint64_t core_pins_live_stretch_cycles;
extern uint64_t core_pins_live_faults;
// After a cycle of the model whose edges ran, not quiet: the device takes
// the state when the cycle's eight bus rows are the cycle before's.
void core_pins_live_consider(dev_state *st, core_model_park *m);
// Whether every model with edges on device st reports its steady cycle
// (the rule that lets the edges park).
bool core_pins_models_quiet(const dev_state *st);
// In a stretch's cycle before its step: the edges of the cycle on the
// learnt bus.  False when one left other words: the bus is then as the
// cycle began, and the model must run the cycle (ran edges standing).
// True at once on a device whose edges are not live.
bool core_pins_live_stretch_edges(dev_state *st);
// The entries live edges of device st have put in region row's access
// rings (k 0 writes, 1 reads) so far; a steady loop's count of what its
// turns put there leaves them out.
uint32_t core_pins_live_ring_adds(const dev_state *st, int row, int k);
// The eight bus rows the edges of device st run live on (`*words` words
// each), or null when they do not run live: the bus a steady loop learnt
// beside them saw, which its kept loop's key holds.
const uint32_t (*core_pins_live_rows(const dev_state *st, int *words))[dev_edge_park::bus_max];
// Whether the steady loops' replay stands the device's edges on the
// parked or live bus rows.
bool core_pins_edges_stand(const dev_state *st);
// The device's bus record while its edges stand parked under the cycle
// model on a bus with the core's hold and data words (a steady loop's
// stretch puts them back and calls core_pins_park_held); null otherwise.
uint32_t *core_pins_held_bus(const dev_state *st);
// Bumped whenever the cycle model drives a data or address word (a value
// of the program's, not a control level) onto the bus record; the second
// for the data word alone.  A parked cycle that drove an address word is
// not one a steady loop learns from; one that drove the data word is,
// where the stretch puts the word back (steady_bus_word).
extern uint32_t core_pins_words_driven;
extern uint32_t core_pins_data_driven;

// Trace hook, called after every edge with the bus words and the edge's
// name; passes them to core_pins_trace_fn when one is set (a test that
// records the bus words), else does nothing.
void core_pins_trace(const uint32_t *bus, const char *edge_name);
extern void (*core_pins_trace_fn)(void *ctx, const uint32_t *bus, const char *edge_name);
extern void *core_pins_trace_ctx;
