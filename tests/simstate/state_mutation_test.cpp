// Seeded mutation of state files: sessions of several device types (with
// memory, paged memory, display tags, breakpoints, watches, I/O files,
// host-I/O redirection, a session log and a loaded program) are saved,
// damaged in small random ways and loaded back.  A refused file must leave
// the devices, the current device, the breakpoints, a register, a memory
// word and the files of the work directory as they were; an accepted one
// must save again and load back from that save.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "commands/sim_state.h"
#include "sim_state_fixture.h"
#include "kernel/brk_point.h"
#include "kernel/device.h"
#include "kernel/hio.h"
#include "kernel/interp_link.h"
#include "kernel/iof.h"
#include "kernel/mem_store.h"
#include "platform/headless.h"
#include "tests/fuzz_mutate.h"

namespace fs = std::filesystem;

namespace {

// What a refused load must leave untouched, cheap to take.
struct snapshot {
    int types[dev_max];
    int cur;
    int breaks[dev_max];
    uint32_t pc[dev_max];
    uint32_t reg0[dev_max];
    uint32_t word0[dev_max];
    std::string search_path;

    bool operator==(const snapshot &o) const {
        return !memcmp(types, o.types, sizeof types) && cur == o.cur &&
               !memcmp(breaks, o.breaks, sizeof breaks) && !memcmp(pc, o.pc, sizeof pc) &&
               !memcmp(reg0, o.reg0, sizeof reg0) && !memcmp(word0, o.word0, sizeof word0) &&
               search_path == o.search_path;
    }
};

snapshot take_snapshot() {
    snapshot s{};
    s.cur = cur_dev_num;
    for (int i = 0; i < dev_max; i++) {
        dev_state *st = dev_states[i];
        s.types[i] = st ? st->type_index : -1;
        if (!st) continue;
        for (const brk_point *bp = dev_debugs[i]->brk_list; bp; bp = bp->next)
            s.breaks[i]++;
        s.pc[i] = st->pc;
        const dev_type *t = dev_types[st->type_index];
        if (t->group_count > 0 && t->groups[0].ops->state_words > 0)
            s.reg0[i] = st->reg_blocks[0][0];
        if (t->region_count > 0 && st->regions[0].words && t->regions[0].size > 0)
            s.word0[i] = st->regions[0].words[0];
    }
    s.search_path = dbg_search_path;
    return s;
}

std::set<std::string> dir_names() {
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator("."))
        names.insert(e.path().filename().string());
    return names;
}

struct StateMutation : SimStateSession {
    // Slots 0 (dogwood-a, a program loaded) and 2 (dogwood-d, paged
    // memory, every list filled), device 2 shown.
    void build_two_devices() {
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        ASSERT_EQ(dev_create(2, "dogwood-d"), 1);
        dev_select(0);
        run("load prog");
        run("change y:$20 $777 r5 $99");
        dev_select(2);
        fill_paged_device("change r0..r3 $12 x:0..$1f 5 pc $40");
        ASSERT_EQ(mem_store_write(2, space_em, 0x400, 0x1), 1);
        for (int kind : {int(watch_asm_expr), int(watch_c_expr)}) {
            auto *w = static_cast<watch_entry *>(gui_dsp_alloc(sizeof(watch_entry), 1));
            w->number = kind == watch_c_expr ? 7 : 4;
            strcpy(w->text, kind == watch_c_expr ? "a+b" : "x:$10");
            w->kind = kind;
            w->radix = 1;
            dbg_watch_insert(&cur_dev_debug->watches, w);
        }
        // A file the program opened through host I/O, read in part.
        int fd = hio_open("in.io", O_RDONLY, 0);
        ASSERT_GE(fd, 3);
        ASSERT_EQ(lseek(cur_dev_debug->hio.descs[fd].handle, 2, SEEK_SET), 2);
        hio_state &h = cur_dev_debug->hio;
        strcpy(h.redir_path[1], "out1.txt");
        h.redir[1] = fopen(h.redir_path[1], "a");
        h.redir_on[1] = 1;
        strcpy(cur_dev_debug->dev_log_path, "sess.log");
        cur_dev_debug->dev_log = fopen(cur_dev_debug->dev_log_path, "a");
        gui_print_line("a line of the session");
        strcpy(dbg_search_path, "lib,src");
    }

