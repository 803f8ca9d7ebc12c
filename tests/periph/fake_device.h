// A device built by hand around a given group table, for tests of the
// peripheral framework that do not need the kernel's life cycle: state
// blocks, register flags seeded from the tables, a simulation-control
// record, pin groups and a session ring, made current while it lives.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/device.h"

class fake_device {
  public:
    fake_device(const reg_group *groups, int group_count, int pin_groups = 4);
    ~fake_device();
    fake_device(const fake_device &) = delete;
    fake_device &operator=(const fake_device &) = delete;

    dev_state state{};
    dev_debug debug{};
    dev_type type{};

  private:
    std::vector<std::vector<uint32_t>> blocks_;
    std::vector<uint32_t *> block_ptrs_;
    std::vector<std::vector<uint32_t>> flags_;
    std::vector<reg_flag_pair> flag_pairs_;
    std::vector<pin_group_pair> pins_;
    sim_control sim_{};
    session_ring ring_{};
    dev_state *old_state_;
    dev_debug *old_debug_;
    const dev_type *old_type_;
};
