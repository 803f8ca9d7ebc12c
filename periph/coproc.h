// What the DSP-side interfaces of the two coprocessors built on generated
// hardware models (`enc`, periph/enc.cpp, and `viac`, periph/viac.cpp)
// share.  Each instance keeps its registers in words that it shares with
// its model, drives the model from the four clock edges of the device's
// pin-level interface (`edge_ops`) and claims its register addresses for
// the pin-level bus; the kernel owns the state block and the bus record,
// so `free` has nothing to release.
//
// A device cycle clocks the model 3 + 47 + 3 + 47 = 100 time units:
//
//     t0_rise  t0_fall  t1_rise  t1_fall
//       +3      +47       +3      +47
//
// The register paths mark what they touch for the display and write the
// register output files of the simulator; the hardware debuggers install
// tables without those files.
#pragma once

#include <cstdint>

#include "core/core_pins.h"
#include "periph/periph.h"

// What differs between the simulator and the hardware debuggers.
struct coproc_tables {
    const char *name;
    int reg_output_files; // register reads and writes go to register output files
};
extern const coproc_tables coproc_sim_tables;
extern const coproc_tables coproc_hw_tables;
// The simulator's tables are in force until others are installed.
void coproc_install(const coproc_tables *tables);
const coproc_tables &coproc_installed();

// The register at `addr` for a program access in space `y` (0 X, 1 Y):
// the offset from the row's base when the instance answers in that space
// and the offset is below `count`, else -1.
int coproc_reg_at(int group, uint32_t addr, int y, int count);
// A program read of register r: the read marks and the register output
// files that watch it.
void coproc_note_read(int group, int r);
// The update step after register r changed: state word r cut to `keep`,
// the change marks, the register output files, the memory display.
void coproc_updated(int group, int r, uint32_t keep);

int coproc_claims(int group, uint32_t addr, int space, int count);

// Before a model's words change from outside it: its device's parked
// clock edges wake (core/core_pins_park.cpp).
void coproc_wake();

// The register side of a model: its registers are views of the shared
// words at the head of the state block.
struct coproc_regs {
    int count; // registers at base + 0 .. count - 1
    // The value as read, from the head of the state block.
    uint32_t (*view)(const uint32_t *shared, int r);
    // A write of the program or the debugger, with the update step.
    void (*store)(int group, int r, uint32_t value);
    // Where the model keeps the program's accesses in flight on the bus
    // record (coproc_bus_words words of its state block); 0 for a model
    // whose program accesses always reach the views.
    int bus_record = 0;
    // What a program's read over the bus record gets, from the whole state
    // block, where the model drives other bits than the view shows; null:
    // the view.
    uint32_t (*bus_view)(const uint32_t *state, int r) = nullptr;
};

// -- Program accesses over the bus record -------------------------------------
//
// In cycle-accurate simulation the model must see the program's accesses
// as the core's bus cycles make them, or it takes nothing: its registers
// change only through its own bus interface.  Where the instruction-level
// step stands in for the cycle model, the core's memory path hands such
// an access to the group with the flag core_pins_bus_flag, and the group
// drives the core's bus words around its own clock edges, as the core's
// bus port would (the step runs in the last phase of the cycle):
//
//   read   address on word 0 and the select (word 1) low for the t1 falling
//          edge of the cycle of the step; the step takes the register as it
//          stands (the value the model then drives on word 5 in the next
//          cycle is the same unless an access of its own ends on that very
//          edge); a read made after the cycle's edges (a peripheral's
//          transfer in its clock) holds its select for the next t1 half
//          instead, never in a t0 half, where the model takes a low select
//          for a write
//   write  address and select for the t0 falling edge of the next cycle,
//          the data on word 5 from the end of that cycle (the t0 half of
//          the cycle after it)
//
// The cycle model's bus port hands its accesses over with the flag
// core_pins_port_flag, in the half of their own address cycle: a write in
// the t0 half (address and select for this half's falling edge, the data
// from the end of the cycle through the next t0 half), a read in the t1
// half (as the step's); the port takes the read's data from word 5 in the
// t1 half of the next cycle.
//
// Up to two writes wait for their address cycle.  The record is part of
// the state block, so a saved state keeps the accesses in flight.
//
// Every model on a device writes its interrupt request to the same bus
// word (37), from which its own pin map copies it to its request line
// right after its edge; a model that drives the word only when its
// request changes would find it overwritten by the next model's.  The
// record keeps the model's own value of the word between its edges
// (coproc_pin_enter/leave), as if each had a pin of its own.
constexpr int coproc_bus_words = 8;
// The group's model is about to run an edge: its own request word back
// on the bus (high, no request, until the model has driven one).  After the edge: the word as the model left it.
void coproc_pin_enter(const uint32_t *record, uint32_t *bus);
void coproc_pin_leave(uint32_t *record, const uint32_t *bus);
// The group's model stands still this edge: its request word as it last
// left it (high, no request, before it ever ran), so that its pin map does
// not copy another model's request to its own line.
void coproc_pin_still(const uint32_t *record, uint32_t *bus);
// The request word (0 or 1) that coproc_pin_still puts on the bus.
uint32_t coproc_pin_held(const uint32_t *record);
// No access is queued, in flight or holding the bus (coproc_bus_idle in
// a few loads, for the edges): coproc_bus_edge then changes nothing.
bool coproc_bus_quiet(const uint32_t *record);
// Whether the cipher model's edges while it stands still take the short
// path that only latches its pin (periph/enc.cpp); tests compare with the
// full edges.
extern bool enc_idle_edges;
// No program access is in flight on the record.
bool coproc_bus_idle(const uint32_t *record);
// The group's program read and write through the bus record.
void coproc_bus_read(const coproc_regs &m, int group, uint32_t addr, uint32_t *out, int y);
// A write of the cycle model's port (`now`) made in a t0 half is in its
// address cycle at once: address and select for this half's falling edge,
// its data at the end of the cycle, as a queued write's a cycle later.
void coproc_bus_write(const coproc_regs &m, int group, uint32_t addr, uint32_t value, int y,
                      bool now = false);
