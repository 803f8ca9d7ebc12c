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
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "cdb/cdb_eval.h"
#include "cdb/cdb_value.h"
#include "fe/fe_output.h"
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

namespace {

// Loads without the chip: the stack, register and memory writes a load
// sends are accepted (or refused, to test that path) here, so that a load
// takes milliseconds rather than seconds of Relay requests.
int chip_refuses = 0; // 1 registers, 2 memory
int chip_writes = 0;  // writes the chip was sent
int stub_stack(int, const uint32_t (*)[2]) { return ++chip_writes, 1; }
int stub_reg(int, int, int, const uint32_t *) { return ++chip_writes, chip_refuses != 1; }
int stub_mem(int, int32_t, uint32_t, uint32_t, const uint32_t *) {
    return ++chip_writes, chip_refuses != 2;
}

class HwStateFileTest : public HwStateTest {
protected:
    static std::string good; // one save of device 0, shared by the tests

    void SetUp() override {
        HwStateTest::SetUp();
        if (good.empty()) {
            run("break p:$300 t({1 == 2})");
            run("watch {(1+2)*3}");
            // As after loading an OMF file: a load file without debug
            // information.
            strcpy(dev_debugs[0]->load_path, "prog.lod");
            ASSERT_EQ(hw_state_save(file("good.pod").c_str(), 0, 0), 0) << gui_last_error;
            good = slurp(file("good.pod"));
            hw_delete_device(0);
            ASSERT_TRUE(hw_create_device(0, "dogwood-a"));
            dev_make_current(0);
        }
        hw_state_chip = {stub_stack, stub_reg, stub_mem};
        chip_refuses = 0;
    }
    void TearDown() override {
        hw_state_chip = hw_state_chip_target;
        hw_state_write_fault = nullptr;
        HwStateTest::TearDown();
    }

    // Devices 1 (dogwood-d) and 5 next to device 0, marked so that a change
    // shows.
    void populate() {
        if (!dev_states[0]) {
            ASSERT_TRUE(hw_create_device(0, "dogwood-a"));
        }
        ASSERT_TRUE(hw_create_device(1, "dogwood-d"));
        ASSERT_TRUE(hw_create_device(5, "dogwood-a"));
        for (int d : {0, 1, 5})
            dev_debugs[d]->cnt[0] = 1000 + d;
        cur_dev_num = 5;
        dev_make_current(5);
    }
    std::string layout() {
        std::string s = "cur " + std::to_string(cur_dev_num) + ":";
        for (int d = 0; d < dev_max; d++)
            if (dev_states[d])
                s += " " + std::to_string(d) + "/" + std::to_string(dev_states[d]->type_index) +
                     "/" + std::to_string(dev_debugs[d]->cnt[0]);
        return s;
    }
    int load_text(const std::string &text) {
        spit(file("t.pod"), text);
        return hw_state_load(file("t.pod").c_str());
    }
};

std::string HwStateFileTest::good;

std::string replaced(std::string text, const std::string &from, const std::string &to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_F(HwStateFileTest, PartialSaveWritesEverySlotOfTheRange) {
    hw_delete_device(0);
    ASSERT_TRUE(hw_create_device(3, "dogwood-a"));
    cur_dev_num = 3;
    dev_make_current(3);
    hw_state_chip = hw_state_chip_target;
    ASSERT_EQ(hw_state_save(file("part.pod").c_str(), 2, 4), 0) << gui_last_error;
    std::string t = slurp(file("part.pod"));
    EXPECT_EQ(t.substr(0, 4), "711\n");
    EXPECT_NE(t.find("\n[numdevices]\n3\n"), std::string::npos);
    EXPECT_EQ(count_of(t, "\n[devindex devtype]\n"), 3);
    EXPECT_NE(t.find("\n[devindex devtype]\n2 -1\n\n[devindex devtype]\n3 0\n0 0 0\n"),
              std::string::npos);
    EXPECT_NE(t.find("\n[devindex devtype]\n4 -1\n\n[viewdev]\n 3\n"), std::string::npos);
    EXPECT_EQ(count_of(t, "\n[stack]\n"), 1);

    // Loaded into a session of device 0 alone: slot 3 comes back, 0 stays.
    hw_state_chip = {stub_stack, stub_reg, stub_mem};
    for (int d = 0; d < dev_max; d++)
        hw_delete_device(d);
    ASSERT_TRUE(hw_create_device(0, "dogwood-a"));
    ASSERT_EQ(hw_state_load(file("part.pod").c_str()), 0) << gui_last_error;
    EXPECT_EQ(layout(), "cur 3: 0/0/0 3/0/0");
}

TEST_F(HwStateFileTest, RefusedFilesChangeNothingBeforeTheFirstDevice) {
    populate();
    const std::string before = layout();
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"incomplete", replaced(good, "711\n", "708\n")},
        {"no marker", good.substr(4)},
        {"empty", ""},
        {"search path too long", replaced(good, "[source_path]\n0\n^\n",
                                         "[source_path]\n0\n^" + std::string(2000, 'a') + "\n")},
        {"device count", replaced(good, "[numdevices]\n1\n", "[numdevices]\n33\n")},
        {"device count text", replaced(good, "[numdevices]\n1\n", "[numdevices]\nx\n")},
        {"cut before a device", good.substr(0, good.find("[devindex devtype]"))},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(load_text(c.text), 1) << c.what;
        EXPECT_EQ(layout(), before) << c.what;
    }
}

