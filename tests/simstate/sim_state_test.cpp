// State files: a session of two devices of different types with memory,
// display tags, watches, I/O files, host-I/O state, paged memory and a
// loaded program survives save and load unchanged; damaged files are
// refused with the session left as it was; a save that fails keeps the
// earlier file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "commands/sim_state.h"
#include "sim_state_fixture.h"
#include "kernel/brk_point.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "kernel/iof.h"
#include "kernel/mem_store.h"
#include "platform/headless.h"

namespace fs = std::filesystem;

namespace {

struct SimState : SimStateSession {
    // Device 0 of the first type and device 2 of another, with something
    // in every part of the file.
    void build_session() {
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        ASSERT_EQ(dev_create(2, "dogwood-d"), 1);
        dev_select(2);
        fill_paged_device("change r0..r3 $12 x:0..$ff 5 pc $40");
        run("break #9 p:$46 x device");
        ASSERT_NE(cur_dev_debug->brk_list, nullptr);
        cur_dev_debug->cnt[2] = 7;
        cur_dev_debug->hist[3][0] = 0x1234;
        cur_dev_debug->hist_index = 3;
        cur_dev_debug->hist_count = 4;
        auto *w = static_cast<watch_entry *>(gui_dsp_alloc(sizeof(watch_entry), 1));
        w->number = 4;
        strcpy(w->text, "x:$10");
        w->kind = watch_asm_expr;
        w->radix = 1;
        dbg_watch_insert(&cur_dev_debug->watches, w);
        dev_select(0);
        run("load prog");
        run("change y:$20 $777 r5 $99");
        gui_print_line("a line of the session");
        strcpy(dbg_search_path, "lib,src");
    }