// After the group's model has run the edge: the core's bus words for the
// next one.
void coproc_bus_edge(uint32_t *record, uint32_t *bus, core_edge edge);
// Drops every access in flight (a reset of the device), releasing the
// select when one holds it low (bus may be null).
void coproc_bus_clear(uint32_t *record, uint32_t *bus);

// The register paths of the operations table over a model's views: get_reg
// and set_reg for the debugger, read_x/read_y and write_x/write_y for the
// program at the instance's addresses (reads set the read marks).
void coproc_read(const coproc_regs &m, int group, uint32_t addr, uint32_t *out, int y);
void coproc_write(const coproc_regs &m, int group, uint32_t addr, uint32_t value, int y);
template <const coproc_regs &M> struct coproc_paths {
    static int get_reg(int group, int r, uint32_t *out) {
        if (r >= 0 && r < M.count) out[0] = M.view(per_state(group), r);
        return 1;
    }
    static int set_reg(int group, int r, const uint32_t *value) {
        if (r >= 0 && r < M.count) {
            coproc_wake();
            M.store(group, r, value[0]);
        }
        return 1;
    }
    static void read_x(int group, uint32_t addr, uint32_t *out, int flag) {
        read(group, addr, out, flag, 0);
    }
    static void read_y(int group, uint32_t addr, uint32_t *out, int flag) {
        read(group, addr, out, flag, 1);
    }
    static int write_x(int group, uint32_t addr, uint32_t value, int flag) {
        write(group, addr, value, flag, 0);
        return 0;
    }
    static int write_y(int group, uint32_t addr, uint32_t value, int flag) {
        write(group, addr, value, flag, 1);
        return 0;
    }
    static void read(int group, uint32_t addr, uint32_t *out, int flag, int y) {
        if ((flag == core_pins_bus_flag || flag == core_pins_port_flag) && M.bus_record)
            coproc_bus_read(M, group, addr, out, y);
        else
            coproc_read(M, group, addr, out, y);
    }
    static void write(int group, uint32_t addr, uint32_t value, int flag, int y) {
        if ((flag == core_pins_bus_flag || flag == core_pins_port_flag) && M.bus_record)
            coproc_bus_write(M, group, addr, value, y, flag == core_pins_port_flag);
        else
            coproc_write(M, group, addr, value, y);
    }
    static int claims(int group, uint32_t addr, int space) {
        return coproc_claims(group, addr, space, M.count);
    }
};

// `claims_address`: 1 for the `count` addresses from the row's base in the
// instance's own space (0 X, 1 Y).
int coproc_claims(int group, uint32_t addr, int space, int count);
// The edge `reset`: bus word 30 (reset) set, the four edges run twice in
// their order, the word cleared.
void coproc_edge_reset(const edge_ops &edges, uint32_t *bus, int group);
// `free`: the kernel frees the state block.
void coproc_edge_free(int group);

// The pin map rows both models share.  Before each edge the model sees the
// core's address bits 0-6 and strobe and its interrupt acknowledge (bit
// `ack` of bus word 23); after it, its request (word 37, low active) goes
// to bit `ack` of word 18:
//
//   copy in:  34 <- 1,  33[0:6] <- 0[0:6],  39 <- 23[ack]
//   copy out: 37[0] -> 18[ack]
template <uint32_t ack> struct coproc_wiring {
    static constexpr pin_copy_row in[] = {
        {.word_a = 34, .low_a = 0, .high_a = 31, .word_b = 1,  .low_b = 0,   .high_b = 31},
        {.word_a = 33, .low_a = 0, .high_a = 6,  .word_b = 0,  .low_b = 0,   .high_b = 6},
        {.word_a = 39, .low_a = 0, .high_a = 31, .word_b = 23, .low_b = ack, .high_b = ack},
    };
    static constexpr pin_copy_row out[] = {
        {.word_a = 37, .low_a = 0, .high_a = 0, .word_b = 18, .low_b = ack, .high_b = ack},
    };
    static constexpr uint32_t in_count = 3;
    static constexpr uint32_t out_count = 1;
};

// Bus-record words the models read (kernel/core/core_pins.h draws them).
constexpr int coproc_bus_reset = 30;
// The bus-record word of a model's interrupt request (low active).
constexpr int coproc_bus_request = 37;
