// Peripheral framework: what every on-chip peripheral model shares.
//
// A peripheral instance is one register group of a device type: its
// `reg_group` row places it (base address, vector, priority field, pins),
// its `periph_ops` table says what it does, its `reg_desc` rows describe
// its registers, and the device owns its state block of 32-bit words
// (registers first, in table order, then the model's private words), its
// register flag array and its io word.  The kernel never knows what a
// peripheral does; it calls the operations in fixed places and the models
// use the shared steps below (register update, routed and direct debugger
// writes, the simulation-mode gate, interrupt requests, I/O-file delivery).
//
// The help and window side of a model is its `periph_module` (layout and
// I/O-file hooks), embedded in a `periph_desc` when the model also has a
// help topic (`periph_title`).
//
// A model plugs in by defining its `per_<model>_ops` (the name the device
// types' rows use, kernel/group_ops.h) and `per_<model>_module`, which
// per_models.cpp pairs; until then the register tables in *_regs.cpp run
// the plain register-file model of per_generic.h under those names.
//
// The clock rule.  Every model with a `clock` says when it next needs it,
// so that an idle peripheral costs nothing per instruction (the fast
// run's tight loop, kernel/dev_run.h, leaves it unclocked):
//
//   clock_idle(group)        the number of clock calls the instance can
//                            miss from now on: 0 when it needs the next
//                            one (it is counting, shifting, transferring,
//                            a pin it watches may move), a countdown to its
//                            next event (a timer's compare or overflow, a
//                            DMA channel's next transfer), per_clock_idle
//                            when nothing happens until something reaches
//                            it.  Asked again after every program access to
//                            the register groups and before every batch.
//   clock_skip(group, n)     the catch-up: leaves the state block, the
//                            flags and everything else exactly as n clock
//                            calls in a row would have left them, when at
//                            most clock_idle calls are skipped.
//
// While the calls are owed, nothing reads the instance: the kernel pays
// them (dev_clocks_settle) before a program access reaches any register
// group over the bus, before a debugger access, a halt check that may run
// commands, a state save, a reset, and before the per-cycle driver clocks
// the group again.  An instance's missed calls must change nothing that
// another group or the core reads in the meantime; a model that cannot
// promise that for some state answers 0 there.  A model without
// clock_idle is clocked in every cycle, and the device never runs in the
// tight loop: every model with a clock follows the rule (the timers, DMA,
// the serial ports and the other peripheral models as they are built),
// and a table test (ClockRule) holds every type's clocked groups to it.
#pragma once

#include <cstdint>

#include "kernel/per_hooks.h"
#include "kernel/dev_records.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "periph/per_records.h"

struct iof_file;
struct dexp_value;
struct periph_desc;

// ---------------------------------------------------------------- bits

// Register flag word bits that the models touch (the kernel owns the rest).
constexpr uint32_t per_flag_changed = 0xa0000; // change marks of the display
constexpr uint32_t per_flag_read = 0x50000;    // read marks (enc, viac)
constexpr uint32_t per_flag_watch = 0x1800000; // a register output file watches it

// Register attribute bits (`reg_desc.attr`).
constexpr uint32_t per_attr_words = 0x7;          // 1, 2 or 4: one, two, three words
constexpr uint32_t per_attr_hidden = 0x10;        // not in the Register window
constexpr uint32_t per_attr_read = 0x20;          // the program reads it at its address
constexpr uint32_t per_attr_write = 0x40;         // the program writes it at its address
constexpr uint32_t per_attr_bus = 0x80;           // debugger writes go over the bus
constexpr uint32_t per_attr_input_file = 0x800;   // may be a register input file target
constexpr uint32_t per_attr_output_file = 0x1000; // may be a register output file target
constexpr uint32_t per_attr_8bit = 0x40000000;
constexpr uint32_t per_attr_16bit = 0x10000000;
constexpr uint32_t per_attr_32bit = 0x2000000;

// Attribute words of the tables.
constexpr uint32_t per_attr_rw16 = 0x10001061;  // 16-bit, program reads and writes
constexpr uint32_t per_attr_ro16 = 0x10001021;  // 16-bit read-only
constexpr uint32_t per_attr_wo16 = 0x10001041;  // 16-bit write-only
constexpr uint32_t per_attr_ro8 = 0x40001021;   // 8-bit read-only status
constexpr uint32_t per_attr_int16 = 0x10001001; // 16-bit, outside the address space
constexpr uint32_t per_attr_rw8 = 0x40000061;   // 8-bit, program reads and writes
constexpr uint32_t per_attr_bus8 = 0x400000e1;  // 8-bit port control, written over the bus
constexpr uint32_t per_attr_host8 = 0x40001001; // 8-bit host-side register
constexpr uint32_t per_attr_count = 0x2003001;  // 32-bit count register
constexpr uint32_t per_attr_count_hidden = 0x2003011;

// Initial flags of every peripheral register: hexadecimal display.
constexpr uint32_t per_init_hex = 0x4000;

