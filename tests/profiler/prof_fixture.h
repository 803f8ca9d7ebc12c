// A device running small assembled programs, profiled through the log
// command's path, for the profiler's tests: programs are lines of the
// one-line assembler with labels ("name:" on a line of its own, "@name"
// in an operand), placed from an origin.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "commands/log_cmd.h"
#include "core/core_reg.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"
#include "pipeline/cycle_ctx.h"
#include "platform/headless.h"
#include "profiler/prof.h"
#include "profiler/prof_data.h"

using prof_labels = std::map<std::string, uint32_t>;

struct prof_test_device {
    int dev = 0;
    std::filesystem::path dir;

    void make(int n, const char *type, int fast_mode)
    {
        dev = n;
        headless_install(false);
        ASSERT_EQ(dev_create(dev, type), 1);
        int g = 0, r = 0;
        ASSERT_EQ(dev_reg_find(dev, "fast_mode", &g, &r), 1);
        uint32_t v[3] = {uint32_t(fast_mode), 0, 0};
        dev_reg_write(dev, g, r, v);
        dir = std::filesystem::temp_directory_path() /
              ("prof_test_" + std::to_string(getpid()) + "_" + std::to_string(n));
        std::filesystem::create_directories(dir);
        snprintf(dev_states[dev]->work_dir, sizeof dev_states[dev]->work_dir, "%s",
                 dir.c_str());
    }
    void drop()
    {
        if (dev_states[dev])
            dev_delete(dev);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Assembles the lines from `origin`; the labels' addresses.
    prof_labels assemble(uint32_t origin, const std::vector<std::string> &lines) const
    {
        prof_labels labels;
        for (int pass = 0; pass < 4; pass++) {
            uint32_t at = origin;
            for (const std::string &l : lines) {
                if (!l.empty() && l.back() == ':') {
                    labels[l.substr(0, l.size() - 1)] = at;
                    continue;
                }
                std::string text = substitute(l, labels);
                dev_select(dev);
                asm_assemble_line(text.c_str(), at);
                EXPECT_GT(asm_result.status, 0) << text << ": "
                                                << (asm_result.message ? asm_result.message : "");
                if (asm_result.status <= 0)
                    return labels;
                put(space_p, at, asm_result.word0);
                if (asm_result.status > 1)
                    put(space_p, at + 1, asm_result.word1);
                at += uint32_t(asm_result.status);
            }
        }
        return labels;
    }
    static std::string substitute(const std::string &l, const prof_labels &labels)
    {
        std::string out;
        for (size_t i = 0; i < l.size(); i++) {
            if (l[i] != '@') {
                out += l[i];
                continue;
            }
            size_t j = i + 1;
            while (j < l.size() && (isalnum(static_cast<unsigned char>(l[j])) || l[j] == '_'))
                j++;
            auto it = labels.find(l.substr(i + 1, j - i - 1));
            char hex[16];
            snprintf(hex, sizeof hex, "$%x", it == labels.end() ? 0x40u : it->second);
            out += hex;
            i = j - 1;
        }
        return out;
    }

    void put(int32_t space, uint32_t addr, uint32_t w) const
    {
        uint32_t v[2] = {w, 0};
        dev_mem_write(dev, space, addr, v);
    }
    uint32_t mem(int32_t space, uint32_t addr) const
    {
        uint32_t v[2] = {0, 0};
        dev_mem_read(dev, space, addr, v);
        return v[0];
    }
    uint32_t reg(const char *name) const
    {
        int g = 0, r = 0;
        uint32_t v[3] = {0, 0, 0};
        if (dev_reg_find(dev, name, &g, &r))
            dev_reg_read(dev, g, r, v);
        return v[0];
    }
    dev_state *st() const { return dev_states[dev]; }
    dev_debug *dbg() const { return dev_debugs[dev]; }
    prof_block &prof() const { return dev_debugs[dev]->prof; }
    prof_data *data() const { return dev_debugs[dev]->prof.data; }

    // Ready to run at pc with the counters cleared, as `go` leaves it.
    void start(uint32_t pc) const
    {
        uint32_t v[3] = {pc, 0, 0};
        dev_reg_write(dev, 0, reg_pc, v);
        cycle_ctx_of(dev_states[dev]->reg_blocks[0])->step_skip = 0;
        st()->cycle_count = 0;
        st()->insn_count = 0;
        dev_make_current(dev);
        dev_clear_run_state();
    }
    // Runs n instruction boundaries: each run stops at the next boundary
    // (a run count of 0), as the front end runs the device it shows.
    void run_boundaries(int n) const
    {
        dev_select(dev);
        dev_debug *d = dbg();
        for (int i = 0; i < n; i++) {
            d->run_count = 0;
            d->run_stop_mode = 0;
            d->halt_at_breaks = 1;
            d->running = 1;
            for (int guard = 0; d->running && guard < 1000000; guard++)
                dev_step_cycle(dev);
        }
    }

    // One run of n boundaries, as "step n" without displays.
    void run_continuous(int n) const
    {
        dev_select(dev);
        dev_debug *d = dbg();
        d->run_count = n;
        d->run_stop_mode = 3;
        d->halt_at_breaks = 1;
        d->running = 1;
        for (int guard = 0; d->running && guard < 10000000; guard++)
            dev_step_cycle(dev);
    }

    // "log p" and "log off p" on this device.
    void profile_on() const
    {
        prof_available = 1;
        dev_select(dev);
        ASSERT_EQ(cmd_log_profile("prof", 3), 1); // -o
    }
    void profile_off() const
    {
        dev_select(dev);
        cmd_log_profile_off();
    }
};

// The elements of a profile tree in its order.
template <typename T> std::vector<const T *> prof_elements(const prof_tree *t)
{
    std::vector<const T *> v;
    for (prof_iter *it = prof_tree_iterate(t, nullptr, nullptr); it;) {
        auto *e = static_cast<const T *>(prof_tree_iterate(it));
        if (!e)
            break;
        v.push_back(e);
    }
    return v;
}

// The instruction records of the profile in address order, and its
// address records.
inline std::vector<const prof_insn_rec *> prof_records(const prof_data *d)
{
    return prof_elements<prof_insn_rec>(d->insns);
}

inline std::vector<const prof_loc *> prof_locations(const prof_data *d)
{
    return prof_elements<prof_loc>(d->locations);
}
