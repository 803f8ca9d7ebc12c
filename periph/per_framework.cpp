// The steps that every peripheral model shares: the register update step
// after a model changed a register, the two forms of the debugger's
// register write, plain register reads, address decode and the
// simulation-mode gate of the clock bodies.
#include "periph/periph.h"

// Common register plumbing for the models, working on the current device's state block through a
// group number and a register index. Debugger writes either store the word directly or pass
// through the model's own write function, and both then run the update step. Reads, address decode
// and the clock gate change nothing.
void iof_put_reg(int group, int reg);
void dbg_mem_touch_periph(uint32_t address);

uint32_t per_update_count;
void (*per_watch_output)(int group, int reg) = iof_put_reg;
void (*per_touch_memory)(uint32_t address) = dbg_mem_touch_periph;

namespace {

// Operations, state and flags must all come from the same group, since `r` indexes each of them.
inline void update(int group, int r, bool touch_memory) {
    per_reg_update_in(per_ops(group), per_state(group), per_reg_flags(group), group, r,
                      touch_memory);
}

// Private words count as well: the host has 13 registers but 33 state words, so index 20 passes.
inline bool in_state(int group, int r) {
    return r >= 0 && static_cast<uint32_t>(r) < per_ops(group)->state_words;
}

} // namespace

void per_reg_update(int group, int r) {
    update(group, r, true);
}

void per_reg_update_nomem(int group, int r) {
    update(group, r, false);
}

// Bypasses the model's write behaviour and the `writable` mask. A bad index still returns 1, with
// nothing stored or updated.
int per_set_reg_direct(int group, int r, const uint32_t *value, uint32_t width_mask) {
    if (!in_state(group, r)) return 1;
    per_state(group)[r] = value[0] & width_mask;
    per_reg_update(group, r);
    return 1;
}

// Registers without the write attribute, and private words, are stored raw.
int per_set_reg_routed(int group, int r, const uint32_t *value, per_write_fn write) {
    const periph_ops *ops = per_ops(group);
    if (r >= 0 && static_cast<uint32_t>(r) < ops->reg_count &&
        (ops->reg_table[r].attrs & per_attr_write))
        write(group, r, value[0], 1);
    else if (in_state(group, r))
        per_state(group)[r] = value[0];
    per_reg_update(group, r);
    return 1;
}

int per_get_reg_word(int group, int r, uint32_t *out) {
    if (in_state(group, r)) out[0] = per_state(group)[r];
    return 1;
}

// Reading hcr with 0xff stored gives 0x1f.
int per_get_reg_masked(int group, int r, uint32_t *out) {
    const periph_ops *ops = per_ops(group);
    if (r >= 0 && static_cast<uint32_t>(r) < ops->reg_count)
        out[0] = per_state(group)[r] & ops->reg_table[r].writable;
    else if (in_state(group, r))
        out[0] = per_state(group)[r];
    return 1;
}

void per_read_none(int, uint32_t, uint32_t *, int) {}

int per_write_none(int, uint32_t, uint32_t, int) {
    return 0;
}

int per_write_quiet_any(int, uint32_t) {
    return 1;
}

// An address below the base wraps to a huge unsigned difference, so one comparison rejects both
// sides.
int per_decode(int group, uint32_t address, const int8_t *offset_to_reg, int offsets) {
    uint32_t diff = address - per_row(group).base;
    if (diff >= static_cast<uint32_t>(offsets)) return -1;
    return offset_to_reg[diff];
}

bool per_fast_no_periph() {
    return per_sim_control()->fast_mode == 2;
}

bool per_clock_gated() {
    const sim_control *sc = per_sim_control();
    return sc->fast_mode == 2 || sc->stop != 0 || sc->reset_held == 1;
}