// All or nothing: a fault anywhere in the file, the last section
// included, leaves the devices, their chips and the session as they were.
TEST_F(HwStateFileTest, AFileBadAmongItsDevicesChangesNothing) {
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"device number", replaced(good, "[devindex devtype]\n0 0\n", "[devindex devtype]\n32 0\n")},
        {"type index", replaced(good, "[devindex devtype]\n0 0\n", "[devindex devtype]\n0 19\n")},
        {"disabled word", replaced(good, "[mem disabled]\n0\n", "[mem disabled]\n7\n")},
        {"breakpoint count", replaced(good, "[breakpoint count]\n1\n", "[breakpoint count]\n100\n")},
        {"watch kind", replaced(good, "^{(1+2)*3}\n0 ", "^{(1+2)*3}\n9 ")},
        {"tree node without its parent", replaced(good, "\n1\n43\n", "\n7\n43\n")},
        {"tree node count", replaced(good, "^{(1+2)*3}\n0 -1 0 0\n6\n5\n",
                                     "^{(1+2)*3}\n0 -1 0 0\n6\n2000000000\n")},
        {"descriptor slots", replaced(good, "[afi ufi]\n3 3\n", "[afi ufi]\n99 3\n")},
        {"ring index", replaced(good, "[win next, head]\n", "[win next, head]\n100 0\n")},
        {"stream flags", replaced(good, "[FOPEN_MAX]\n20\n", "[FOPEN_MAX]\n-1\n")},
        {"shown device", replaced(good, "[viewdev]\n 0\n", "[viewdev]\n 7\n")},
        {"device named twice", replaced(good, "[numdevices]\n1\n\n[devindex devtype]\n0 0\n",
                                        "[numdevices]\n2\n\n[devindex devtype]\n0 -1\n\n"
                                        "[devindex devtype]\n0 0\n")},
        {"cut in a device", good.substr(0, good.size() / 2)},
    };
    for (const auto &c : cases) {
        for (int d = 0; d < dev_max; d++)
            hw_delete_device(d);
        populate();
        dev_debugs[5]->running = 1;
        const std::string before = layout();
        // The session text stays (the report of the fault comes after it).
        session_ring *shared = dev_debugs[0]->ring;
        const int mark = shared->newest;
        snprintf(shared->lines[mark], session_line_max, "before the load");
        chip_writes = 0;
        EXPECT_EQ(load_text(c.text), 1) << c.what;
        EXPECT_EQ(layout(), before) << c.what;
        EXPECT_EQ(chip_writes, 0) << c.what << ": the chip was written";
        EXPECT_EQ(dev_debugs[5]->running, 1) << c.what;
        EXPECT_STREQ(dev_debugs[0]->ring->lines[mark], "before the load") << c.what;
    }
}

TEST_F(HwStateFileTest, AChipThatRefusesAWriteEndsTheLoadAtOnce) {
    for (int refuse : {1, 2}) {
        chip_refuses = refuse;
        EXPECT_EQ(load_text(good), 1);
        EXPECT_STREQ(gui_last_error, refuse == 1 ? "Error writing registers" : "Error writing memory");
    }
    chip_refuses = 0;
    EXPECT_EQ(load_text(good), 0) << gui_last_error;
    // The prompt's device went with the file's first entry: the session
    // keeps a device to type at.
    populate();
    chip_refuses = 2;
    EXPECT_EQ(load_text(replaced(good, "[numdevices]\n1\n\n[devindex devtype]\n0 0\n",
                                 "[numdevices]\n2\n\n[devindex devtype]\n5 -1\n\n"
                                 "[devindex devtype]\n0 0\n")),
              1);
    EXPECT_EQ(layout(), "cur 0: 0/0/0 1/1/1001");
}

