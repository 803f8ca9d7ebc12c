// Register groups of a device type: the core, `csim`, `count` and every
// on-chip peripheral instance.  The kernel never knows what a group does;
// it calls the slots of the group's operations table (`periph_ops`) in
// fixed places and the model does the rest.
#pragma once

#include <cstdint>

// One row of a register table.
struct reg_desc {
    const char *name;        // lower case; shown with the group's suffix
    uint32_t writable;       // bits a write keeps
    uint32_t offset;         // from the group's base address
    uint32_t init_flags;     // initial debugger flags of the register
    uint32_t attrs;          // reg_attr bits and width bits
    const char *const *help; // null-ended lines, title first
    int32_t ordinal;
    const void *reg_ops; // null in every table
};

// Register attribute bits that the kernel reads.
enum reg_attr : uint32_t {
    reg_attr_hidden = 0x10,
    reg_attr_prog_read = 0x20,
    reg_attr_prog_write = 0x40,
    reg_attr_bus_write = 0x80, // a debugger write goes over the bus
};

// Clock-edge interface of a group built on a generated hardware model.
// `bus` is the device's bus_pins record.
struct edge_ops {
    // Device creation, and every device reset before `reset`: puts the
    // model in its power-on state (its whole state block).
    void (*init)(uint32_t *bus, int group);
    void (*t0_rise)(uint32_t *bus, int group);
    void (*t0_fall)(uint32_t *bus, int group);
    void (*t1_rise)(uint32_t *bus, int group);
    void (*t1_fall)(uint32_t *bus, int group);
    void (*free)(int group);                 // device deletion
    void (*reset)(uint32_t *bus, int group); // reset of all groups: the reset pulse
    // 1 when the group serves the address at pin level (space 0 X, 1 Y).
    int (*claims_address)(int group, uint32_t addr, int space);
    // The quiet rule (core/core_pins_park.cpp), optional: 1 when the cycle
    // that just ended left the model as it found it, so that its next
    // cycles, seeing the same bus words, pins, registers and simulation
    // mode, would do the same again.  `skip` then stands for `cycles` such
    // cycles (the model time); null when they change nothing at all.
    int (*quiet)(const uint32_t *bus, int group);
    void (*skip)(uint32_t *bus, int group, uint32_t cycles);
    // Optional, beside `quiet`: the words of the core's hold and data
    // (bus words 7 and 5) in a parked cycle.  `held_ok` is 1 when the
    // quiet model may stand through a cycle whose bus differs from its
    // steady one in those two words alone; `held` then gives the model
    // what such a cycle would have left in it, from the bus as the cycle
    // ends, and returns 1 when it changed a word (0 for a cycle that left
    // the model as it was).
    int (*held_ok)(const uint32_t *bus, int group);
    int (*held)(const uint32_t *bus, int group);
};

