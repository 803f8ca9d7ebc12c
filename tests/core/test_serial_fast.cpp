// Serial ports under fast mode's tight loop, which runs past their bit
// clock edges inside a word and pays the calls in step afterwards (with
// the pin links between): two devices run the same program, one through
// the per-cycle driver, the other through dev_run_cycles.  The programs
// send words from rsi0 to rsi1 over a pin link, take the data and
// last-slot interrupts, read the status register now and then (an access
// in the middle of a stretch of owed calls) and let the three timers
// interrupt as well; the host interface's scenarios read its input file
// in every cycle beside them.  After every burst the cycle counts,
// registers, received words, every peripheral's state block and every pin
// must agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/dev_access.h"
#include "kernel/dev_run.h"
#include "kernel/dev_type.h"
#include "kernel/group_ops.h"
#include "kernel/interp_link.h"
#include "periph/host.h"
#include "test_fast_sim_fixture.h"

namespace {

// The program from p:$100: the set-up's writes (value, address), then a
// main loop counting in r0 (`in_loop` beside the count) with the one-word
// lines `after` run after every 40 passes.
std::vector<std::string> program(const std::vector<std::pair<uint32_t, uint32_t>> &writes,
                                 const char *in_loop, const std::vector<std::string> &after) {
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
    put(in_loop, 1);
    for (const std::string &line : after)
        put(line, 1);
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
    const char *host_input = nullptr; // the text of the input file, or null
    const char *input_target = "host"; // the group that reads it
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
                        "nop", {"movep x:$ffb9,y0"});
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

// dogwood-a with the host interface enabled (hpcr HEN) and reading its
// input file while the timers interrupt: the host writes words (txh, txl)
// that reach hrx and reads htx back (rxh, rxl), single strobe, with idle
// stretches between; the main loop writes r0 to htx and reads hsr and hrx
// after every 40 passes.  `iprp` adds to the timers' IPR-P (the host field
// in its bits 0-1 turns the host's interrupts on: receive at $60, which
// reads hrx); with `link`, rsi0 sends to rsi1 as in rsi_link; with
// `port_writes` the loop writes r0 to pdrc in every pass (a write that
// moves no pin while rsi0 holds every pin of portc).
constexpr const char *host_words =
    "(8612 9612#3 8734 9734 9800#40 8e00 9e00#2 8f00 9f00 9800#150 "
    "8612 8612 9612 8734#2 9734 8800 9800#9)";

scenario host_reading(const char *name, uint32_t iprp, bool link, bool port_writes = false,
                      const char *input = host_words) {
    std::vector<std::string> handlers = {
        "asm p:$24 move (r1)+",      "asm p:$25 nop",        "asm p:$28 move (r2)+",
        "asm p:$29 nop",             "asm p:$2c move (r3)+", "asm p:$2d nop",
        "asm p:$60 movep x:$ffc6,a", "asm p:$61 move a,x:(r5)+",
        "asm p:$36 movep r0,x:$ffbc", "asm p:$37 move (r6)+",
        "asm p:$40 movep x:$ffaa,b",  "asm p:$41 move b,x:(r7)+",
    };
    std::vector<std::pair<uint32_t, uint32_t>> writes = {
        {0x300 | iprp | (link ? 0x3c : 0), 0xfffe},
        {19, 0xff8d},
        {0x225, 0xff8f},
        {29, 0xff89},
        {0x225, 0xff8b},
        {49, 0xff85},
        {0x225, 0xff87},
        {iprp ? 1 : 0, 0xffc2}, // hcr: HRIE with the host field on
        {0x40, 0xffc4},         // hpcr: HEN
    };
    if (link)
        writes.insert(writes.end(), {{0x4000, 0xffb6},
                                     {0x1031, 0xffb8},
                                     {0x4001, 0xffa6},
                                     {0x1031, 0xffa8},
                                     {0x500, 0xffb7},
                                     {0xa00, 0xffa7},
                                     {0xbf, 0xffbf},
                                     {0xbf, 0xffaf}});
    auto body = program(writes, port_writes ? "movep r0,x:$ffbd" : "nop",
                        {"movep r0,x:$ffc7", "movep x:$ffc3,y0", "movep x:$ffc6,y1"});
    scenario s{name, "dogwood-a", join({handlers, body}), link ? "input srd1 std0" : nullptr};
    s.host_input = input;
    return s;
}

// dogwood-g: bbp receives the words of its input file and sends r0 (its
// internal clock, PM 0, 16-bit words, both data interrupts at level 3);
// the receive handler at $50 stores each word at x:(r7)+.
scenario bbp_reading(const char *name) {
    std::vector<std::string> handlers = {
        "asm p:$50 movep x:$ffaa,b", "asm p:$51 move b,x:(r7)+",
        "asm p:$58 movep r0,x:$ffac", "asm p:$59 move (r6)+",
    };
    auto body = program({{0xc, 0xfffe},
                         {0x4000, 0xffa6},
                         {0x1031, 0xffa8},
                         {0xf00, 0xffa7},
                         {0xbf, 0xffaf}},
                        "nop", {"movep x:$ffa9,y0"});
    scenario s{name, "dogwood-g", join({handlers, body}), nullptr};
    s.host_input = "(1234 5678#2 9abc 0 ffff)";
    s.input_target = "bbp";
    return s;
}

std::string difference(const fsim_device &a, const fsim_device &b) {
    std::string d;
    if (a.st()->cycle_count != b.st()->cycle_count) d += " cycles";
    for (int r : {reg_r0, reg_r1, reg_r2, reg_r3, reg_r4, reg_r5, reg_r6, reg_r7, reg_pc, reg_y0,
                  reg_y1})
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

// Makes both devices of a scenario and runs them side by side (the host's
// input file written into `dir`); false after a failure.
bool run_pair(const scenario &s, const fsim_scratch_dir &dir, fsim_device (&dev)[2]) {
    std::string host_cmd;
    if (s.host_input) {
        std::string path = (dir.path / "host_in").string();
        FILE *f = fopen((path + ".io").c_str(), "w");
        if (!f) {
            ADD_FAILURE() << "cannot write the host's input file";
            return false;
        }
        fprintf(f, "%s\n", s.host_input);
        fclose(f);
        host_cmd = std::string("input ") + s.input_target + " " + path;
    }
    for (int i = 0; i < 2; i++) {
        dev[i].dev = i;
        dev[i].make(s.type);
        if (::testing::Test::HasFatalFailure()) return false;
        for (const std::string &line : s.lines) {
            int rc = cmd_run_line(i, line.c_str());
            EXPECT_NE(rc, 0) << line;
            if (rc == 0) return false;
        }
        dev_make_current(i);
        if (s.link && cmd_run_line(i, s.link) < 0) {
            ADD_FAILURE() << s.link;
            return false;
        }
        if (!host_cmd.empty() && (cmd_run_line(i, host_cmd.c_str()) < 0 ||
                                  !dev_debugs[i]->iof_in_untimed)) {
            ADD_FAILURE() << host_cmd;
            return false;
        }
        dev[i].start(0x100);
    }
    fsim_compare_rounds(dev[0], dev[1], difference);
    return !::testing::Test::HasFatalFailure();
}

// A serial port's own input file no longer keeps the tight loop away by
// itself: its words are read in the port's clock calls (most of which
// need the driver here), and both devices must agree.
TEST(SerialFastRun, PortReadingItsInputFileAgreesWithDriver) {
    scenario s = bbp_reading("bbp receiving its input file");
    fsim_scratch_dir dir("serial_fast_in");
    fsim_device dev[2];
    uint64_t fast_before = dev_fast_run_cycles;
    if (!run_pair(s, dir, dev)) return;
    EXPECT_GT(dev[0].get(reg_r7), 20u) << "words received";
    EXPECT_GT(dev_fast_run_cycles - fast_before, 100u) << "the tight loop ran";
    bool seen = false;
    for (uint32_t addr = 0; addr < 8; addr++)
        seen = seen || dev[0].mem(space_x, addr) == 0x5678;
    EXPECT_TRUE(seen) << "a word of the file received";
    dev_delete_all();
}

TEST(SerialFastRun, TightLoopPastBitEdgesAgreesWithDriver) {
    for (const scenario &s : scenarios()) {
        SCOPED_TRACE(s.name);
        fsim_scratch_dir dir("serial_fast");
        fsim_device dev[2];
        uint64_t fast_before = dev_fast_run_cycles, in_step_before = dev_in_step_calls;
        if (!run_pair(s, dir, dev)) return;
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

// The host interface reading its input file in every cycle: with IPR-P's
// host field off its calls are owed behind the tight loop and paid in one
// catch-up (the bursts between the program's accesses to it take them),
// in step beside the rsi link, and one by one where a value could reach
// the end of a file that runs out; with the field on the host's requests
// keep them in the driver.  Either way both devices must agree, words must
// cross both ways and the receive interrupt run.
TEST(HostFastRun, TightLoopReadingInputAgreesWithDriver) {
    const std::pair<scenario, bool> cases[] = {
        {host_reading("host alone, interrupts off", 0, false), false},
        {host_reading("host and the rsi link, interrupts off", 0, true), false},
        {host_reading("host, the rsi link and pdrc writes", 0, true, true), false},
        {host_reading("host and pdrc writes to general-purpose pins", 0, false, true), false},
        {host_reading("host interrupts on", 3, false), true},
        // A short group that brings the interface back to where it stood:
        // the catch-ups skip whole rounds of it.
        {host_reading("host reading a short group, pdrc writes", 0, true, true,
                      "8612 9612 8734 9734 9800#30 (9800#3 8e00 9e00 8f00 9f00)"),
         false},
        {host_reading("host reading a file that runs out", 0, false, false,
                      "8612 9612#3 8734 9734 9800#400 8e00 9e00#2 8f00 9f00 9800#300 "
                      "8612 9612 8734 9734 9800#20"),
         false},
    };
    for (const auto &[s, host_irq] : cases) {
        SCOPED_TRACE(s.name);
        fsim_scratch_dir dir("host_fast");
        fsim_device dev[2];
        uint64_t fast_before = dev_fast_run_cycles, in_step_before = dev_in_step_calls;
        uint64_t skipped_before = host_calls_skipped;
        if (!run_pair(s, dir, dev)) return;
        EXPECT_GT(dev[0].get(reg_r1), 20u) << "timer interrupts";
        EXPECT_EQ(dev[0].get(reg_y1), 0x1234u) << "the host's word in hrx";
        // The host read htx: rxh:rxl hold the low 16 bits of an r0 the
        // program wrote there (r0 steps by 40, so rxl alone may be 0).
        uint32_t host_word = 0;
        for (const char *name : {"rxh", "rxl"}) {
            int g = 0, r = 0;
            ASSERT_EQ(dev_reg_find(0, name, &g, &r), 1);
            uint32_t v[3] = {0, 0, 0};
            dev_reg_read(0, g, r, v);
            host_word = host_word << 8 | (v[0] & 0xff);
        }
        EXPECT_NE(host_word, 0u) << "htx read by the host";
        EXPECT_EQ(host_word % 8, 0u) << "a value of r0";
        if (s.link) {
            EXPECT_GT(dev[0].get(reg_r7), 20u) << "words received over the link";
        }
        if (host_irq) {
            EXPECT_GT(dev[0].get(reg_r5), 20u) << "host receive interrupts";
        } else {
            EXPECT_GT(dev_fast_run_cycles - fast_before, 20000u) << "the tight loop ran";
            if (s.link) {
                EXPECT_GT(dev_in_step_calls - in_step_before, 10000u) << "calls paid in step";
            }
        }
        if (strstr(s.name, "short group")) {
            EXPECT_GT(host_calls_skipped - skipped_before, 10000u) << "rounds skipped";
        }
        dev_delete_all();
    }
}

// A program write that no group's plan depends on (a port word kept while
// the serial interface holds every pin, an address nothing decodes) is not
// counted as an access that makes the tight loop plan again; every other
// write is.
TEST(QuietWrites, CountedOnlyWhereAGroupActsOnThem) {
    struct write_case {
        const char *name;
        uint32_t pcr; // pcrc and pcrd first
        uint32_t addr;
        bool counted;
    };
    const write_case cases[] = {
        {"pdrc, rsi0 on every pin", 0xbf, 0xffbd, false},
        {"prrc, rsi0 on every pin", 0xbf, 0xffbe, false},
        {"pdrd, rsi1 on every pin", 0xbf, 0xffad, false},
        {"pdrc, general-purpose pins", 0x00, 0xffbd, true},
        {"pdrc, one general-purpose pin", 0x9f, 0xffbd, true},
        {"pcrc", 0xbf, 0xffbf, true},
        {"rsi0 tx", 0xbf, 0xffbc, true},
        {"rsi1 cra", 0xbf, 0xffa6, true},
        {"hpcr", 0xbf, 0xffc4, true},
        {"htx", 0xbf, 0xffc7, true},
        {"hdr", 0xbf, 0xffc9, true},
        {"timer0 tcsr", 0xbf, 0xff8f, true},
        {"prescaler", 0xbf, 0xff82, true},
        {"IPR-P", 0xbf, 0xfffe, true},
        {"IPR-C", 0xbf, 0xffff, true},
        {"pdre, general-purpose pins", 0xbf, 0xff9d, true},
        {"an address nothing decodes", 0xbf, 0xffa0, false},
    };
    for (const write_case &c : cases) {
        SCOPED_TRACE(c.name);
        fsim_device d;
        d.make("dogwood-a");
        if (::testing::Test::HasFatalFailure()) return;
        dev_make_current(0);
        dev_bus_write(0xffbf, c.pcr, 1);
        dev_bus_write(0xffaf, c.pcr, 1);
        uint32_t before = dev_bus_accesses;
        dev_bus_write(c.addr, 0x15, 1);
        EXPECT_EQ(dev_bus_accesses != before, c.counted);
        dev_delete_all();
    }
}

// Beside a pin link alone the reads of plain memory take the short lane
// (the tight loop runs); beside a memory input file as well, that file
// must still answer the reads of its word, and only those: the program
// copies x:$20 (the file's word) and x:$21 (plain) into a table.
TEST(FastReadLane, MemoryFileBesidePinLinkAnswersItsReads) {
    fsim_scratch_dir dir("lane_mem");
    std::string path = (dir.path / "mem_in").string();
    FILE *f = fopen((path + ".io").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("11 22 33 44 55 66 77 88\n", f);
    fclose(f);
    fsim_device d;
    d.make("dogwood-a");
    if (HasFatalFailure()) return;
    for (const char *line : {"asm p:$100 move #$100,r0", "asm p:$102 do #8,$108",
                             "asm p:$104 move x:$20,a", "asm p:$105 move a1,x:(r0)+",
                             "asm p:$106 move x:$21,b", "asm p:$107 move b1,x:(r0)+",
                             "asm p:$108 jmp $108"})
        ASSERT_NE(cmd_run_line(0, line), 0) << line;
    d.data(space_x, 0x20, {0x5, 0x99});
    dev_make_current(0);
    ASSERT_GE(cmd_run_line(0, "input srd1 std0"), 0);
    d.start(0x100);
    uint64_t fast_before = dev_fast_run_cycles;
    dev_run_cycles(0, 400);
    EXPECT_GT(dev_fast_run_cycles - fast_before, 100u) << "the tight loop ran";
    for (uint32_t i = 0; i < 16; i++)
        EXPECT_EQ(d.mem(space_x, 0x100 + i), i & 1 ? 0x99u : 0x5u) << "link alone, word " << i;

    ASSERT_GE(cmd_run_line(0, ("input x:$20 " + path).c_str()), 0);
    d.start(0x100);
    dev_run_cycles(0, 400);
    const uint32_t want[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_EQ(d.mem(space_x, 0x100 + 2 * i), want[i]) << "file word " << i;
        EXPECT_EQ(d.mem(space_x, 0x101 + 2 * i), 0x99u) << "plain word " << i;
    }
    dev_delete_all();
}

} // namespace
