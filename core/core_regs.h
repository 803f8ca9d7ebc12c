// The core as the kernel sees it: register group 0 ("core", the debugger's
// register file) and group 1 ("csim", the cycle model's working copy of the
// 45 shadow-resident datapath registers, hidden from the register display).
//
// A register value crosses get_reg/set_reg as three words:
//
//     a, b     w0 = a0/b0   w1 = a1/b1   w2 = a2/b2 (8 bits)
//     x, y     w0 = x0/y0   w1 = x1/y1   w2 = 0
//     others   w0
//
// In the core block a0..y1 keep their 16 bits in bits 23-8 and sr/omr the
// 16-bit layout; the csim block holds sr and omr in the 24-bit layout
// (core/status_layout.h).
#pragma once

#include <array>
#include <cstdint>

#include "core/core_reg.h"
#include "core/status_layout.h"
#include "kernel/reg_group.h"
#include "kernel/dev_hooks.h"  // core_pending_error
#include "pipeline/cycle_ctx.h"

struct sim_control;
struct dev_state;

// Register class bits (`core_reg_class`).
enum core_reg_class_bits : uint32_t {
    reg_class_agu = 0x1,     // address-ALU register
    reg_class_low = 0x2,     // low bank: r0-r3, n0-n3, m0-m3, ep
    reg_class_high = 0x4,    // high bank: r4-r7, n4-n7, m4-m7
    reg_class_pc = 0x8,      // program-controller register
    reg_class_bus = 0x10,    // bus timing: a write recomputes wait states
    reg_class_shadow = 0x20, // lives in the csim block while the cycle model runs
    reg_class_data16 = 0x40, // 16-bit data register, left-aligned
};

extern const uint32_t core_reg_class[core_reg_words];

inline bool core_reg_is_shadow(uint32_t reg) {
    return reg < uint32_t(core_reg_words) && (core_reg_class[reg] & reg_class_shadow);
}

// The register tables, variants 1-7 (index 0 unused).
extern const reg_desc *const core_reg_tables[8];
extern const reg_desc *const csim_reg_tables[8];

// -- periph_ops slots of both groups (group 0 core, 1 csim) --
int core_get_reg(int group, int reg, uint32_t *out);
// sr, omr, la and lc of the current device's core group, in this order, as
// core_get_reg gives them (the profiler reads them at every instruction).
int core_get_status_words(uint32_t *out);
int core_set_reg(int group, int reg, const uint32_t *value);
// Level 0-15 of the current device's hardware stack as the ssh and ssl
// registers show it when sp points there, read without touching sp (a
// write of sp would reach the cycle model and the change marks): out[0]
// the ssh word, out[1] the ssl word; 0 for a bad level or no core.
int core_read_stack_level(int level, uint32_t *out);
// Before output files of the current device close: in cycle-accurate
// simulation the external stores that completed instructions made ahead
// of the pipeline's bus writes reach the files now.
void core_outputs_closing();
// The core support's run_stopped (mode 0 through the pipeline: the writes
// left to the pipeline are made at the stop).
void core_run_stopped();
void core_read_mapped(int group, uint32_t addr, uint32_t *out, int flag);
int core_write_mapped(int group, uint32_t addr, uint32_t value, int flag);
// write_quiet of the core groups: a write of no mapped register.
int core_write_quiet(int group, uint32_t addr);
void core_execute_cycle(int group);
void core_reset(int group, int kind, int32_t pins);
void core_ack_interrupt(int group, int32_t vector);

// -- register access of the cycle model and the reset code --
void core_write_reg(uint32_t reg, uint32_t value);
// The bits of a register that core_write_reg keeps.
uint32_t core_reg_write_mask(uint32_t reg);
inline uint32_t core_read_reg(uint32_t reg);
void core_reg_written(uint32_t reg);
inline void core_mark_read(uint32_t reg);
// The step's write of the reported pc: the effects of a pc write on the
// bound core, then ctx's reported pc in the device record (st, not null)
// and in ctx's pc.
void core_step_pc_written(cycle_ctx *ctx, dev_state *st);

// Copies the 45 shadow-resident registers and both stacks; direction 0 core
// block to csim block, 1 csim to core, converting sr and omr.
void core_copy_shadow_regs(cycle_side *side, cycle_ctx *ctx, int direction);
// The context's copies of sp and sc and its stack-extension signals (SEN,
// EUN, EOV, SE) taken again from the register file s.
void core_stack_copies_follow(cycle_ctx *c, const cycle_side *s);

void core_restart_pipeline();
// The cycle model of the current device takes the core's registers into its
// own register file and restarts at pc, forgetting pending edits (0: no
// current device).  `in_loop`: pc was in the innermost loop of the
// pipeline's registers and stack before a debugger write the core's
// registers now hold (pipe_loop_holds_pc): the restart keeps the loops
// whatever start a written sp or top of the stack gives.
int core_resync_cycle_model(bool in_loop = false);
void core_restart_at(uint32_t addr, int reinit, int full);
// Mode 0, at the end of a cycle: when the instruction-level step entered
// the stack error's vector (cycle_ctx::stack_step), the cycle model of the
// current device (bound) restarts at the vector, the return address the
// step's next pc, dropping the instructions fetched behind the step.
void core_stack_error_restart();
// The debug record of a device's state: the current one's when the state
// is not in the device table.
struct dev_state;
struct dev_debug;
dev_debug *core_state_debug(const dev_state *st);
void core_power_on_reset();
void core_reset_common(int kind);
void core_sample_interrupt_pins(cycle_ctx *ctx, sim_control *sim);
// The same for the bound device while it is the current one.
void core_sample_bound_pins(cycle_ctx *ctx);
// True when core_sample_bound_pins would change nothing now (the lines as
// sampled last, no held reset, no new request, no edge).
bool core_sampling_settled(const cycle_ctx *ctx);

