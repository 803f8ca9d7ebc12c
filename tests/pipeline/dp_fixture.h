// A device whose core is bound, for tests of the register and address
// datapath blocks with their terms set by hand.
#pragma once

#include <gtest/gtest.h>

#include "core/core_regs.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "pipeline/pipe_dp.h"
#include "platform/headless.h"

struct DatapathFixture : ::testing::Test {
    cycle_ctx *c = nullptr;
    cycle_side *side = nullptr;
    void SetUp() override {
        headless_install(false);
        make("dogwood-a");
    }
    void TearDown() override { dev_delete_all(); }
    void make(const char *type) {
        dev_delete_all();
        ASSERT_EQ(dev_create(0, type), 1);
        ASSERT_GE(dev_select(0), 0);
        ASSERT_EQ(core_bind_current(), 1);
        c = core_cur.ctx;
        side = core_cur.side;
        ASSERT_EQ(cycle_ctx_side(c), side);
        c->phase = phase_10200;
    }
    // A fresh pipeline state over the same register file.
    void clear_pipeline() {
        c->sig = {};
        c->lat = {};
    }
    cycle_dp_signals &d() { return c->sig.dp; }
    cycle_dp_latches &w() { return c->lat.dp; }
    // The first half's register-port numbers for a port-1 code.
    void port_code(uint32_t code) {
        c->lat.flow.wr_code = code;
        c->sig.flow.wr_code_valid = 1;
    }
};