    // One dogwood-q in slot 1 with an input file and two breakpoints.
    void build_one_device() {
        ASSERT_EQ(dev_create(1, "dogwood-q"), 1);
        dev_select(1);
        run("change r0 $5 x:0..7 $3 pc $10");
        run("input x:$2 in.io");
        run("break p:$12");
        // A C condition as a C debugger leaves it.
        run("break p:$14");
        ASSERT_NE(cur_dev_debug->brk_list, nullptr);
        ASSERT_NE(cur_dev_debug->brk_list->next, nullptr);
        brk_point *bp = cur_dev_debug->brk_list->next;
        bp->kind = brk_c_expr;
        strcpy(bp->expr, "count>1");
    }

    // One dogwood-f in slot 0 whose program quadrants show other pages
    // (pcr $e4), every page holding words of its own.
    void build_page_device() {
        ASSERT_EQ(dev_create(0, "dogwood-f"), 1);
        dev_select(0);
        run("change pa:$8001 $a0 pb:$a001 $b1 pc:$c001 $c2 pd:$e001 $d3 pcr $e4");
    }

    // One plain dogwood in slot 0, nothing set.
    void build_bare_device() {
        ASSERT_EQ(dev_create(0, "dogwood"), 1);
        dev_select(0);
    }
};

// The register and memory values are nine tenths of a file and any
// number there is valid: they are folded into "@n" marks before damage so
// that it falls mostly on the structure, and unfolded after.  A mark that
// was damaged stays in the text (and is refused as a number).
struct seed {
    std::string path;
    std::vector<uint8_t> folded;
    std::vector<std::string> bodies;
};

void fold(const std::vector<uint8_t> &file, seed *s) {
    std::string t(file.begin(), file.end());
    std::string out;
    size_t at = 0;
    for (;;) {
        size_t mv = t.find("[memval]\n", at);
        size_t rv = t.find("[regval]\n", at);
        size_t h = std::min(mv, rv);
        if (h == std::string::npos) break;
        size_t body = h + 9;
        size_t end = t.find("\n[", body);
        if (end == std::string::npos) break;
        out += t.substr(at, body - at) + "@" + std::to_string(s->bodies.size());
        s->bodies.push_back(t.substr(body, end - body));
        at = end;
    }
    out += t.substr(at);
    s->folded.assign(out.begin(), out.end());
}

std::vector<uint8_t> unfold(const std::vector<uint8_t> &b, const seed &s) {
    std::vector<uint8_t> out;
    out.reserve(b.size() + 1000000);
    for (size_t i = 0; i < b.size(); i++) {
        size_t j = i + 1;
        size_t k = 0;
        while (b[i] == '@' && j < b.size() && j - i < 8 && b[j] >= '0' && b[j] <= '9')
            k = k * 10 + size_t(b[j++] - '0');
        if (j > i + 1 && k < s.bodies.size()) {
            out.insert(out.end(), s.bodies[k].begin(), s.bodies[k].end());
            i = j - 1;
        } else {
            out.push_back(b[i]);
        }
    }
    return out;
}

