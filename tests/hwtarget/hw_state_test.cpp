// Hardware state files (".pod") against relaysim: what a save of one chip
// brings back into a freshly started relaysim (registers but the debug
// port's, stack levels and memory, read back from relaysim's own dump, not
// through the debugger), the debugger's own state, the device sections of
// a partial save, the 708/711 marker, saves that fail half-way, the
// failure rule of the reader and seeded damage to a saved file.
#include "hw_session_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "cdb/cdb_eval.h"
#include "cdb/cdb_value.h"
#include "gui/fe_output.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "hwtarget/hw_state.h"
#include "kernel/cmd_line.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/display_state_watch.h"
#include "kernel/interp_link.h"
#include "kernel/iof.h"
#include "platform/headless.h"
#include "tests/fuzz_mutate.h"

namespace {

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// The core registers of relaysim's dump that a load writes back (the pc
// the driver keeps for the next go: it is compared through the debugger).
const char *const core_regs[] = {"a0", "a1", "a2", "b0", "b1", "b2", "la", "lc", "m0", "m1",
                                 "m2", "m3", "m4", "m5", "m6", "m7", "n0", "n1", "n2", "n3",
                                 "n4", "n5", "n6", "n7", "omr", "r0", "r1", "r2", "r3", "r4",
                                 "r5", "r6", "r7", "sp", "sr", "x0", "x1", "y0", "y1", "ep",
                                 "sz", "sc", "vba"};

class HwStateTest : public HwSessionTest {
protected:
    void SetUp() override { open_session({}, "hw_state_test"); }

    std::string file(const char *name) { return std::string(dir) + "/" + name; }

    void run(const std::string &line) {
        gui_last_error[0] = 0;
        cmd_run_line(cur_dev_num, line.c_str());
    }

    // A fresh relaysim and a fresh session on it (the files stay).
    void restart() {
        for (int d = 0; d < dev_max; d++)
            hw_delete_device(d);
        for (uint32_t i = 0; i < relay_slot_count; i++)
            relay_disconnect(i);
        ASSERT_EQ(relaysim_child_stop(sim), 0);
        char keep[64];
        memcpy(keep, dir, sizeof keep);
        open_session({}, nullptr);
        memcpy(dir, keep, sizeof dir);
        ASSERT_EQ(hw_check_registers(0), 1);
        snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s/", dir);
    }

    std::vector<uint32_t> stack_levels() {
        uint32_t sp = chip_reg("sp");
        std::vector<uint32_t> v;
        for (int level = 1; level < 16; level++) {
            char cmd[32];
            snprintf(cmd, sizeof cmd, "set sp %X", level);
            ctl(cmd);
            v.push_back(chip_reg("ssh"));
            v.push_back(chip_reg("ssl"));
        }
        char cmd[32];
        snprintf(cmd, sizeof cmd, "set sp %X", sp);
        ctl(cmd);
        return v;
    }