// Reset kinds passed to `periph_ops.reset`.
enum per_reset_kind : int {
    per_reset_stop = 0,   // the device enters its stop state
    per_reset_device = 1, // reset command, go from reset, run-state reset, reset pin
    per_reset_periph = 2, // peripheral reset raised by the cycle-accurate core
};

// A vector with this bit is non-maskable top priority.
constexpr int32_t per_vector_nmi = 0x40000000;

// ---------------------------------------------------------------- help records

// One entry of a model's Register window layout.  `reg` -2 closes a
// column; the two further numbers have no reader and are kept as given.
struct periph_layout {
    int32_t reg;
    int32_t col;
    int32_t row;
};
constexpr int32_t per_layout_column_end = -2;

// The hooks and window layout of a model.  Every hook may be null; a hook
// that returns 0 leaves the work to the kernel's generic handling.
struct periph_module {
    int32_t layout_count;
    const periph_layout *layout;
    // Text of an input-file value (lower-cased) and the I/O file: nonzero
    // when the hook filled the file's value record itself.
    int (*parse_value)(const char *text, iof_file *file);
    // An output value: nonzero when the hook wrote the value's text into
    // `out` (at least `per_format_max` characters).
    int (*format_value)(iof_file *file, const uint32_t *value, char *out);
    // A value that fell due for the instance, called only while its io word
    // accepts input; replaces the default of driving the row's pins.
    void (*input_value)(int group, dexp_value *value);
    const periph_desc *desc; // back to the descriptor; null without one
};

// A help topic of a model: the short model name typed after `help`.
struct periph_title {
    const char *name;
    const char *const *lines;         // null-ended
    const char *description;          // shown in the help index as " {%s} : %s"
    const char *const *(*lines_fn)(); // empty for every peripheral
    void (*after_fn)();               // empty for every peripheral
};

struct periph_desc {
    int32_t topic_count; // always 1
    const periph_title *topics;
    periph_module module;
};

// ---------------------------------------------------------------- instance access
// All on the current device (`cur_dev_state`, `cur_dev_debug`, `cur_dev_type`);
// inline because the clock bodies use them every cycle.

inline const reg_group &per_row(int group) {
    return cur_dev_type->groups[group];
}
inline const periph_ops *per_ops(int group) {
    return cur_dev_type->groups[group].ops;
}
inline int per_group_count() {
    return cur_dev_type->group_count;
}
// The state block: registers first, in table order, then private words.
inline uint32_t *per_state(int group) {
    return cur_dev_state->reg_blocks[group];
}
// One flag word per register.
inline uint32_t *per_reg_flags(int group) {
    return cur_dev_debug->reg_flags[group].flags;
}
inline uint32_t &per_io_word(int group) {
    return cur_dev_debug->reg_flags[group].io_flags;
}
inline sim_control *per_sim_control() {
    return cur_dev_state->sim;
}
// The current and previous-cycle halves of a pin group: per_pins to change
// the current half, per_pins_now and per_pins_prev to read them.
inline pin_group *per_pins(int pg) {
    return &dev_pin_cur(cur_dev_state, pg);
}
inline const pin_group *per_pins_now(int pg) {
    return &dev_pins(cur_dev_state)[pg].cur;
}
inline const pin_group *per_pins_prev(int pg) {
    return &dev_pins(cur_dev_state)[pg].prev;
}

// Pins of a model (pin groups of the current device).  A model drives its
// pins through the output-level and output-enable words under a mask and
// reads the input levels and the known mask; edges compare with the copy
// the kernel keeps of the previous cycle.
void per_pins_drive(int pg, uint32_t mask, uint32_t levels);
void per_pins_release(int pg, uint32_t mask);
// Bits of `mask` that are known and high now, and were known and low (or
// unknown) in the previous cycle.
uint32_t per_pins_rising(int pg, uint32_t mask);
uint32_t per_pins_falling(int pg, uint32_t mask);

// ---------------------------------------------------------------- shared steps

// Where the update step reports: the register output files that watch a
// register, and the access marks of the memory display.  They point at the
// kernel's `iof_put_reg` and `dbg_mem_touch_periph`; a tool or test may
// point them elsewhere.
extern void (*per_watch_output)(int group, int reg);
extern void (*per_touch_memory)(uint32_t address);

// The register update step after a model changed register `r`: cut to the
// writable mask, change marks, watch output, memory-display touch.
// per_update_count counts the steps (a model that replays its own calls
// sees whether any ran in between).
extern uint32_t per_update_count;
void per_reg_update(int group, int r);
// The same step on a group's table, state block and flag words already at
// hand (a clock body that updates several registers every cycle).
inline void per_reg_update_in(const periph_ops *ops, uint32_t *state, uint32_t *flags, int group,
                              int r, bool touch_memory) {
    if (r < 0 || static_cast<uint32_t>(r) >= ops->reg_count) return;
    const reg_desc &desc = ops->reg_table[r];
    per_update_count++;
    state[r] &= desc.writable;
    uint32_t &f = flags[r];
    f |= per_flag_changed;
    if (f & per_flag_watch) per_watch_output(group, r);
    if (touch_memory && (desc.attrs & (per_attr_read | per_attr_write)))
        per_touch_memory(per_row(group).base + desc.offset);
}
// The same without the memory-display touch (registers without an address).
void per_reg_update_nomem(int group, int r);