    std::string saved(const char *name) {
        EXPECT_EQ(sim_state_save(name), 0);
        return slurp(name);
    }
};

uint32_t mem_word(int dev, int32_t space, uint32_t addr) {
    uint32_t v = 0;
    mem_store_read(dev, space, addr, &v);
    return v;
}

TEST_F(SimState, SessionSurvivesSaveAndLoadAndSavesTheSameText) {
    build_session();
    std::string first = saved("a.sim");
    ASSERT_EQ(first.substr(0, 4), "711\n");

    // Change everything, then read the file back.
    dev_select(2);
    run("change x:$5 0");
    dev_delete(0);
    dbg_search_path[0] = '\0';
    ASSERT_EQ(sim_state_read("a.sim"), 0);

    EXPECT_EQ(cur_dev_num, 0);
    ASSERT_NE(dev_states[0], nullptr);
    ASSERT_NE(dev_states[2], nullptr);
    EXPECT_EQ(dev_states[1], nullptr);
    EXPECT_EQ(dev_states[2]->type_index, type_dogwood_d);
    EXPECT_STREQ(dbg_search_path, "lib,src");
    EXPECT_EQ(mem_word(2, space_em, 0x12345), 0xabcdefu);
    EXPECT_EQ(dev_debugs[2]->cnt[2], 7);
    EXPECT_EQ(dev_debugs[2]->hist[3][0], 0x1234u);
    ASSERT_NE(dev_debugs[2]->watches.next, nullptr);
    EXPECT_STREQ(dev_debugs[2]->watches.next->text, "x:$10");
    int breaks = 0;
    for (brk_point *bp = dev_debugs[2]->brk_list; bp; bp = bp->next)
        breaks++;
    EXPECT_EQ(breaks, 4);
    ASSERT_NE(dev_debugs[2]->iof_out_untimed, nullptr);
    EXPECT_NE(dev_debugs[2]->iof_out_untimed->stream, nullptr);
    ASSERT_NE(dev_debugs[2]->iof_in_untimed, nullptr);
    EXPECT_STREQ(dev_debugs[0]->load_path + strlen(dev_debugs[0]->load_path) - 8, "prog.lod");

    // The read named the output file it reopened for writing, and the
    // breakpoint that runs a command came back disabled (no terminal here)
    // with a warning that says how to enable it.
    auto printed = [](const std::string &line) {
        for (const std::string &l : headless_transcript())
            if (l == line) return true;
        return false;
    };
    EXPECT_TRUE(printed(std::string("Reopened for writing: ") + dev_debugs[2]->iof_out_untimed->path));
    EXPECT_TRUE(printed("{Warning: breakpoint #9 of dv2 runs \"device\": restored disabled "
                        "(\"break #9 e\" on dv2 enables it)}"));
    brk_point *runs = dev_debugs[2]->brk_list;
    while (runs && runs->number != 9)
        runs = runs->next;
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(runs->enabled, 0);
    dev_select(2);
    run("break #9 e");
    dev_select(0);

    // Saved again, the file is the same but for the session lines of the
    // notes above.
    EXPECT_EQ(first_diff(without_rings(saved("b.sim")), without_rings(first)), "");
}

TEST_F(SimState, AbsentDevicesAreWrittenAsTypeMinusOne) {
    build_session();
    std::string text = saved("a.sim");
    EXPECT_NE(text.find("[numdevices]\n32\n"), std::string::npos);
    EXPECT_NE(text.find("[devindex devtype]\n1 -1\n"), std::string::npos);
    EXPECT_NE(text.find("[devindex devtype]\n31 -1\n"), std::string::npos);
}

// The damaged files: each is refused and the session stays as it was.
struct damage_case {
    const char *what;
    std::string (*make)(const std::string &good);
};

std::string replace_first(std::string s, const std::string &from, const std::string &to) {
    size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

const damage_case damage_cases[] = {
    {"truncated in the middle", [](const std::string &g) { return g.substr(0, g.size() / 2); }},
    {"truncated before viewdev",
     [](const std::string &g) { return g.substr(0, g.rfind("[viewdev]")); }},
    {"interrupted save", [](const std::string &g) { return "708" + g.substr(3); }},
    {"status garbage", [](const std::string &g) { return "7x1" + g.substr(3); }},
    {"empty file", [](const std::string &) { return std::string(); }},
    {"device count too big",
     [](const std::string &g) { return replace_first(g, "[numdevices]\n32", "[numdevices]\n33"); }},
    {"type index too big",
     [](const std::string &g) {
         return replace_first(g, "[devindex devtype]\n2 1", "[devindex devtype]\n2 15");
     }},
    {"device number out of range",
     [](const std::string &g) {
         return replace_first(g, "[devindex devtype]\n2 1", "[devindex devtype]\n40 1");
     }},
    {"viewdev names an absent device",
     [](const std::string &g) { return replace_first(g, "[viewdev]\n 0", "[viewdev]\n 1"); }},
    {"session ring newest out of range",
     [](const std::string &g) {
         return replace_first(g, "[win next, head]\n", "[win next, head]\n999 ");
     }},
    {"breakpoints out of order",
     [](const std::string &g) {
         return replace_first(g, "[breakpoint info]\n1 ", "[breakpoint info]\n99 ");
     }},
    {"breakpoint kind out of range",
     [](const std::string &g) {
         return replace_first(g, "[breakpoint info]\n1 8", "[breakpoint info]\n1 13");
     }},
    {"huge watch count",
     [](const std::string &g) {
         return replace_first(g, "[watch list]\n", "[watch list]\n100000 ");
     }},
    {"huge host buffer",
     [](const std::string &g) {
         return replace_first(g, "[send buffer]\n0 0 128", "[send buffer]\n0 0 999999999");
     }},
    {"over-long text line",
     [](const std::string &g) {
         return replace_first(g, "[pathwork]\n^", "[pathwork]\n^" + std::string(300, 'a'));
     }},
    {"bad memory block count",
     [](const std::string &g) {
         return replace_first(g, "[io files and external memory]\n0\n0\n",
                              "[io files and external memory]\n0\n0\n0\n0\n\nzz");
     }},
};

TEST_F(SimState, DamagedFilesAreRefusedAndTheSessionStays) {
    build_session();
    std::string good = saved("good.sim");
    for (const damage_case &c : damage_cases) {
        std::string bad = c.make(good);
        ASSERT_NE(bad, good) << c.what;
        spill("bad.sim", bad);
        EXPECT_EQ(sim_state_read("bad.sim"), 1) << c.what;
        EXPECT_EQ(first_diff(without_rings(saved("again.sim")), without_rings(good)), "") << c.what;
    }
    EXPECT_EQ(sim_state_read("missing.sim"), 1);
}

TEST_F(SimState, OutputFileContinuesAtItsSavedPosition) {
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    dev_select(0);
    run("output x:$0 out0");
    iof_file *f = cur_dev_debug->iof_out_untimed;
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->stream, nullptr);
    fputs("first\n", f->stream);
    ASSERT_EQ(sim_state_save("s.sim"), 0);
    ASSERT_EQ(sim_state_read("s.sim"), 0);
    f = cur_dev_debug->iof_out_untimed;
    ASSERT_NE(f->stream, nullptr);
    fputs("second\n", f->stream);
    fflush(f->stream);
    EXPECT_EQ(slurp("out0.io"), "first\nsecond\n");
}

// An input file saved in the middle of a repeated value hands out that
// value again after loading; a file of the earlier format (no number in
// its first header, no last value with the input files) still loads, the
// value then 0.
TEST_F(SimState, InputFileKeepsItsLastValueAndOlderFilesStillLoad) {
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    dev_select(0);
    spill("in.io", "1 2 #3 ( 7 ) #2 8\n");
    run("input x:$9 in");
    iof_file *f = cur_dev_debug->iof_in_untimed;
    ASSERT_NE(f, nullptr);
    iof_next_value(f);
    iof_next_value(f);
    ASSERT_EQ(f->value.low, 2u);
    std::string text = saved("s.sim");
    auto values_after_load = [&](const char *path) {
        EXPECT_EQ(sim_state_read(path), 0);
        std::string got;
        iof_file *g = cur_dev_debug->iof_in_untimed;
        if (!g) return got;
        got = std::to_string(g->value.low);
        for (int i = 0; i < 5; i++) {
            iof_next_value(g);
            got += " " + std::to_string(g->value.low);
        }
        return got;
    };
    EXPECT_EQ(values_after_load("s.sim"), "2 2 2 7 7 8");

    // The same file as the earlier format wrote it.
    const std::string head = "[dspsim state file " + std::to_string(sim_state_version) + "]\n";
    size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, head.size(), "[dspsim state file]\n");
    at = text.find("^x:$9\n");
    ASSERT_NE(at, std::string::npos);
    at += 6;
    size_t eol = text.find('\n', at);
    std::istringstream words(text.substr(at, eol - at));
    std::vector<std::string> fields;
    for (std::string w; words >> w;)
        fields.push_back(w);
    ASSERT_GT(fields.size(), 4u);
    fields.resize(fields.size() - 4); // the last value's four words
    std::string line;
    for (const std::string &w : fields)
        line += w + " ";
    text.replace(at, eol - at, line);
    spill("old.sim", text);
    EXPECT_EQ(values_after_load("old.sim"), "0 0 0 7 7 8");
}

