/*
 * Gives each group its own state block and flag table, hands their addresses to the kernel
 * structures and swaps those in as the current device. The destructor puts the earlier device
 * back, so nested instances must end in reverse order of creation.
 */
#include "fake_device.h"

fake_device::fake_device(const reg_group *groups, int group_count, int pin_groups)
    : old_state_(cur_dev_state), old_debug_(cur_dev_debug), old_type_(cur_dev_type) {
    type.name = "fake";
    state.type_index = -1; // no type of the table: no modules
    type.groups = groups;
    type.group_count = group_count;
    type.pin_group_count = pin_groups;
    type.sim_control_words = 32;
    for (int g = 0; g < group_count; g++) {
        const periph_ops *ops = groups[g].ops;
        blocks_.emplace_back(ops->state_words, 0);
        std::vector<uint32_t> f(ops->reg_count + 1, 0);
        for (uint32_t r = 0; r < ops->reg_count; r++)
            f[r] = ops->reg_table[r].init_flags;
        flags_.push_back(f);
    }
    for (int g = 0; g < group_count; g++) {
        block_ptrs_.push_back(blocks_[g].data());
        flag_pairs_.push_back({.io_flags = groups[g].ops->io_flags, .flags = flags_[g].data()});
    }
    pins_.resize(pin_groups);
    session_ring_init(&ring_);
    // From here on the vectors must not be resized, since state and debug keep bare pointers into
    // their storage.
    state.reg_blocks = block_ptrs_.data();
    state.pin_pairs = pins_.data();
    state.sim = &sim_;
    debug.reg_flags = flag_pairs_.data();
    debug.ring = &ring_;
    cur_dev_state = &state;
    cur_dev_debug = &debug;
    cur_dev_type = &type;
}

fake_device::~fake_device() {
    session_ring_free(&ring_);
    cur_dev_state = old_state_;
    cur_dev_debug = old_debug_;
    cur_dev_type = old_type_;
}
