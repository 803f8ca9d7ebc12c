// Device 0 of type dogwood-a (core 714), the C debugger's globals reset,
// and a way to give the device a test-only copy of its type with another
// core id (kept whenever the device becomes current again), through the
// run-state reset that refreshes the target parameters.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cdb/cdb_util.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "platform/headless.h"

struct CdbTest : ::testing::Test {
    dev_type type_copy{};
    const dev_type *saved_type = nullptr;

    void SetUp() override {
        headless_install(false);
        dev_delete_all();
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        ASSERT_GE(dev_select(0), 0);
        cdb_reset();
        headless_clear();
    }
    void TearDown() override {
        if (saved_type) cur_dev_type = saved_type;
        cdb_reset();
        dev_delete_all();
    }

    void use_core(uint32_t core_id) {
        if (!saved_type) saved_type = cur_dev_type;
        type_copy = *saved_type;
        type_copy.core_id = core_id;
        cur_dev_state->type_override = &type_copy;
        cur_dev_type = &type_copy;
        // The run-state reset forgets the loaded program's debug
        // information (a real reset frees it first); keep it.
        auto *info = cur_dev_debug->debug_info;
        dev_reset_run_state();
        cur_dev_debug->debug_info = info;
    }

    // Registers and memory words of device 0 through the kernel's access
    // layer (which leaves device 0 current again).
    static uint32_t reg(const char *name) {
        int g = 0, r = 0;
        uint32_t w[3] = {0, 0, 0};
        EXPECT_EQ(dev_reg_find(0, name, &g, &r), 1) << name;
        dev_reg_read(0, g, r, w);
        dev_make_current(0);
        return w[0];
    }
    static void set_reg(const char *name, uint32_t v) {
        int g = 0, r = 0;
        const uint32_t w[3] = {v, 0, 0};
        ASSERT_EQ(dev_reg_find(0, name, &g, &r), 1) << name;
        dev_reg_write(0, g, r, w);
        dev_make_current(0);
    }
    static uint32_t word(int32_t space, uint32_t addr) {
        uint32_t w[2] = {0, 0};
        dev_mem_read(0, space, addr, w);
        dev_make_current(0);
        return w[0];
    }

    static std::string last_line() {
        const auto &t = headless_transcript();
        return t.empty() ? std::string() : t.back();
    }
};