TEST_F(StateMutation, DamagedStateFilesAreRefusedWholeOrReadWhole) {
    std::vector<seed> seeds;
    using builder = void (StateMutation::*)();
    const builder builders[] = {&StateMutation::build_two_devices, &StateMutation::build_one_device,
                                &StateMutation::build_bare_device,
                                &StateMutation::build_page_device};
    for (builder b : builders) {
        dev_delete_all();
        dbg_search_path[0] = '\0';
        (this->*b)();
        if (HasFatalFailure()) return;
        seed s{"seed" + std::to_string(seeds.size()) + ".sim", {}};
        // Only the slots in use, so that each load stays quick.
        int last = 0;
        for (int i = 0; i < dev_max; i++)
            if (dev_states[i]) last = i;
        ASSERT_EQ(sim_state_write(s.path.c_str(), 0, last), 0);
        std::vector<uint8_t> file = fuzz_read_file(s.path);
        fold(file, &s);
        ASSERT_FALSE(s.bodies.empty());
        ASSERT_TRUE(unfold(s.folded, s) == file);
        ASSERT_EQ(sim_state_read(s.path.c_str()), 0);
        seeds.push_back(s);
    }

    fuzz_rng rng(fuzz_seed(0x5151a7e));
    const int n = fuzz_iterations(150);
    int accepted = 0;
    int loaded = -1; // the seed whose session is in place
    for (int i = 0; i < n; i++) {
        size_t k = rng.below(seeds.size());
        if (loaded != int(k)) {
            ASSERT_EQ(sim_state_read(seeds[k].path.c_str()), 0) << "seed " << k;
            loaded = int(k);
        }
        std::vector<uint8_t> bad = unfold(fuzz_mutate(seeds[k].folded, rng, true), seeds[k]);
        ASSERT_TRUE(fuzz_write_file("bad.sim", bad));
        snapshot before = take_snapshot();
        std::set<std::string> files = dir_names();
        headless_clear();

        auto t0 = std::chrono::steady_clock::now();
        int rc = sim_state_read("bad.sim");
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_LT(secs, 10.0) << "case " << i;

        if (rc != 0) {
            ASSERT_TRUE(take_snapshot() == before) << "case " << i << " seed " << k;
            ASSERT_EQ(dir_names(), files) << "case " << i << " seed " << k;
            continue;
        }
        // Accepted: the session saves and that save reads back.
        accepted++;
        loaded = -1;
        ASSERT_NE(cur_dev_state, nullptr) << "case " << i;
        ASSERT_EQ(sim_state_save("again.sim"), 0) << "case " << i;
        snapshot after = take_snapshot();
        ASSERT_EQ(sim_state_read("again.sim"), 0) << "case " << i;
        ASSERT_TRUE(take_snapshot() == after) << "case " << i;
    }
    // Some damage (a changed digit in a memory word, say) is still a valid
    // file; a run of some length sees both outcomes.
    if (n >= 100) {
        EXPECT_GT(accepted, 0);
        EXPECT_LT(accepted, n);
    }
}

