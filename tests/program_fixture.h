// What the tests of DSP programs that drive a coprocessor share: a device
// made ready for a program, the run to a breakpoint, and reading back
// memory words, registers, a group's state and the memory words a session
// file shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/run_cmd.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"

namespace program_fixture {

// "$1a2b"
inline std::string hex(uint32_t v) {
    char t[16];
    snprintf(t, sizeof t, "$%x", v);
    return t;
}

// A new device of `type`, selected, with the display off.
inline void new_device(int dev, const char *type) {
    ASSERT_EQ(dev_create(dev, type), 1) << type;
    dev_select(dev);
    cmd_run_line(dev, "display off");
}

// Each line ("p:$a0 nop") assembled into device 0 by the asm command.
template <size_t N> void assemble(const char *const (&lines)[N]) {
    for (const char *l : lines)
        cmd_run_line(0, (std::string("asm ") + l).c_str());
}

// `go` on device 0 up to the breakpoint at `at`.
inline void go_to(uint32_t at) {
    cmd_run_line(0, ("break p:" + hex(at)).c_str());
    cmd_run_line(0, "go");
    run_poll_until_stopped();
}

inline dev_state *state(int dev) {
    dev_make_current(dev);
    return cur_dev_state;
}

// Steps the devices listed, cycle by cycle in turn, each until its pc is
// stops[device]; false when they are not all there within `limit` rounds.
inline bool step_to_stops(const std::vector<int> &devs, const uint32_t stops[2], int limit) {
    for (int i = 0; i < limit; i++) {
        bool all = true;
        for (int d : devs) {
            if (state(d)->pc == stops[d]) continue;
            all = false;
            dev_step_cycle(d);
        }
        if (all) return true;
    }
    return false;
}

inline uint32_t word(int dev, int space, uint32_t addr) {
    uint32_t w[2] = {0, 0};
    EXPECT_EQ(dev_mem_read(dev, space, addr, w), 1);
    return w[0];
}

inline uint32_t reg(int dev, const char *name) {
    int g = -1, r = -1;
    EXPECT_EQ(dev_reg_find(dev, name, &g, &r), 1) << name;
    uint32_t v[3] = {};
    dev_reg_read(dev, g, r, v);
    return v[0];
}

// The group of the register `name`.
inline int group_of(int dev, const char *name) {
    int g = -1, r = -1;
    EXPECT_EQ(dev_reg_find(dev, name, &g, &r), 1) << name;
    return g;
}

// The words a session shows of memory `space` ('x' or 'y') from `from`,
// in lines such as "y:$0100=   $0001   $0002"; ~0 where it shows none.
inline std::vector<uint32_t> shown_words(const std::string &text, char space, uint32_t from,
                                         size_t n) {
    std::vector<uint32_t> out(n, 0xffffffff);
    const std::regex line_re(std::string("^") + space + R"(:\$([0-9a-f]+)=((\s+\$[0-9a-f]+)+)\s*$)");
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, line_re)) continue;
        uint32_t addr = uint32_t(std::stoul(m[1], nullptr, 16));
        std::istringstream vs(m[2]);
        std::string v;
        for (; vs >> v; addr++)
            if (addr >= from && addr < from + n) out[addr - from] = uint32_t(std::stoul(v.substr(1), nullptr, 16));
    }
    return out;
}

} // namespace program_fixture