// A model's program-write path for one register (value, debugger flag).
using per_write_fn = void (*)(int group, int r, uint32_t value, int debugger);

// Debugger writes.  `value` points at the kernel's value words.
// Direct: the register takes the value cut to `width_mask` and the update
// step runs.  Routed: a program-writable register takes the model's own
// write path, any other word of the state block the value unchanged; then
// the update step runs.
int per_set_reg_direct(int group, int r, const uint32_t *value, uint32_t width_mask);
int per_set_reg_routed(int group, int r, const uint32_t *value, per_write_fn write);

// `get_reg` of most models: the register's word (no side effects).
int per_get_reg_word(int group, int r, uint32_t *out);
// `get_reg` of models that show only the writable bits.
int per_get_reg_masked(int group, int r, uint32_t *out);

// `read_x`/`write_x` of a group that answers no address.
void per_read_none(int group, uint32_t address, uint32_t *out, int flag);
int per_write_none(int group, uint32_t address, uint32_t value, int flag);
// write_quiet of a group that takes no program writes.
int per_write_quiet_any(int group, uint32_t address);

// Address decode: the register of `address` through the model's offset
// table (`offset_to_reg[i]` is the register at base + i, -1 for none);
// -1 when the address is outside the table.
int per_decode(int group, uint32_t address, const int8_t *offset_to_reg, int offsets);

// clock_idle of an instance that needs no clock until something reaches it.
constexpr uint32_t per_clock_idle = ~0u;

// True while the model's clock must do nothing: fast_mode 2, or (for the
// models that also honour it) the device stopped or the reset pin held.
bool per_fast_no_periph();
bool per_clock_gated();

// ---------------------------------------------------------------- interrupts

// One interrupt source of a model: its request bit in the model's pending
// word and its vector (an offset added to the row's vector offset, or a
// fixed vector for the models that raise fixed ones).
struct per_irq_source {
    uint32_t bit;
    int32_t vector;
};

// A model whose operations set `irq_marks` calls this whenever one of its
// requests may have become pending (a request added, its enable turned on),
// so that the arbitration asks the groups again (dev_state::irq_groups).
inline void per_irq_mark(int group) {
    cur_dev_state->irq_groups |= group < 31 ? 1u << group : 0x80000000u;
}

// `irq_pending` of a model: the vector of the first set request in table
// order, -1 when none.
int32_t per_irq_first(int group, uint32_t pending, const per_irq_source *src, int n,
                      bool fixed_vectors);
// `irq_ack` of a model: the request bit of the vector (bit 0 ignored), 0
// when the vector is not one of the model's.
uint32_t per_irq_bit(int group, int32_t vector, const per_irq_source *src, int n,
                     bool fixed_vectors);

// The vectors an instance can raise, whatever its state (a programmable
// vector at its value after reset): at most per_irq_vectors_max of them
// into `out`; returns how many.  The help lists of interrupt vectors are
// checked against them.
constexpr int per_irq_vectors_max = 16;
using per_irq_vectors_fn = int (*)(int group, int32_t *out);

// A request chosen by arbitration.  `group` -1: none; `level` 0 to 4.
struct per_irq_choice {
    int group;
    int32_t vector;
    int level;
};

// The register-group stage of the core's arbitration: groups 1 upwards
// whose row has a priority mask and an `irq_pending` slot are asked; a
// request's level is (IPR-P AND mask) >> shift, or 4 for a vector flagged
// `per_vector_nmi`; a level strictly above `best.level` replaces `best`,
// so on equal levels the earlier source wins.
void per_irq_poll_groups(const reg_group *groups, int count, uint32_t iprp, per_irq_choice &best);
// Calls the group's `irq_ack` with the vector's bit 0 cleared.
void per_irq_acknowledge(const reg_group *groups, const per_irq_choice &choice);
// Peripheral requests alone, on the current device's type: poll, then
// nothing when the level is at or below the status register's interrupt
// mask; otherwise the level is clamped to 3 and the request acknowledged.
// Returns 1 with the request taken in `out`, else 0.
int per_irq_take(uint32_t iprp, int sr_mask, per_irq_choice *out);

// ---------------------------------------------------------------- I/O files

// The io word seen from a model: bit 0x1 opens and closes the instance for
// input values; a due timed value that the model takes itself (bit 0x2)
// is marked with 0x8 and 0x10 by the kernel and consumed here.
void per_io_set_accept(int group, bool on);
// True once per due timed value: clears the due marks.
bool per_io_take_due(int group);

// The module of a group of a device type (null when it has none).  The
// type's core support record lists the same pointers per group.
const periph_module *per_module(int type_index, int group);
// The modules of every group of a type, indexed by group (null entries
// for the core and csim groups, whose modules are the core's).
const periph_module *const *per_type_modules(int type_index);

// The default: the row's pin-group levels take the value under the row's
// pin mask and the pin group's known mask becomes the pin mask.
void per_input_drive_pins(int group, uint32_t value);