// Register and compare breakpoints name a register by group and index;
// the halt check reads (and clears marks in) that register every cycle,
// so a file naming one the device does not have is refused.  Numbers
// ascend, so none may follow the largest.
TEST_F(StateMutation, BreakpointsTheDeviceCannotHoldAreRefused) {
    ASSERT_EQ(dev_create(0, "dogwood-q"), 1);
    dev_select(0);
    run("break r0>=$5");
    run("break w r1");
    ASSERT_NE(cur_dev_debug->brk_list, nullptr);
    ASSERT_NE(cur_dev_debug->brk_list->next, nullptr);
    const tok_value cmp = cur_dev_debug->brk_list->value;
    const tok_value reg = cur_dev_debug->brk_list->next->value;
    ASSERT_EQ(cur_dev_debug->brk_list->kind, brk_compare);
    ASSERT_EQ(cur_dev_debug->brk_list->next->kind, brk_reg_write);
    ASSERT_EQ(sim_state_write("good.sim", 0, 0), 0);
    std::vector<uint8_t> g = fuzz_read_file("good.sim");
    const std::string good(g.begin(), g.end());

    // The value line of a breakpoint: "enabled first second third reg
    // relation group dev".
    auto with_value = [&](const tok_value &v, int reg_index, int group) {
        char from[96], to[96];
        snprintf(from, sizeof from, "1 %x %x %x %d %d %d %d\n", v.first, v.second, v.third, v.reg,
                 v.relation, v.group, v.dev);
        snprintf(to, sizeof to, "1 %x %x %x %d %d %d %d\n", v.first, v.second, v.third, reg_index,
                 v.relation, group, v.dev);
        std::string s = good;
        size_t at = s.find(from, s.find("[breakpoint info]"));
        if (at != std::string::npos) s.replace(at, strlen(from), to);
        return s;
    };
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"compare, group beyond the type", with_value(cmp, cmp.reg, 999)},
        {"compare, negative group", with_value(cmp, cmp.reg, -1)},
        {"compare, register beyond its group", with_value(cmp, 30000, cmp.group)},
        {"register write, register beyond its group", with_value(reg, 30000, reg.group)},
        {"register write, negative register", with_value(reg, -5, reg.group)},
        {"a breakpoint after the largest number",
         [&] {
             std::string s = good;
             const std::string first = "[breakpoint info]\n1 ";
             s.replace(s.find(first), first.size(), "[breakpoint info]\n2147483647 ");
             return s;
         }()},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(c.text != good) << c.what;
        ASSERT_TRUE(fuzz_write_file("bad.sim", {c.text.begin(), c.text.end()}));
        EXPECT_EQ(sim_state_read("bad.sim"), 1) << c.what;
        cur_dev_state->run_flags |= run_insn_done;
        brk_check(); // the halt check of a running device
        EXPECT_EQ(dev_debugs[0]->brk_list->value.group, cmp.group) << c.what;
    }
    EXPECT_EQ(sim_state_read("good.sim"), 0);
    cur_dev_state->run_flags |= run_insn_done;
    brk_check();
}

// A redirected output and a session log are opened for appending, which
// makes the file when it is gone; a file refused later in the read must not
// leave such new, empty files behind (those that were there stay).
TEST_F(StateMutation, RefusedFileLeavesNoNewFilesBehind) {
    build_two_devices();
    ASSERT_EQ(sim_state_write("good.sim", 0, 2), 0);
    std::vector<uint8_t> g = fuzz_read_file("good.sim");
    std::string s(g.begin(), g.end());
    for (const char *name : {"out1.txt", "sess.log"})
        ASSERT_NE(s.find(name), std::string::npos) << name;
    s.replace(s.find("out1.txt"), 8, "out9.txt");
    s.replace(s.find("sess.log"), 8, "ses9.log");
    s.replace(s.find("[viewdev]\n 2"), 12, "[viewdev]\n 1"); // no device 1
    ASSERT_TRUE(fuzz_write_file("bad.sim", {s.begin(), s.end()}));
    fs::remove("out1.txt");
    std::set<std::string> before = dir_names();
    EXPECT_EQ(sim_state_read("bad.sim"), 1);
    EXPECT_EQ(dir_names(), before);
    // Accepted, the same files are made as before.
    EXPECT_EQ(sim_state_read("good.sim"), 0);
    EXPECT_TRUE(fs::exists("out1.txt"));
    EXPECT_TRUE(fs::exists("sess.log"));
}