    std::vector<uint32_t> core_values() {
        std::vector<uint32_t> v;
        for (const char *r : core_regs)
            v.push_back(chip_reg(r));
        return v;
    }
};

TEST_F(HwStateTest, ChipComesBackIntoAFreshRelaysim) {
    // Stack levels 1-15, then registers, then memory in P, X and Y.
    for (int level = 1; level < 16; level++) {
        char cmd[64];
        snprintf(cmd, sizeof cmd, "set sp %X", level);
        ctl(cmd);
        snprintf(cmd, sizeof cmd, "set ssh %X", 0x100 + level);
        ctl(cmd);
        snprintf(cmd, sizeof cmd, "set ssl %X", 0x200 + level);
        ctl(cmd);
    }
    uint32_t k = 1;
    for (const char *r : core_regs) {
        if (!strcmp(r, "sp") || !strcmp(r, "pc")) continue;
        char cmd[64];
        snprintf(cmd, sizeof cmd, "set %s %X", r, 0x1111 * k++ & 0xff);
        ctl(cmd);
    }
    ctl("set sp 5");
    ASSERT_EQ(hw_check_registers(0), 1);
    ASSERT_TRUE(hw_reg_set(0, "pc", nullptr, 0x8123));
    poke('p', 0x100, {0x123456, 0x0AF080, 0x000200});
    poke('x', 0x10, {0x111111, 0x222222});
    poke('y', 0x3FF, {0xABCDEF});
    ASSERT_EQ(hw_check_registers(0), 1);
    const std::vector<uint32_t> regs = core_values();
    const std::vector<uint32_t> stack = stack_levels();
    const std::vector<uint32_t> p = chip_mem('p', 0, 0x400), x = chip_mem('x', 0, 0x400),
                                y = chip_mem('y', 0, 0x400);
    // The debugger's own state: a plain and a conditional breakpoint, a C
    // watch with its tree, counters, host-I/O words and an input file
    // read one value into.
    run("break p:$200");
    run("break p:$300 t({1 == 2})");
    run("break p:$310 t({2 == 2})");
    run("watch {1+2*3}");
    run("watch r3");
    spit(file("in3.io"), "11\n22\n33\n");
    run("input #3 p:$400 in3");
    ASSERT_EQ(gui_last_error[0], 0) << gui_last_error;
    iof_file *in3 = cur_dev_debug->iof_in_untimed;
    ASSERT_NE(in3, nullptr);
    iof_next_value(in3);
    ASSERT_EQ(in3->value.low, 0x11u);
    for (int k = 0; k < 4; k++)
        cur_dev_debug->cnt[k] = 100 + k;
    cur_dev_debug->hio.state = 7;
    cur_dev_debug->hio.text_mode[9] = 1;
    served();
    ASSERT_EQ(hw_state_save(file("chip.pod").c_str(), 0, dev_max - 1), 0) << gui_last_error;
    const std::string saved = slurp(file("chip.pod"));
    EXPECT_EQ(saved.substr(0, 4), "711\n");

    restart();
    ASSERT_NE(chip_mem('p', 0x100, 1)[0], 0x123456u);
    ASSERT_EQ(hw_state_load(file("chip.pod").c_str()), 0) << gui_last_error;
    EXPECT_EQ(core_values(), regs);
    uint32_t pc = 0;
    EXPECT_EQ(hw_pc_read(0, &pc), 0);
    EXPECT_EQ(pc, 0x8123u);
    EXPECT_EQ(stack_levels(), stack);
    EXPECT_EQ(chip_mem('p', 0, 0x400), p);
    EXPECT_EQ(chip_mem('x', 0, 0x400), x);
    EXPECT_EQ(chip_mem('y', 0, 0x400), y);

    // The debugger's state.
    hw_debug_ext *e = hw_debug_of(0);
    ASSERT_NE(e, nullptr);
    std::vector<std::string> listing;
    for (hw_brk_point *bp = e->brk_list; bp; bp = bp->next) {
        char text[400];
        hw_brk_format(bp, 0, text, sizeof text);
        listing.push_back(text);
    }
    ASSERT_EQ(listing.size(), 3u);
    // The C conditions are parsed again and still decide.
    hw_brk_point *never = e->brk_list->next, *always = never->next;
    for (auto [bp, holds] : {std::pair{never, false}, std::pair{always, true}}) {
        ASSERT_NE(bp->c_tree, nullptr) << bp->cond;
        cdb_node *result = nullptr;
        ASSERT_EQ(cdb_eval_aside(bp->c_tree, &result), 1);
        EXPECT_EQ(cdb_node_is_true(result) != 0, holds) << bp->cond;
    }
    const watch_entry *w = cur_dev_debug->watches.next;
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->text, "{1+2*3}");
    EXPECT_NE(w->cexpr, nullptr);
    ASSERT_NE(w->next, nullptr);
    EXPECT_STREQ(w->next->text, "r3");
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(cur_dev_debug->cnt[k], 100 + k);
    EXPECT_EQ(cur_dev_debug->hio.state, 7);
    EXPECT_EQ(cur_dev_debug->hio.text_mode[9], 1);
    // The input file is open again where it was: the next value is the
    // second.
    in3 = cur_dev_debug->iof_in_untimed;
    ASSERT_NE(in3, nullptr);
    ASSERT_NE(in3->stream, nullptr);
    EXPECT_EQ(in3->number, 3);
    iof_next_value(in3);
    EXPECT_EQ(in3->value.low, 0x22u);
    EXPECT_EQ(in3->count, 0);

    // Saving again gives the same file but for the input file's position
    // and value.  Register and memory words are the chip's, compared above:
    // relaysim shows other words at p:0 once the memory-mapped address
    // attribute rows are written, and hsr keeps no written value.
    ASSERT_EQ(hw_state_save(file("again.pod").c_str(), 0, dev_max - 1), 0) << gui_last_error;
    std::istringstream a(saved), b(slurp(file("again.pod")));
    std::string la, lb, section;
    std::vector<std::string> diffs;
    for (int line = 1; std::getline(a, la) && std::getline(b, lb); line++) {
        if (!la.empty() && la[0] == '[') section = la;
        if (la != lb && section != "[regval]" && section != "[memval]")
            diffs.push_back(section + " " + std::to_string(line) + ": " + la + " | " + lb);
    }
    EXPECT_TRUE(a.eof() || !std::getline(a, la));
    ASSERT_EQ(diffs.size(), 1u) << ::testing::PrintToString(diffs);
    // kind, the eight words, position, number; then the last value.
    EXPECT_NE(diffs[0].find("[io files]"), std::string::npos);
    EXPECT_NE(diffs[0].find(" 1 3 3 11 0 3 "), std::string::npos) << diffs[0];
    EXPECT_NE(diffs[0].find(" 1 6 3 22 0 3 "), std::string::npos) << diffs[0];
}

} // namespace
