// The entry points of the generated Viterbi accelerator model that the
// `viac` peripheral drives.  An instance is four blocks of 32-bit words,
// always passed in the order A, B, C, D: A the evaluators' scratch, B the
// design's signals (B[0] the model time, 0xFFFFFFFF before time 0), C the
// device's bus_pins record, D the fourteen words it shares with the
// registers.  verilog/viac_signals.h lays out A and B.
//
// One DSP cycle is 100 time units in twelve slots; each clock edge of the
// device runs three of them:
//
//   t0 rising  +3   slots  0  1  2      t1 rising  +3   slots 50 51 52
//   t0 falling +47  slots 47 48 49      t1 falling +47  slots 97 98 99
#pragma once

#include <cstdint>

constexpr int viac_d_words = 14;
constexpr int viac_b_words = 890;
constexpr int viac_a_words = 840;
constexpr int viac_c_words = 46; // the bus record of a stand-alone instance

// Placement of the blocks in the `viac` register state.
constexpr int viac_state_d = 0;
constexpr int viac_state_b = viac_state_d + viac_d_words;
constexpr int viac_state_a = viac_state_b + viac_b_words;
constexpr int viac_state_words = 1759;
static_assert(viac_state_b == 14 && viac_state_a == 904 &&
              viac_state_a + viac_a_words <= viac_state_words);

constexpr uint32_t viac_time_unstarted = 0xFFFFFFFF;

// A stand-alone instance: the run-time's options from (argc, argv), four
// zeroed blocks, and the tasks told of the end of compilation.  0, or 1
// when the options are bad or memory runs out (nothing is then allocated).
int viac_create(int argc, const char *const *argv, uint32_t **A, uint32_t **B, uint32_t **C,
                uint32_t **D);
// Sets the initial values and the model time to 0xFFFFFFFF: the next
// advance starts a new period at slot 0.  The signals are not cleared.
void viac_reset(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
// Runs slots until the model time reaches `target`, in every simulation
// mode; the model calls the DSP-memory user tasks from here.  Targets are
// compared with the time as serial numbers, so a target behind the time
// runs nothing; the time is moved down by a multiple of 100 before it
// nears the top of its range, and a time off the slot grid (a damaged
// state) restarts the schedule as a reset would.
void viac_advance(uint32_t target, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
// One clock edge as the device's pin map runs it (`edge` 0 t0 rising,
// 1 t0 falling, 2 t1 rising, 3 t1 falling): viac_advance to the model time
// plus 3 (rising) or 47 (falling), with the edge taken as known when the
// time stands in the slot before it and worked out from the time otherwise.
template <int edge> void viac_clock_edge(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
extern template void viac_clock_edge<0>(uint32_t *, uint32_t *, uint32_t *, uint32_t *);
extern template void viac_clock_edge<1>(uint32_t *, uint32_t *, uint32_t *, uint32_t *);
extern template void viac_clock_edge<2>(uint32_t *, uint32_t *, uint32_t *, uint32_t *);
extern template void viac_clock_edge<3>(uint32_t *, uint32_t *, uint32_t *, uint32_t *);
// $finish: closes the value change dump; for levels 0-2 reports the time
// (a negative time as 0) and tells the tasks.  Returns the exit status a
// stand-alone simulation would end with, 0.
int viac_finish(const char *file, int line, int level, uint32_t *A, uint32_t *B, uint32_t *C,
                uint32_t *D);
// Finishes a stand-alone instance and frees its blocks (made by viac_create).
int viac_destroy(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);

// The device type's straps: the register block's address bits 6-4 and the
// processing-complete vector ($1C, $70); the error vector is 2 above it.
void viac_configure(uint32_t *B, uint32_t block, uint32_t vector);

// The value a DSP bus read of register offset `off` (0-15) finds, as the
// accelerator's read path drives it onto the data bus.
uint32_t viac_bus_read_value(const uint32_t *B, const uint32_t *D, uint32_t off);

// The three DSP-memory task call sites and all three in a row.
[[gnu::noinline]] void viac_call_wmem(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
[[gnu::noinline]] void viac_call_rmem_a(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
[[gnu::noinline]] void viac_call_rmem_b(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void viac_call_all_tasks(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);

// The quiet-cycle shortcut (verilog/viac_quiet.cpp): a cycle that left
// the model as it found it, seen again with the same inputs, is replayed
// from the record of its writes.  The switch and the count of replayed
// edges serve the differential test and the benchmarks.
extern bool viac_quiet_enabled;
extern uint64_t viac_quiet_replays;
// Whether the cycle that just ended (its last edge a falling t1 edge) left
// the model as it found it, so that the same inputs repeat it exactly.
bool viac_quiet_steady(const uint32_t *A, const uint32_t *B);
// The model time after `cycles` more such cycles, moved down as the
// schedule moves it: what that many cycles of four edges would leave.
void viac_skip_cycles(uint32_t *B, uint32_t cycles);
// A steady model's cycle in which the core held the second half of its
// cycle (bus record C, word 7), its other inputs as in the steady cycle:
// the t1 hold input takes the hold as the cycle ends, and nothing else
// moves (the hold gates the t1 bus clock, which an idle bus leaves
// unused).  While the input differs from the steady cycle's the record is
// kept but not replayed (va_quiet_state 3), so that an edge run later
// starts from the slots; the steady state comes back with the input.  1
// when the input changed.
int viac_held_cycle(uint32_t *A, uint32_t *B, const uint32_t *C);
// Drops the record; whoever writes block A or B from outside the model
// (a test forcing a signal) calls it.  Block D is compared, not trusted.
void viac_quiet_forget(uint32_t *A);
