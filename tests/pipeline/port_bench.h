// A device with external X, Y and program stores for the external bus
// port's tests: its context bound as the model's, its pin groups at hand.
#pragma once

#include <gtest/gtest.h>

#include "core/core_regs.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_port.h"
#include "pipeline/pipe_port_impl.h"
#include "platform/headless.h"

struct PortDevice : ::testing::Test {
    void SetUp() override {
        headless_install(false);
        make("dogwood-c");
    }
    void TearDown() override { dev_delete_all(); }
    void make(const char *type) {
        dev_delete_all();
        ASSERT_EQ(dev_create(0, type), 1);
        ASSERT_GE(dev_select(0), 0);
        c = cycle_ctx_of(cur_dev_state->reg_blocks[0]);
        cycle_ctx_bind_blocks(c, cur_dev_state->reg_blocks[0], cur_dev_state->reg_blocks[1]);
        ASSERT_EQ(core_bind_current(), 1);
        cur_dev_state->sim->fast_mode = 0;
    }
    cycle_port_signals &p() { return c->sig.port; }
    cycle_port_latches &w() { return c->lat.port; }
    pin_group &pins(int g) { return dev_pins_edit(cur_dev_state)[g].cur; }
    pin_group &ctl() { return pins(0); }
    void put(int32_t space, uint32_t addr, uint32_t v) { core_mem_write(space, addr, &v); }
    uint32_t stored(int32_t space, uint32_t addr) {
        uint32_t v = 0;
        core_mem_read(space, addr, &v);
        return v;
    }

    cycle_ctx *c = nullptr;
};
