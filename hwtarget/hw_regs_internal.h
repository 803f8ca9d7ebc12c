// Shared by the hardware register operations: the register cache of a
// group of the device being worked on (its dev_state block, one value per
// register) and its flag words (its dev_debug).
#pragma once

#include "hwtarget/hw_kernel.h"
#include "kernel/device.h"

inline int hw_cur_device() {
    return cur_dev_state ? cur_dev_state->dev_num : -1;
}
inline uint32_t *hw_cache(int group) {
    return cur_dev_state->reg_blocks[group];
}
// The access layer repoints cur_dev_state but not cur_dev_debug: the flags
// are taken from the device's own record.
inline uint32_t *hw_flags(int group) {
    return dev_debugs[cur_dev_state->dev_num]->reg_flags[group].flags;
}
inline const reg_desc &hw_row(int group, int reg) {
    return cur_dev_type->groups[group].ops->reg_table[reg];
}
inline uint32_t hw_reg_count(int group) {
    return cur_dev_type->groups[group].ops->reg_count;
}
inline void hw_mark(uint32_t *flags, int reg, bool changed, uint32_t bits = hw_flag_changed) {
    if (changed)
        flags[reg] |= bits;
    else
        flags[reg] &= ~bits;
}

// The register tables of the groups only the hardware debuggers have.
extern const reg_desc hw_emport_rows[22];
extern const reg_desc hw_jtag_rows[3];
extern const reg_desc hw_count_rows[4];
