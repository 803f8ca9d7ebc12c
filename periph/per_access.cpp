// Access of the models to what the device owns for each instance: the
// group's row, its state block, its register flag array and io word, the
// simulation-control record and the pin groups.  Always the current device.
#include "periph/periph.h"

#include "kernel/device.h"
#include "kernel/dev_type.h"

const reg_group &per_row(int group) {
    return cur_dev_type->groups[group];
}

const periph_ops *per_ops(int group) {
    return cur_dev_type->groups[group].ops;
}

int per_group_count() {
    return cur_dev_type->group_count;
}

uint32_t *per_state(int group) {
    return cur_dev_state->reg_blocks[group];
}

uint32_t *per_reg_flags(int group) {
    return cur_dev_debug->reg_flags[group].flags;
}

uint32_t &per_io_word(int group) {
    return cur_dev_debug->reg_flags[group].io_flags;
}

sim_control *per_sim_control() {
    return cur_dev_state->sim;
}

pin_group *per_pins(int pg) {
    return &cur_dev_state->pins[pg].cur;
}

const pin_group *per_pins_prev(int pg) {
    return &cur_dev_state->pins[pg].prev;
}
