// A dogwood-a device 0 with a private working directory, for the tests of
// I/O files: run command lines, write and read files there, look at pins.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/core_regs.h"
#include "fe/fe_output.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "kernel/iof.h"
#include "pipeline/cycle_ctx.h"
#include "platform/headless.h"

class IofDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        headless_install(false);
        gui_active = 0;
        quit_on_error = 0;
        if (dev_states[0]) dev_delete(0);
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        dev_select(0);
        cur_dev_debug->default_radix = 3;
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              (std::string("iof_") + std::to_string(getpid()) + "_" + info->test_suite_name() +
               "_" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s", dir.c_str());
        headless_clear();
    }
    void TearDown() override {
        for (int d = dev_max - 1; d >= 0; d--)
            if (dev_states[d]) dev_delete(d);
        std::filesystem::remove_all(dir);
    }
    int run(const std::string &line) { return cmd_run_line(0, line.c_str()); }
    void write(const std::string &name, const std::string &text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string read(const std::string &name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Makes device 0 current again (commands may leave another current).
    void current() { dev_make_current(0); }
    int pin(const char *name) {
        for (int i = 0; i < cur_dev_type->pin_count; i++)
            if (std::string(cur_dev_type->pins[i].name) == name) return i;
        return -1;
    }
    pin_group &pins_of(const char *name) {
        return dev_pins_edit(cur_dev_state)[cur_dev_type->pins[pin(name)].group].cur;
    }
    uint32_t mask_of(const char *name) { return cur_dev_type->pins[pin(name)].mask; }
    // Copies the current pin records to the previous ones, as the driver
    // does after every cycle.
    void end_cycle() {
        for (int g = 0; g < cur_dev_type->pin_group_count; g++)
            dev_pins_edit(cur_dev_state)[g].prev = dev_pins_edit(cur_dev_state)[g].cur;
        cur_dev_state->cycle_count++;
    }
    std::vector<std::string> session() { return headless_transcript(); }
    std::string session_text() {
        std::string s;
        for (const auto &l : headless_transcript())
            s += l + "\n";
        return s;
    }
    std::filesystem::path dir;
};

// The device's core runs in fast mode, cycled in the driver's order.
class IofRunning : public IofDevice {
  protected:
    void SetUp() override {
        IofDevice::SetUp();
        cur_dev_state->sim->fast_mode = 1;
        ctx = cycle_ctx_of(cur_dev_state->reg_blocks[0]);
        // No external wait states: every instruction (a nop from empty
        // memory) takes exactly its one cycle.
        ctx->regs[reg_bcr] = 0;
    }
    // One device cycle in the driver's order; `before_core` runs between
    // the input step and the core.
    void device_cycle(void (*before_core)(cycle_ctx *) = nullptr) {
        current();
        iof_step_inputs();
        if (before_core) before_core(ctx);
        core_execute_cycle(0);
        current();
        iof_put_outputs();
        end_cycle();
    }
    cycle_ctx *ctx = nullptr;
};