TEST_F(SimState, FailedSaveKeepsTheEarlierFile) {
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    dev_select(0);
    std::string good = saved("keep.sim");
    // A save that cannot write its temporary file leaves the target alone.
    fs::create_directory("ro");
    spill("ro/keep.sim", good);
    fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec);
    bool can_block = access("ro", W_OK) != 0; // root writes anyway
    int rc = sim_state_save("ro/keep.sim");
    fs::permissions("ro", fs::perms::owner_all);
    if (can_block) {
        EXPECT_EQ(rc, 1);
    }
    EXPECT_EQ(slurp("ro/keep.sim"), good);
    // No temporary file is left beside a finished save.
    for (const auto &e : fs::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().find("keep.sim."), std::string::npos);
}

TEST_F(SimState, DeepOrDamagedTreesAreRefused) {
    struct tree_case {
        std::string text;
        bool ok;
    };
    const std::string value = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
    const tree_case cases[] = {
        {"0", true},
        {"1 1 0 5" + value + " 0 0", true},
        {"5 2 0 5" + value + " 2 7" + value + " 0 0", true},
        // a child whose parent never came
        {"100 2 0 5" + value + " 40 5" + value + " 0 0", false},
        // node number beyond the stated top
        {"3 1 7 5" + value + " 0 0", false},
        // the first node is not the root
        {"3 1 1 5" + value + " 0 0", false},
        // numbering beyond 32 bits, node count without bound, a short tree
        {"99999999999 1", false},
        {"5 99999999", false},
        {"5 2 0 5" + value, false},
    };
    for (const tree_case &c : cases) {
        sim_in in{c.text.data(), c.text.data() + c.text.size(), nullptr};
        EXPECT_EQ(sim_read_tree(&in), c.ok) << c.text;
    }
}

} // namespace