// The load file is named only when the device holds its debug
// information, and read again only when it can hold some: a state file
// saved after an OMF load comes back without "Error reading symbols".
TEST_F(HwStateFileTest, OnlyALoadFileWithDebugInformationComesBack) {
    EXPECT_NE(good.find("[io files]\n0\n0\n0\n^\n"), std::string::npos);
    for (const char *named : {"prog.lod", "PROG.LOD"}) {
        gui_last_error[0] = 0;
        std::string text = replaced(good, "[io files]\n0\n0\n0\n^\n",
                                    std::string("[io files]\n0\n0\n1\n^") + named + "\n");
        EXPECT_EQ(load_text(text), 0) << gui_last_error;
        EXPECT_STREQ(gui_last_error, "") << named;
        EXPECT_STREQ(dev_debugs[0]->load_path, named);
    }
}

// A save that fails half-way leaves the earlier file and no other.
TEST_F(HwStateFileTest, AFailedSaveLeavesTheEarlierFile) {
    hw_state_chip = hw_state_chip_target;
    spit(file("keep.pod"), good);
    for (const char *section : {"regval", "viewdev"}) {
        static std::string at;
        at = section;
        hw_state_write_fault = [](const char *s) { return at == s ? 1 : 0; };
        EXPECT_EQ(hw_state_save(file("keep.pod").c_str(), 0, 0), 1) << section;
        EXPECT_TRUE(slurp(file("keep.pod")) == good) << section;
    }
    hw_state_write_fault = nullptr;
    // A chip that stops answering.
    hw_set_host_timeout(1);
    ctl("silent on");
    EXPECT_EQ(hw_state_save(file("keep.pod").c_str(), 0, 0), 1);
    ctl("silent off");
    EXPECT_TRUE(slurp(file("keep.pod")) == good);
    // Nothing beside it: the temporary files are gone.
    std::string names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename() != "good.pod") names += entry.path().filename().string() + " ";
    EXPECT_EQ(names, "keep.pod ");
    EXPECT_EQ(std::string(gui_last_error).find("Error"), 0u);
}

// Seeded damage.  The register and memory words are folded out of the
// file first (each body becomes "@n" and is put back after the damage),
// so that the damage falls on the structure rather than on the words.
struct folded_file {
    std::vector<uint8_t> text;
    std::vector<std::string> bodies;
};

folded_file fold(const std::string &t) {
    folded_file f;
    std::string out;
    size_t at = 0;
    for (;;) {
        size_t h = std::min(t.find("[memval]\n", at), t.find("[regval]\n", at));
        if (h == std::string::npos) break;
        size_t body = h + 9, end = t.find("\n[", body);
        if (end == std::string::npos) break;
        out += t.substr(at, body - at) + "@" + std::to_string(f.bodies.size());
        f.bodies.push_back(t.substr(body, end - body));
        at = end;
    }
    out += t.substr(at);
    f.text.assign(out.begin(), out.end());
    return f;
}

std::string unfold(const std::vector<uint8_t> &b, const folded_file &f) {
    std::string out;
    for (size_t i = 0; i < b.size(); i++) {
        size_t j = i + 1, k = 0;
        while (b[i] == '@' && j < b.size() && j - i < 8 && b[j] >= '0' && b[j] <= '9')
            k = k * 10 + size_t(b[j++] - '0');
        if (j > i + 1 && k < f.bodies.size()) {
            out += f.bodies[k];
            i = j - 1;
        } else {
            out += char(b[i]);
        }
    }
    return out;
}

TEST_F(HwStateFileTest, DamagedFilesAreRefusedWhole) {
    const folded_file f = fold(good);
    ASSERT_EQ(f.bodies.size(), 15u + 20u);
    ASSERT_EQ(unfold(f.text, f), good);
    fuzz_rng rng(fuzz_seed(0x90d5a7e));
    const int n = fuzz_iterations(120);
    int accepted = 0, refused = 0;
    for (int i = 0; i < n; i++) {
        for (int d = 0; d < dev_max; d++)
            hw_delete_device(d);
        populate();
        const std::string before = layout();
        const std::string bad = unfold(fuzz_mutate(f.text, rng, true), f);
        chip_writes = 0;
        if (load_text(bad) == 0) {
            accepted++;
            ASSERT_NE(dev_states[cur_dev_num], nullptr) << "case " << i;
            EXPECT_EQ(dev_debugs[cur_dev_num]->running, 0) << "case " << i;
            continue;
        }
        refused++;
        EXPECT_EQ(layout(), before) << "case " << i;
        EXPECT_EQ(chip_writes, 0) << "case " << i;
    }
    // The damage reaches both outcomes.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