// Operations of a register group, in slot order.  Register values cross
// get_reg/set_reg as three 32-bit words (accumulators: 0 part, 1 part,
// extension; x and y: 0 part, 1 part, 0; others: the first word).
struct periph_ops {
    int (*get_reg)(int group, int reg, uint32_t *out);         // returns 1
    int (*set_reg)(int group, int reg, const uint32_t *value); // returns 1
    // Program read of X peripheral space: sets *out only for its own
    // addresses (the caller zeroed it).  flag: 1 cycle model / debugger
    // register write, 0 memory methods.
    void (*read_x)(int group, uint32_t addr, uint32_t *out, int flag);
    int (*write_x)(int group, uint32_t addr, uint32_t value, int flag);
    void (*clock)(int group);                        // optional
    void (*reset)(int group, int kind, int32_t arg); // optional
    int32_t (*irq_pending)(int group);               // optional: vector or -1
    void (*irq_ack)(int group, int32_t vector);      // optional
    uint32_t io_flags;                               // seed of the group's io word
    uint32_t state_words;                            // size of the register block
    uint32_t reg_count;                              // rows of reg_table
    const reg_desc *reg_table;
    uint32_t (*req_mask)(int group);                                    // optional, never called
    void (*read_y)(int group, uint32_t addr, uint32_t *out, int flag);  // optional
    int (*write_y)(int group, uint32_t addr, uint32_t value, int flag); // optional
    const ::edge_ops *edge_ops;                                         // optional
    void (*step)(int group);                                            // optional, never called
    // The clock rule (periph/periph.h): the clock calls the group can miss
    // from now on, and the catch-up of `calls` missed ones.  A group with a
    // clock and without these is clocked in every cycle.
    uint32_t (*clock_idle)(int group);             // optional
    void (*clock_skip)(int group, uint32_t calls); // with clock_idle
    // Called after the kernel wrote the state block directly (a state file
    // read back), so that the model derives again what it keeps outside
    // the block.  Optional.
    void (*state_loaded)(int group);
    // 1: the model marks its requests in dev_state::irq_groups, so the
    // arbitration may leave it unasked while its bit is clear.  2: it marks
    // them as well, but the per-cycle driver's bursts must not owe the
    // type's groups their calls on the strength of its marks (see
    // dev_group_lists::owing_marked); the arbitration and the tight loop
    // rely on them.
    uint32_t irq_marks;
    // 1 (with irq_marks): some of its requests are the levels of its pins,
    // which others set; every change of the device's pins marks the group
    // (dev_state::pin_irq_groups).
    uint32_t irq_pins;
    // Optional, with clock_idle: the clock calls from now on whose effects
    // neither the core nor another group can see, at least clock_idle's
    // answer.  Unlike the idle calls they may move the group's own pins
    // and its inner state, so the tight loop may run them only where
    // nothing but the group itself (and pin links, stepped between) looks
    // at those pins; the kernel then pays them cycle by cycle in step with
    // the other groups (dev_clocks_settle).
    uint32_t (*clock_quiet)(int group);
    // Optional, with write_x: 1 when a program write of `addr` (any value)
    // changes nothing that the group's clock rule, its requests, its pins
    // or another group reads -- a word it only keeps, or an address it does
    // not decode.  A write that every group with write_x calls quiet does
    // not make the tight loop plan again (kernel/dev_access.cpp).
    int (*write_quiet)(int group, uint32_t addr);
    // 1 when get_reg answers from live values that the group's clock calls
    // do not change (the cycle count): a debugger read of the group needs
    // no owed calls paid first (kernel/dev_access.cpp).
    uint32_t reads_live;
};

// Pin map of a group with edge operations: how its signals are wired into
// the device's bus_pins words.  Fields are (word, low bit, high bit).
struct pin_copy_row {
    uint32_t word_a, low_a, high_a;
    uint32_t word_b, low_b, high_b;
};
struct pin_const_row {
    uint32_t word, low, high, value;
};
struct pin_select_row {
    uint32_t kind, word, low, high, select;
};
struct pin_map {
    const pin_copy_row *copy_in;
    uint32_t copy_in_count;
    const pin_copy_row *copy_out;
    uint32_t copy_out_count;
    const pin_const_row *consts;
    uint32_t const_count;
    const pin_select_row *selects;
    uint32_t select_count;
    // Optional: the same rows as straight-line code (kernel/pin_wired.h),
    // which the edges run in place of the rows on bus records of at least
    // `wired_words` words.
    void (*wired_in)(uint32_t *bus);
    void (*wired_out)(uint32_t *bus);
    uint32_t wired_words;
    // Optional, with the straight-line wiring: per clock edge (in the
    // order t0 rising, t0 falling, t1 rising, t1 falling) the copy in, the
    // edge operation of the groups that carry this map and the copy out in
    // one call, which the edges run in place of the three.
    void (*wired_edge[4])(uint32_t *bus, int group);
    const edge_ops *wired_for; // the edge operations wired_edge runs
};

// One register group of a device type.
struct reg_group {
    const char *name;
    int32_t pin_group;
    uint32_t pin_mask;
    uint32_t port_reg;  // shared port register address
    uint32_t port_mask; // shared port pin mask
    uint32_t base;      // X (or Y) address of register 0
    uint32_t vector;    // interrupt vector offset
    uint32_t prio_mask; // the group's field in IPR-P
    const periph_ops *ops;
    const char *suffix; // one character telling instances apart, or null
    int32_t prio_shift;
    uint32_t req_a, req_b; // request words (core group of dogwood-q only)
    int32_t y_space;       // registers answer in Y memory
    const ::pin_map *pin_map;
};
