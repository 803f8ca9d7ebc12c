// Serial ports under fast mode's tight loop, which runs past their bit
// clock edges inside a word and pays the calls in step afterwards (with
// the pin links between): two devices run the same program, one through
// the per-cycle driver, the other through dev_run_cycles.  The programs
// send words from rsi0 to rsi1 over a pin link, take the data and
// last-slot interrupts, read the status register now and then (an access
// in the middle of a stretch of owed calls) and let the three timers
// interrupt as well.  After every burst
// the cycle counts, registers, received words, every peripheral's state
// block and every pin must agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "kernel/dev_run.h"
#include "kernel/dev_type.h"
#include "kernel/group_ops.h"
#include "kernel/interp_link.h"
#include "test_fast_sim_fixture.h"

namespace {

// The program from p:$100: the set-up's writes (value, address), then a
// main loop counting in r0 with a status read (`status`) after every 40
// passes.
std::vector<std::string> program(std::initializer_list<std::pair<uint32_t, uint32_t>> writes,
                                 const char *status) {
    std::vector<std::string> lines;
    uint32_t at = 0x100;
    auto put = [&](const std::string &text, uint32_t words) {
        char head[32];
        snprintf(head, sizeof head, "asm p:$%x ", at);
        lines.push_back(head + text);
        at += words;
    };
    for (auto [value, address] : writes) {
        char text[64];
        snprintf(text, sizeof text, "movep #$%x,x:$%x", value, address);
        put(text, 2);
    }
    put("andi #$fc,mr", 1);
    uint32_t loop = at;
    char text[64];
    snprintf(text, sizeof text, "do #40,$%x", at + 3);
    put(text, 2);
    put("move (r0)+", 1);
    put("nop", 1);
    put(status, 1);
    snprintf(text, sizeof text, "jmp $%x", loop);
    put(text, 1);
    return lines;
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct scenario {
    const char *name;
    const char *type;
    std::vector<std::string> lines; // the program starts at $100
    const char *link;               // pin link command, or null
    bool last_slots = false;        // the last-slot requests come
};

// dogwood-a: rsi0 sends r0 (transmit data interrupt at $36), rsi1 receives
// over the link of srd1 to std0 and stores each word at x:(r7)+ (receive
// data interrupt at $40); the last-slot requests count in r4 and r5; the
// three timers interrupt (compares every 40, 60 and 100 cycles, TC 2),
// all at level 3.
scenario rsi_link(const char *name, uint32_t cra0, uint32_t cra1, uint32_t crc0, uint32_t crc1,
                  uint32_t crb0, uint32_t crb1) {
    std::vector<std::string> handlers = {
        "asm p:$24 move (r1)+",       "asm p:$25 nop",        "asm p:$28 move (r2)+",
        "asm p:$29 nop",              "asm p:$2c move (r3)+", "asm p:$2d nop",
        "asm p:$36 movep r0,x:$ffbc", "asm p:$37 move (r6)+", "asm p:$38 nop",
        "asm p:$39 nop",              "asm p:$3a move (r4)+", "asm p:$3b nop",
        "asm p:$40 movep x:$ffaa,b",  "asm p:$41 move b,x:(r7)+", "asm p:$42 nop",
        "asm p:$43 nop",              "asm p:$44 move (r5)+", "asm p:$45 nop",
    };
    auto body = program({{0x33c, 0xfffe},
                         {19, 0xff8d},
                         {0x225, 0xff8f},
                         {29, 0xff89},
                         {0x225, 0xff8b},
                         {49, 0xff85},
                         {0x225, 0xff87},
                         {cra0, 0xffb6},
                         {crc0, 0xffb8},
                         {cra1, 0xffa6},
                         {crc1, 0xffa8},
                         {crb0, 0xffb7},
                         {crb1, 0xffa7},
                         {0xbf, 0xffbf},  // pcrc
                         {0xbf, 0xffaf}}, // pcrd
                        "movep x:$ffb9,y0");
    return scenario{name, "dogwood-a", join({handlers, body}), "input srd1 std0"};
}

constexpr uint32_t wl16 = 0x4000, wl12 = 0x2000, dc1 = 0x100;
constexpr uint32_t syn = 0x1, mod = 0x2, scd0 = 0x4, scd1 = 0x8, scd2 = 0x10, sckd = 0x20,
                   fsl0 = 0x1000;
constexpr uint32_t te_tie = 0x500, re_rie = 0xa00, tlie = 0x1000, rlie = 0x2000;

std::vector<scenario> scenarios() {
    std::vector<scenario> s = {
        rsi_link("synchronous, 16-bit words, PM 0 and 1", wl16, wl16 | 1, syn | sckd | scd2 | fsl0,
                 syn | sckd | scd2 | fsl0, te_tie, re_rie),
        rsi_link("rsi1 on its own clocks", wl16, wl16 | 1, syn | sckd | scd2 | fsl0,
                 sckd | scd0 | scd1 | scd2 | fsl0, te_tie, re_rie),
        rsi_link("network mode, two slots, 12-bit words, last-slot requests", wl12 | dc1 | 2,
                 wl12 | dc1 | 2, mod | syn | sckd | scd2 | fsl0, mod | syn | sckd | scd2 | fsl0,
                 te_tie | tlie, re_rie | rlie),
    };
    s.back().last_slots = true;
    return s;
}

std::string difference(const fsim_device &a, const fsim_device &b) {
    std::string d;
    if (a.st()->cycle_count != b.st()->cycle_count) d += " cycles";
    for (int r : {reg_r0, reg_r1, reg_r2, reg_r3, reg_r4, reg_r5, reg_r6, reg_r7, reg_pc, reg_y0})
        if (a.get(r) != b.get(r)) d += " register " + std::to_string(r);
    const dev_type *type = dev_types[a.st()->type_index];
    for (int g = 1; g < type->group_count; g++) {
        const periph_ops *ops = type->groups[g].ops;
        if (ops == &per_count_ops) continue; // the driver's own counters
        for (uint32_t i = 0; i < ops->state_words; i++)
            if (a.st()->reg_blocks[g][i] != b.st()->reg_blocks[g][i]) {
                d += std::string(" ") + type->groups[g].name + " word " + std::to_string(i);
                break;
            }
    }
    for (int p = 0; p < type->pin_group_count; p++) {
        const pin_group &pa = a.st()->pin_pairs[p].cur, &pb = b.st()->pin_pairs[p].cur;
        if (pa.levels != pb.levels || pa.known != pb.known || pa.mode_a != pb.mode_a ||
            pa.mode_b != pb.mode_b)
            d += " pins " + std::to_string(p);
    }
    for (uint32_t addr = 0; addr < 0x80; addr++)
        if (a.mem(space_x, addr) != b.mem(space_x, addr)) {
            d += " x:" + std::to_string(addr);
            break;
        }
    return d;
}

TEST(SerialFastRun, TightLoopPastBitEdgesAgreesWithDriver) {
    for (const scenario &s : scenarios()) {
        SCOPED_TRACE(s.name);
        fsim_device dev[2];
        for (int i = 0; i < 2; i++) {
            dev[i].dev = i;
            dev[i].make(s.type);
            if (HasFatalFailure()) return;
            for (const std::string &line : s.lines)
                ASSERT_NE(cmd_run_line(i, line.c_str()), 0) << line;
            if (s.link) {
                dev_make_current(i);
                ASSERT_GE(cmd_run_line(i, s.link), 0);
            }
            dev[i].start(0x100);
        }
        uint64_t fast_before = dev_fast_run_cycles, in_step_before = dev_in_step_calls;
        fsim_compare_rounds(dev[0], dev[1], difference);
        if (HasFatalFailure()) return;
        EXPECT_GT(dev[0].get(reg_r6), 20u) << "words sent";
        EXPECT_GT(dev[0].get(reg_r7), 20u) << "words received";
        if (s.last_slots) {
            EXPECT_GT(dev[0].get(reg_r4) + dev[0].get(reg_r5), 20u) << "last slots";
        }
        EXPECT_GT(dev_fast_run_cycles - fast_before, 20000u) << "the tight loop ran";
        EXPECT_GT(dev_in_step_calls - in_step_before, 10000u) << "calls paid in step";
        dev_delete_all();
    }
}

} // namespace