// The I/O file lists alone, many times over: their files are reopened and
// positioned, their targets checked against the device type.  A refused
// list frees everything it read and leaves no file behind.
TEST_F(StateMutation, DamagedIoFileListsAreRefusedWhole) {
    ASSERT_EQ(dev_create(0, "dogwood-q"), 1);
    dev_select(0);
    ASSERT_TRUE(fuzz_write_file("pins.io", {'1', '\n', '0', '\n', '(', '1', ')', '#', '3', '\n'}));
    run("output x:$0 out0");
    run("output t x:$1..$3 outr -rd");
    run("output #5 history outh");
    run("input x:$9 in.io");
    run("input t pd0..pd3 pins.io");
    run("input tio0 dv0:tio1 pullup");
    int files = 0;
    for (iof_file *lists : {cur_dev_debug->iof_in_untimed, cur_dev_debug->iof_in_timed,
                            cur_dev_debug->iof_out_untimed, cur_dev_debug->iof_out_timed})
        for (iof_file *f = lists; f; f = f->next)
            files++;
    ASSERT_GE(files, 5);

    char *text = nullptr;
    size_t size = 0;
    FILE *mf = open_memstream(&text, &size);
    ASSERT_NE(mf, nullptr);
    sim_write_iof_lists(mf);
    fclose(mf);
    const std::vector<uint8_t> good(text, text + size);
    free(text);

    {
        sim_in in{reinterpret_cast<const char *>(good.data()),
                  reinterpret_cast<const char *>(good.data()) + good.size(), nullptr};
        iof_file *lists[4];
        ASSERT_TRUE(sim_read_iof_lists(&in, lists)) << in.error;
        int read = 0;
        for (iof_file *l : lists) {
            for (iof_file *f = l; f; f = f->next)
                read++;
            sim_free_iof_list(l);
        }
        ASSERT_EQ(read, files);
    }
    fuzz_rng rng(fuzz_seed(0x10f11e5));
    const int n = fuzz_iterations(2000);
    std::set<std::string> names = dir_names();
    for (int i = 0; i < n; i++) {
        std::vector<uint8_t> bad = fuzz_mutate(good, rng, true);
        sim_in in{reinterpret_cast<const char *>(bad.data()),
                  reinterpret_cast<const char *>(bad.data()) + bad.size(), nullptr};
        iof_file *lists[4];
        bool ok = sim_read_iof_lists(&in, lists);
        ASSERT_EQ(ok, in.error == nullptr) << "case " << i;
        for (iof_file *l : lists) {
            if (!ok) {
                ASSERT_EQ(l, nullptr) << "case " << i;
            }
            sim_free_iof_list(l);
        }
        ASSERT_EQ(dir_names(), names) << "case " << i;
    }
}

// The paged-memory lines alone, through the store's own reader: a refused
// text leaves the device's paged memory as it was.
TEST_F(StateMutation, DamagedMemoryBlocksAreRefusedWhole) {
    ASSERT_EQ(dev_create(0, "dogwood-d"), 1);
    dev_select(0);
    for (uint32_t a : {0x0u, 0x1234u, 0x1235u, 0x400u, 0x12345u})
        ASSERT_EQ(mem_store_write(0, space_em, a, a ^ 0x5a5a5a), 1);
    char *text = nullptr;
    size_t size = 0;
    FILE *mf = open_memstream(&text, &size);
    ASSERT_NE(mf, nullptr);
    ASSERT_EQ(mem_store_save(0, mf), 1);
    fclose(mf);
    const std::vector<uint8_t> good(text, text + size);
    free(text);

    auto load = [](const std::vector<uint8_t> &b) {
        if (b.empty()) return 0;
        FILE *f = fmemopen(const_cast<uint8_t *>(b.data()), b.size(), "r");
        if (!f) return 0;
        int rc = mem_store_load(0, f);
        fclose(f);
        return rc;
    };
    auto words = [] {
        std::vector<uint32_t> w;
        for (uint32_t a : {0x0u, 0x1234u, 0x1235u, 0x400u, 0x12345u, 0x800000u}) {
            uint32_t v = 0;
            mem_store_read(0, space_em, a, &v);
            w.push_back(v);
        }
        return w;
    };
    ASSERT_NE(load(good), 0);
    const std::vector<uint32_t> saved = words();

    fuzz_rng rng(fuzz_seed(0x3e3b10c));
    const int n = fuzz_iterations(1000);
    for (int i = 0; i < n; i++) {
        std::vector<uint8_t> bad = fuzz_mutate(good, rng, true);
        if (load(bad) == 0) {
            ASSERT_TRUE(words() == saved) << "case " << i;
            continue;
        }
        ASSERT_NE(load(good), 0) << "case " << i;
    }
}

} // namespace