uint32_t core_mapped_reg_index(uint32_t addr);
void core_store_mapped(uint32_t reg, uint32_t value);
void core_iprc_levels();
int core_reg_is_composite(uint32_t reg);
void core_reg_value_out(int group, uint32_t reg, const uint32_t *word, uint32_t *out);
void core_reg_value_in(uint32_t reg, const uint32_t *in, uint32_t *out);


// -- binding: the current device's blocks, set by every entry --
struct core_binding {
    cycle_ctx *ctx;   // core block
    cycle_side *side; // csim block
    core_block_extra *extra;
    uint32_t *core_flags; // core group's register flags (67 words)
    uint32_t *csim_flags; // csim group's register flags (62 words)
    const reg_group *group;
    sim_control *sim;
    uint32_t deriv;        // derivative bit of the type
    uint32_t irq_pin_mask; // core_irq_pin_mask of deriv
    int32_t pin_groups;    // the type's pin groups
    uint32_t *core_block;
    uint32_t *csim_block;
    // The context of the instruction step that the one-call cycle runs on
    // this binding, null outside that step; a new binding clears it.  While
    // it is set, the facts below stand for the current device and type.
    const cycle_ctx *step_ctx;
    void (*remap)(uint32_t omr); // the type's remap method, or null
    // What the interrupt arbitration of the step may skip: arb_none asks
    // everything; arb_core_only: no group and no pin bus can request, so
    // the core's own words decide; arb_bare_pins: the bare core, with both
    // of its request pin groups; arb_core_marked: as arb_core_only while
    // no group has marked a request (dev_state::irq_groups); arb_pins_marked:
    // as arb_core_marked while the pin-level bus asks nothing either.
    uint32_t arb_kind;
    uint32_t arb_level_lines; // irq lines with a level mode
    uint32_t arb_word_b;      // lines of pending word B that request
    // The peripheral address a write of pc touches (its row is a mapped one
    // with an offset) with bit 32 set, or 0 when it touches none.
    uint64_t pc_touch;
};

enum core_arb_kind : uint32_t {
    arb_none = 0,
    arb_core_only = 1,
    arb_bare_pins = 2,
    arb_core_marked = 3, // the core's words, and the groups only while one is marked
    arb_pins_marked = 4, // the same, and the pin-level bus
};

extern core_binding core_cur;

// core_cur.pc_touch for a core group (0 without a register table).
uint64_t core_pc_touch_of(const reg_group *group);

// Binds the current device; 0 when it has no core blocks.
int core_bind_current();
// Fills the device's copies of the writable masks from its type's tables,
// once per device.
void core_init_masks();

// The derivative's omr mask and identification value.
uint32_t core_omr_mask(uint32_t deriv);
// The omr bits a write keeps on the current device: the derivative's
// (core_omr_mask) and the register table's writable mask (`table_masks`, the
// device's copy of the core rows' masks).  Every write of omr takes it: the
// debugger's, the instruction-level model's and the cycle model's write port.
// Without masks (null) the derivative's bits alone; without an argument the
// current device's masks.
uint32_t core_omr_write_mask(const uint32_t *table_masks);
uint32_t core_omr_write_mask();
uint32_t core_idr_value(uint32_t deriv);
// The lines of pin group 0 that the interrupt sampling keeps.
uint32_t core_irq_pin_mask(uint32_t deriv);

// -- the cycle model's register reads, inline: they run many times a cycle --
// The register traits of pipe_regs.h (the whole register in bits 8-15) and
// its read mark (reg_mark_read; core_regs_access.cpp checks they agree).
extern const std::array<uint16_t, core_reg_words> pipe_reg_traits;
constexpr uint32_t core_read_mark = 0x50000;

// Marks reg read in the flags of the bound core (its whole register a, b, x
// or y too).
inline void core_mark_read(uint32_t reg) {
    uint32_t *csim = core_cur.csim_flags;
    if (reg >= uint32_t(core_reg_words)) return;
    if (uint32_t whole = uint32_t(pipe_reg_traits[reg] >> 8))
        if (csim && whole < uint32_t(csim_table_rows)) csim[whole] |= core_read_mark;
    if (reg >= uint32_t(core_table_rows)) return;
    if (core_reg_is_shadow(reg)) {
        if (csim && reg < uint32_t(csim_table_rows)) csim[reg] |= core_read_mark;
    } else if (core_cur.core_flags) {
        core_cur.core_flags[reg] |= core_read_mark;
    }
}

inline uint32_t core_read_reg(uint32_t reg) {
    if (reg >= uint32_t(core_reg_words)) return 0;
    core_mark_read(reg);
    return core_reg_is_shadow(reg) ? core_cur.side->regs[reg] : core_cur.ctx->regs[reg];
}
