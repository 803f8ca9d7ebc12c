// Input files on a device: the untimed grammar (groups, repeats, comments,
// prefixes) from one table, timed absolute and relative times, pin data,
// links, the value prompt and terminal-input files.
#include "kernel/cmd_line.h"
#include "test_iof_fixture.h"

namespace {

struct grammar_case {
    const char *text;
    const char *radix;            // option of the input command, "" for the default
    std::vector<uint32_t> values; // successive reads (low 16 bits)
};

// clang-format off
const grammar_case grammar[] = {
    {"1 2 #3 ( 4 5 ) #2 6",     "",    {1, 2, 2, 2, 4, 5, 4, 5, 6, 6, 6}},
    {"( 7 )",                   "",    {7, 7, 7, 7, 7}},
    {"( 7 ) 8",                 "",    {7, 7, 7, 7}},
    {"(1 2))",                  "",    {1, 2, 1, 2, 1}},
    {"((1 2)#2 3)#2 9",         "",    {1, 2, 1, 2, 3, 1, 2, 1, 2, 3, 9, 9}},
    {"( 1 ) # 1 2",             "",    {1, 2, 2}},
    {"( 1 ) #0 2",              "",    {1, 2}},
    {"1 ; note\n2",             "",    {1, 2, 2}},
    {";a\n;b\n\n3",             "",    {3, 3}},
    {"1\r\n2\r\n",              "",    {1, 2, 2}},
    {"5#3 6",                   "",    {5, 5, 5, 6}},
    {"5 # 2 6",                 "",    {5, 5, 6}},
    {"1 ) 2",                   "",    {1, 2}},
    {"( ) 4",                   "",    {4, 4}},
    {"10 ff",                   "",    {0x10, 0xff}},
    {"`12 %101 $1f",            "",    {12, 5, 0x1f}},
    {"$1f 101 `7",              "-rb", {0x1f, 5, 7}},
    {"12 $12 %11",              "-rd", {12, 0x12, 3}},
    {"-1 $-10",                 "-rd", {0xffff, 0xfff0}},
    {"65535",                   "-ru", {0xffff}},
    {"0.5 -0.5",                "-rf", {0x4000, 0xc000}},
    {"0.5",                     "",    {0x4000}},
    {"$1.5",                    "",    {1}},
    {"zz 1",                    "",    {0, 1}},
};
// clang-format on

class IofRead : public IofDevice {
  protected:
    // Region and record of the untimed input on x:$0.
    iof_file *input(const std::string &text, const std::string &radix) {
        write("in.io", text);
        run("input x:$0 in " + radix);
        current();
        return cur_dev_debug->iof_in_untimed;
    }
    uint32_t mem(uint32_t addr) {
        uint32_t w[2] = {};
        dev_mem_read(0, 1, addr, w);
        current();
        return w[0];
    }
};

TEST_F(IofRead, UntimedGrammar) {
    for (const auto &c : grammar) {
        iof_file *f = input(c.text, c.radix);
        ASSERT_TRUE(f) << c.text;
        std::vector<uint32_t> got;
        for (size_t i = 0; i < c.values.size(); i++) {
            uint32_t v = 0;
            EXPECT_EQ(iof_get_mem(int(f->a), 0, &v), f->id);
            got.push_back(v & 0xffff);
        }
        EXPECT_EQ(got, c.values) << c.text << " " << c.radix;
        run("input off");
    }
}

// What a reader leaves after one read: the value, the readers' position,
// the repeat count and the open groups.
struct read_step {
    uint32_t value;
    long pos;
    int64_t count;
    int32_t depth;
    bool operator==(const read_step &) const = default;
};

// The read-ahead stands for the stream: every grammar case reads the same
// values and leaves the same position, count and groups after every read
// as the stream alone, also across a state saved and loaded in the middle
// (after each of the first reads in turn), where the file is opened again
// at the saved position.
TEST_F(IofRead, ReadAheadReadsAsTheStream) {
    auto steps = [&](const grammar_case &c, int reads, int reload_after) {
        iof_file *f = input(c.text, c.radix);
        std::vector<read_step> got;
        for (int i = 0; i < reads && f; i++) {
            if (i == reload_after) {
                std::string path = (dir / "mid.sim").string();
                EXPECT_EQ(run("save s " + path), 1);
                EXPECT_EQ(run("load s " + path), 1);
                current();
                f = cur_dev_debug->iof_in_untimed;
                if (!f) break;
            }
            uint32_t v = 0;
            iof_get_mem(int(f->a), 0, &v);
            got.push_back({v, iof_tell(f), f->count, f->depth});
        }
        run("input off");
        return got;
    };
    for (const auto &c : grammar) {
        const int reads = int(c.values.size()) + 3;
        iof_read_ahead_enabled = 0;
        std::vector<read_step> stream = steps(c, reads, -1);
        iof_read_ahead_enabled = 1;
        EXPECT_EQ(steps(c, reads, -1), stream) << c.text;
        for (int at = 1; at < 5; at++) {
            iof_read_ahead_enabled = 0;
            std::vector<read_step> reloaded = steps(c, reads, at);
            iof_read_ahead_enabled = 1;
            EXPECT_EQ(steps(c, reads, at), reloaded) << c.text << " reloaded after " << at;
        }
    }
}

// A file that grows after it was read ahead is read on past its old end,
// where the values would otherwise have ended.
TEST_F(IofRead, ReadAheadReadsOnWhenTheFileGrew) {
    iof_file *f = input("1 2", "");
    uint32_t v = 0;
    iof_get_mem(int(f->a), 0, &v);
    EXPECT_EQ(v, 1u);
    std::ofstream(dir / "in.io", std::ios::app) << " 3";
    std::vector<uint32_t> got;
    for (int i = 0; i < 3; i++) {
        iof_get_mem(int(f->a), 0, &v);
        got.push_back(v);
    }
    EXPECT_EQ(got, (std::vector<uint32_t>{2, 3, 3}));
    EXPECT_EQ(f->count, -1);
}

// Groups that hold no value end on their first pass, at any depth: nested
// empty groups must not repeat each other (32 levels would take 2^32 passes).
TEST_F(IofRead, NestedEmptyGroupsEndAtOnce) {
    std::string text =
        std::string(32, '(') + " ; none\n" + std::string(32, ')') + " 5 ( (( )) )#9 6";
    iof_file *f = input(text, "");
    std::vector<uint32_t> got;
    for (int i = 0; i < 3; i++) {
        uint32_t v = 0;
        iof_get_mem(int(f->a), 0, &v);
        got.push_back(v);
    }
    EXPECT_EQ(got, (std::vector<uint32_t>{5, 6, 6}));
    EXPECT_EQ(f->depth, 0);
}

// A floating value that is not a number stands for 0, as any other text
// that is no number does; it must not reach the conversion to a fraction.
TEST_F(IofRead, NotANumberReadsAsZero) {
    iof_file *f = input("nan -nan 0.5", "-rf");
    for (uint32_t want : {0u, 0u, 0x4000u}) {
        uint32_t v = 1;
        iof_get_mem(int(f->a), 0, &v);
        EXPECT_EQ(v & 0xffff, want);
        EXPECT_EQ(f->value.mid, 0u);
    }
}

TEST_F(IofRead, EndOfFileSetsTheEndOfInputFlag) {
    iof_file *f = input("1", "");
    uint32_t v;
    iof_get_mem(int(f->a), 0, &v);
    EXPECT_EQ(cur_dev_debug->end_of_input, 0u);
    iof_get_mem(int(f->a), 0, &v);
    EXPECT_EQ(cur_dev_debug->end_of_input, 1u);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(f->count, -1);
}

TEST_F(IofRead, TimedAbsoluteAndRelative) {
    write("t.tio", "10 5 +3 6 ; done\n20 7");
    run("input t x:$0 t");
    current();
    std::vector<std::pair<uint32_t, uint32_t>> changes;
    uint32_t last = mem(0);
    for (uint32_t c = 0; c < 30; c++) {
        cur_dev_state->cycle_count = c;
        iof_step_inputs();
        uint32_t v = mem(0);
        if (v != last) changes.push_back({c, v});
        last = v;
    }
    std::vector<std::pair<uint32_t, uint32_t>> want = {{10, 5}, {13, 6}, {20, 7}};
    EXPECT_EQ(changes, want);
}

TEST_F(IofRead, RelativeZeroAndOneMeanTheNextCycle) {
    write("r.tio", "+0 1 +1 2 +2 3");
    run("input t x:$0 r");
    current();
    std::vector<uint32_t> at;
    for (uint32_t c = 0; c < 6; c++) {
        cur_dev_state->cycle_count = c;
        iof_step_inputs();
        at.push_back(mem(0));
    }
    EXPECT_EQ(at, (std::vector<uint32_t>{1, 2, 2, 3, 3, 3}));
}

TEST_F(IofRead, PinRangeCharacters) {
    // pd3..pd0: four pins of one group.
    pin_group &g = pins_of("pd0");
    g.levels = 0;
    g.known = 0;
    write("p.io", "10x");
    run("input pd3..pd0 p");
    current();
    dev_pins_edit(cur_dev_state)[cur_dev_type->pins[pin("pd3")].group].cur.levels |= mask_of("pd0");
    iof_step_inputs();
    EXPECT_TRUE(g.levels & mask_of("pd3"));
    EXPECT_FALSE(g.levels & mask_of("pd2"));
    EXPECT_TRUE(g.known & mask_of("pd3"));
    EXPECT_TRUE(g.known & mask_of("pd2"));
    EXPECT_FALSE(g.known & mask_of("pd1"));
    EXPECT_FALSE(g.known & mask_of("pd0")); // short token: left alone
    EXPECT_TRUE(g.levels & mask_of("pd0"));
}

TEST_F(IofRead, PulseCharactersSetThePreviousCycle) {
    write("p.io", "p n");
    run("input tio0 p");
    current();
    auto &pair = dev_pins_edit(cur_dev_state)[cur_dev_type->pins[pin("tio0")].group];
    uint32_t m = mask_of("tio0");
    iof_step_inputs();
    EXPECT_FALSE(pair.cur.levels & m);
    EXPECT_TRUE(pair.prev.levels & m);
    iof_step_inputs();
    EXPECT_TRUE(pair.cur.levels & m);
    EXPECT_FALSE(pair.prev.levels & m);
}

TEST_F(IofRead, AnalogPin) {
    write("a.io", "1.25 -3.5");
    run("input tio1 a -rf");
    current();
    ASSERT_EQ(cur_dev_debug->iof_in_untimed->kind, iof_analog);
    uint32_t m = mask_of("tio1");
    int bit = 31 - __builtin_clz(m);
    iof_step_inputs();
    EXPECT_FLOAT_EQ(pins_of("tio1").analog[bit], 1.25f);
    iof_step_inputs();
    EXPECT_FLOAT_EQ(pins_of("tio1").analog[bit], -3.5f);
}

TEST_F(IofRead, PinLinkAndPullup) {
    ASSERT_EQ(dev_create(1, "dogwood-a"), 1);
    current();
    run("input tio0 dv1:tio1");
    current();
    pin_group &src = dev_pins_edit(dev_states[1])[cur_dev_type->pins[pin("tio1")].group].cur;
    uint32_t sm = mask_of("tio1"), dm = mask_of("tio0");
    src.mode_b |= sm; // driving
    src.mode_a |= sm; // high
    iof_step_inputs();
    EXPECT_TRUE(pins_of("tio0").levels & dm);
    EXPECT_TRUE(pins_of("tio0").known & dm);
    src.mode_b &= ~sm; // released: unknown
    iof_step_inputs();
    EXPECT_FALSE(pins_of("tio0").known & dm);
    run("input tio0 dv1:tio1 pullup");
    current();
    pins_of("tio0").levels &= ~dm;
    iof_step_inputs(); // released source: pulled high
    EXPECT_TRUE(pins_of("tio0").levels & dm);
    EXPECT_TRUE(pins_of("tio0").known & dm);
    src.mode_b |= sm;
    src.mode_a &= ~sm;
    iof_step_inputs(); // driven low, destination not driving
    EXPECT_FALSE(pins_of("tio0").levels & dm);
    // A link from a device that does not exist changes nothing.
    run("input tio0 dv1:tio1");
    current();
    dev_delete(1);
    current();
    pins_of("tio0").known |= dm;
    iof_step_inputs();
    EXPECT_TRUE(pins_of("tio0").known & dm);
}

TEST_F(IofRead, MemoryLinkReadsTheOtherDevice) {
    ASSERT_EQ(dev_create(1, "dogwood-a"), 1);
    uint32_t w[2] = {0x1234, 0};
    ASSERT_TRUE(dev_mem_write(1, 2, 7, w));
    current();
    run("input x:$3 dv1:y:$7");
    current();
    iof_file *f = cur_dev_debug->iof_in_untimed;
    uint32_t v = 0;
    EXPECT_EQ(iof_get_mem(int(f->a), 3, &v), f->id);
    EXPECT_EQ(v, 0x1234u);
    uint32_t none = 0;
    EXPECT_EQ(iof_get_mem(int(f->a), 4, &none), 0);
}

TEST_F(IofRead, ValueAskedAtTheTerminal) {
    iof_file *f = input("1 t 3", "");
    uint32_t v;
    iof_get_mem(int(f->a), 0, &v);
    headless_push_keys("42\r");
    iof_get_mem(int(f->a), 0, &v);
    EXPECT_EQ(v, 0x42u);
    iof_get_mem(int(f->a), 0, &v);
    EXPECT_EQ(v, 3u);
}

// Whether a file's values follow from its text alone (a model may replay
// a stretch of them): not where a token asks the terminal, in or out of a
// group or before a repeat count; a "t" inside another token is a digit
// or a letter of it.
TEST_F(IofRead, TextOnlyUnlessATokenAsksTheTerminal) {
    const std::pair<const char *, bool> cases[] = {
        {"1 2 3", true},           {"(1 2#3 ff)", true},  {"1 t 3", false},
        {"(1 TT)", false},         {"(1 t#4)", false},      {"(1 2)t", false},
        {"1 ; t later\n2", false}, {"12t 3", true},       {"tx 3", true},
    };
    for (const auto &[text, only] : cases) {
        iof_file *f = input(text, "");
        ASSERT_NE(f, nullptr) << text;
        uint32_t v = 0;
        iof_get_mem(int(f->a), 0, &v); // the first read reads the text ahead
        EXPECT_EQ(iof_text_only(f), only) << text;
        run("input off");
    }
}

TEST_F(IofRead, EscAtTheValuePromptEndsTheFile) {
    iof_file *f = input("1 t 3", "");
    uint32_t v;
    iof_get_mem(int(f->a), 0, &v);
    headless_push_key(27);
    iof_get_mem(int(f->a), 0, &v);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(f->count, -1);
    EXPECT_EQ(cur_dev_debug->end_of_input, 1u);
}

TEST_F(IofRead, TerminalInputFileIsTypedStoredAndAssigned) {
    for (int i = 0; i < 4; i++) {
        char name[32];
        snprintf(name, sizeof name, "term%04d.io", i);
        write(name, "");
    }
    // Two lines; Esc on the third keeps what was typed on it.
    headless_push_keys("5\r6\r7");
    headless_push_key(27);
    run("input x:$0 term");
    current();
    EXPECT_EQ(read("term0004.io"), "5\n6\n7\n");
    iof_file *f = cur_dev_debug->iof_in_untimed;
    ASSERT_TRUE(f);
    EXPECT_NE(std::string(f->path).find("term0004.io"), std::string::npos);
    std::vector<uint32_t> got;
    for (int i = 0; i < 4; i++) {
        uint32_t v;
        iof_get_mem(int(f->a), 0, &v);
        got.push_back(v);
    }
    EXPECT_EQ(got, (std::vector<uint32_t>{5, 6, 7, 7}));
}

TEST_F(IofRead, TerminalNamesRunOut) {
    for (int i = 0; i <= 9999; i++) {
        char name[32];
        snprintf(name, sizeof name, "term%04d.tio", i);
        std::ofstream(dir / name);
    }
    char path[256];
    EXPECT_EQ(iof_term_name(path, "termXXXX.tio"), nullptr);
    EXPECT_STREQ(gui_last_error, "No free terminal input file name");
}

} // namespace
