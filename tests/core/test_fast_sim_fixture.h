// A device running small programs in fast mode through the per-cycle
// driver: program words into P memory, data into X and Y, registers in
// and out through the access layer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include <unistd.h>

#include "core/core_reg.h"
#include "kernel/dev_access.h"
#include "kernel/dev_run.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"
#include "pipeline/cycle_ctx.h"
#include "platform/headless.h"

// True when a line of the session transcript contains the text.
inline bool transcript_has(const char *text) {
    for (const std::string &line : headless_transcript())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// A scratch folder of this test process for output and input files: made
// empty at the start, removed at the end.
struct fsim_scratch_dir {
    std::filesystem::path path;
    explicit fsim_scratch_dir(const char *name)
        : path(std::filesystem::temp_directory_path() /
               (std::string(name) + "_" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~fsim_scratch_dir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

struct fsim_device {
    int dev = 0;

    void make(const char *type) {
        headless_install(false);
        ASSERT_EQ(dev_create(dev, type), 1);
        ASSERT_GE(dev_select(dev), 0);
        int g = 0, r = 0;
        ASSERT_EQ(dev_reg_find(dev, "fast_mode", &g, &r), 1);
        uint32_t one[3] = {1, 0, 0};
        dev_reg_write(dev, g, r, one);
        ASSERT_EQ(dev_states[dev]->sim->fast_mode, 1u);
    }
    void program(uint32_t addr, std::initializer_list<uint32_t> words) const {
        for (uint32_t w : words) {
            uint32_t v[2] = {w, 0};
            dev_mem_write(dev, space_p, addr++, v);
        }
    }
    void data(int32_t space, uint32_t addr, std::initializer_list<uint32_t> words) const {
        for (uint32_t w : words) {
            uint32_t v[2] = {w, 0};
            dev_mem_write(dev, space, addr++, v);
        }
    }
    uint32_t mem(int32_t space, uint32_t addr) const {
        uint32_t v[2] = {0, 0};
        dev_mem_read(dev, space, addr, v);
        return v[0];
    }
    void set(int reg, uint32_t w0, uint32_t w1 = 0, uint32_t w2 = 0) const {
        uint32_t v[3] = {w0, w1, w2};
        dev_reg_write(dev, 0, reg, v);
    }
    uint32_t get(int reg, int word = 0) const {
        uint32_t v[3] = {0, 0, 0};
        dev_reg_read(dev, 0, reg, v);
        return v[word];
    }
    cycle_ctx *ctx() const { return cycle_ctx_of(dev_states[dev]->reg_blocks[0]); }
    dev_state *st() const { return dev_states[dev]; }
    dev_debug *dbg() const { return dev_debugs[dev]; }

    // Starts at `pc` with the counters cleared, as `go` does.
    void start(uint32_t pc) {
        set(reg_pc, pc);
        ctx()->step_skip = 0;
        st()->cycle_count = 0;
        st()->insn_count = 0;
        dev_make_current(dev);
        dev_clear_run_state();
        dev_debug *d = dbg();
        d->run_count = 1;
        d->run_break_number = 0;
        d->run_stop_mode = 0;
        d->halt_at_breaks = 1;
        d->running = 1;
    }
    // Runs until the device stops; the number of driver calls.
    int run(int max_cycles = 100000) {
        int n = 0;
        while (dev_debugs[dev] && dev_debugs[dev]->running && n < max_cycles) {
            dev_step_cycle(dev);
            n++;
        }
        return n;
    }
};

// Runs `a` through the per-cycle driver and `b` through dev_run_cycles in
// 60 rounds of varied lengths; after each, both must have run as many
// cycles and `difference(a, b)` must be empty (it names what differs).
template <typename Difference>
void fsim_compare_rounds(fsim_device &a, fsim_device &b, Difference difference) {
    const int bursts[] = {1, 7, 40, 333, 1000, 4096};
    for (int round = 0; round < 60; round++) {
        int n = bursts[round % 6];
        int ran[2];
        ran[0] = a.run(n);
        ran[1] = dev_run_cycles(b.dev, n);
        std::string d = difference(a, b);
        ASSERT_TRUE(ran[0] == ran[1] && d.empty())
            << "round " << round << ": cycles " << ran[0] << "/" << ran[1] << d;
    }
}
