// Caller discovery per core family, on test-only device types of the core
// ids 709 to 714 without frame operations.  Their program and stack words
// come from a fake memory (the 16- and 32-bit families' words are not
// dogwood encodings), their symbols from generated functions whose
// prologue kinds choose how callers are found; registers are the dogwood
// core's.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cdb/cdb_core_frames.h"
#include "cdb/cdb_frame.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"
#include "core/core_support_impl.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/mem_space.h"
#include "sym_fixture.h"

namespace {

// The fake memory: (space code, address) -> word; unlisted words read 0.
std::map<std::pair<int32_t, uint32_t>, uint32_t> fake_words;
std::set<std::pair<int32_t, uint32_t>> fake_unreadable;

int fake_read(int32_t space, uint32_t addr, uint32_t *out) {
    if (fake_unreadable.count({space, addr})) return 0;
    auto it = fake_words.find({space, addr});
    out[0] = it == fake_words.end() ? 0 : it->second;
    out[1] = 0;
    return 1;
}

int fake_write(int32_t space, uint32_t addr, const uint32_t *in) {
    fake_words[{space, addr}] = in[0];
    return 1;
}

// A function of a generated program: [start, end), body at `body`, the
// epilogue ending at `epilogue_end`, with its prologue kind and words
// (from start on).
struct fn_spec {
    const char *name;
    uint32_t start, body, epilogue_end, end;
    int32_t kind;
    std::vector<uint32_t> words;
};

struct CoreFramesTest : CdbSymTest {
    mem_methods fake_methods{};
    const cdb_frame_ops *saved_ops = core_cdb_frame_ops;

    void TearDown() override {
        core_cdb_frame_ops = saved_ops;
        fake_words.clear();
        fake_unreadable.clear();
        CdbSymTest::TearDown();
    }

    // Loads the functions' symbols, then makes the device a type of the
    // core id without frame operations whose memory is the fake one,
    // holding the functions' words; C data in the given space.
    void program(uint32_t core_id, const std::vector<fn_spec> &fns, int32_t data_space = space_y) {
        using namespace fx;
        coff_file file;
        c_symtab t;
        coff_section text{.name = ".txt", .address = fns.front().start};
        t.c_file("fam.c", 2);
        t.section_sym(".txt", 1, uint32_t(2 * fns.size()));
        std::vector<int> entries;
        for (size_t k = 0; k < fns.size(); k++) {
            const fn_spec &f = fns[k];
            text.lines.push_back({0, 0, 0});
            text.lines.push_back({f.start, 0, 1});
            entries.push_back(t.begin_function(f.name, f.start, 1, ct_int, cs_extern, f.end - f.start, f.body, 1,
                                               uint32_t(2 * k), uint32_t(f.kind)));
            t.end_function(f.epilogue_end, 1, f.end);
        }
        for (size_t k = 0; k < fns.size(); k++)
            text.lines[2 * k][0] = uint32_t(entries[k]);
        // The code comes from the fake memory below: the section carries
        // no words to load (the addresses are ROM on this type).
        text.words.assign(fns.back().end - fns.front().start, 0);
        text.no_raw = true;
        file.sections = {text};
        ASSERT_TRUE(load_bytes(t.finish(file), "fam.cld"));
        use_core(core_id);
        fake_methods = *type_copy.methods;
        fake_methods.read_word = fake_read;
        fake_methods.write_word = fake_write;
        fake_methods.read_words = nullptr;
        type_copy.methods = &fake_methods;
        core_cdb_frame_ops = nullptr;
        cdb_set_data_space_code(data_space);
        for (const fn_spec &f : fns)
            for (size_t k = 0; k < f.words.size(); k++)
                fake_words[{space_p, f.start + uint32_t(k)}] = f.words[k];
        headless_clear();
    }

    // The hardware stack: ssh and ssl at each level from 1, then sp.
    static void hardware_stack(const std::vector<std::pair<uint32_t, uint32_t>> &levels, uint32_t sp) {
        for (size_t k = 0; k < levels.size(); k++) {
            set_reg("sp", uint32_t(k + 1));
            set_reg("ssh", levels[k].first);
            set_reg("ssl", levels[k].second);
        }
        set_reg("sp", sp);
    }

    struct frame_values {
        uint32_t pc, fp, sp;
        bool operator==(const frame_values &) const = default;
    };
    static std::vector<frame_values> frames() {
        std::vector<frame_values> out;
        for (const cdb_frame *f = cdb_innermost_frame(); f; f = f->outer)
            out.push_back({f->pc, f->frame_ptr, f->stack_ptr});
        return out;
    }
    static std::string records(const cdb_saved_register *r) {
        std::string out;
        for (; r; r = r->next) {
            char text[48];
            snprintf(text, sizeof text, "%s%s %d:%x", out.empty() ? "" : ", ", r->name, r->space, r->address);
            out += text;
        }
        return out;
    }
    static std::string scan(uint32_t pc, uint32_t sp) {
        cdb_saved_register *list = cdb_frame_args(pc, sp);
        std::string out = records(list);
        while (list) {
            cdb_saved_register *next = list->next;
            cdb_free(list);
            list = next;
        }
        return out;
    }
};

void PrintTo(const CoreFramesTest::frame_values &f, std::ostream *os) {
    *os << std::hex << "{pc 0x" << f.pc << ", fp 0x" << f.fp << ", sp 0x" << f.sp << "}";
}

// The push tables: sizes, order, and the 32-bit family's rule.
TEST(CorePushTables, TablesAndTheirSearch) {
    const struct {
        const cdb_push_row *rows;
        int32_t count;
    } tables[] = {{cdb_push_rows_711, cdb_push_count_711},
                  {cdb_push_rows_713, cdb_push_count_713},
                  {cdb_push_rows_24, cdb_push_count_24},
                  {cdb_push_rows_710.rows, cdb_push_count_710}};
    for (const auto &t : tables)
        for (int32_t k = 0; k < t.count; k++) {
            EXPECT_EQ(cdb_push_find(t.rows, t.count, t.rows[k].opcode) <= k, true) << std::hex << t.rows[k].opcode;
            EXPECT_TRUE(t.rows[k].space >= 1 && t.rows[k].space <= 3);
            if (k) {
                EXPECT_LE(t.rows[k - 1].opcode, t.rows[k].opcode);
            }
        }
    EXPECT_EQ(std::size(cdb_push_rows_710.rows), 348u);
    // Paired rows: the search lands on the first (x) row of the two.
    const cdb_push_row *t = cdb_push_rows_710.rows;
    const int32_t k = cdb_push_find(t, cdb_push_count_710, 0x2817A000);
    ASSERT_GE(k, 0);
    EXPECT_STREQ(t[k].name, "d1.l");
    EXPECT_EQ(t[k].space, 1);
    EXPECT_EQ(t[k + 1].opcode, 0x2817A000u);
    EXPECT_STREQ(t[k + 1].name, "d0.l");
    EXPECT_EQ(t[k + 1].space, 2);
    int pairs = 0;
    for (int32_t j = 1; j < cdb_push_count_710; j++)
        if (t[j].opcode == t[j - 1].opcode) {
            pairs++;
            EXPECT_EQ(cdb_push_find(t, cdb_push_count_710, t[j].opcode), j - 1);
        }
    EXPECT_EQ(pairs, 128);
    // Some rows of each rule.
    const struct {
        uint32_t opcode;
        int32_t space;
        const char *name;
    } rows[] = {
        {0x2507A004, 3, "d0.d"}, {0x25F7A000, 3, "d7.ml"}, {0x2BF7A004, 1, "d7.s"}, {0x3007A004, 1, "d0.s"},
        {0x31F7A000, 1, "d7.h"}, {0x3297A000, 1, "r1"},    {0x32F7A000, 1, "r7"},   {0x3487A000, 2, "d0.l"},
        {0x36D7A000, 2, "r5"},
    };
    for (const auto &r : rows) {
        const int32_t j = cdb_push_find(t, cdb_push_count_710, r.opcode);
        ASSERT_GE(j, 0) << std::hex << r.opcode;
        EXPECT_EQ(t[j].space, r.space) << r.name;
        EXPECT_STREQ(t[j].name, r.name);
    }
    for (uint32_t absent : {0u, 0x2507A000u, 0x32E7A000u, 0xFFFFFFFFu})
        EXPECT_EQ(cdb_push_find(t, cdb_push_count_710, absent), -1) << std::hex << absent;
    EXPECT_EQ(cdb_push_find(cdb_push_rows_24, cdb_push_count_24, 0x605E00), -1);
}

// The saved-register scan of each family: a function at $100 whose body
// starts after the listed prologue; the stack pointer is $80.
TEST_F(CoreFramesTest, SavedRegisterScan) {
    struct scan_case {
        uint32_t core;
        std::vector<uint32_t> prologue;
        const char *expected; // latest push first
    };
    const scan_case cases[] = {
        // push y0, push r1, n6 = 2, the register move, r6 += n6
        {714, {0x465E00, 0x615E00, 0x3E0200, 0x22D000, 0x204E00}, "r1 1:7d, y0 1:7c"},
        {712, {0x465E00, 0x615E00, 0x3E0200, 0x22D000, 0x204E00}, "r1 1:7d, y0 1:7c"},
        {713, {0xD41F}, "a1 1:7f"},
        {713, {0xD09F}, "a0 1:7f"},
        {710, {0x2817A000}, "d0.l 2:7f, d1.l 1:7f"},
        // the long n6 load; a frame block without its register move ends
        // the walk (the push after it is not seen)
        {709, {0x76F400, 0x10, 0x22D000, 0x204E00, 0x4E5E00}, "y0 2:7f"},
        {709, {0x3E0200, 0x000000, 0x465E00}, ""},
        // the return address and other moves count without a record
        {714, {0x055E3C, 0x405E00, 0x645E00}, "r4 1:7f"},
        // 16-bit: a signed frame size, and the walk goes on after a
        // wrong word after the size
        {711, {0x3A26, 0x3FDC, 0xFFFE, 0x0000, 0x3611, 0x01E6}, "r1 1:80"},
        {711, {0x3FDC, 0x0004, 0x0001, 0x3806}, "x0 1:7f"},
        // 32-bit: a frame of 3 words, then a push
        {710, {0x800036 | (3 << 7), 0x0AEA2000, 0x15B3A000, 0x3297A000}, "r1 1:7f"},
        // no scan on these cores
        {715, {0x465E00}, ""},
        {716, {0x465E00}, ""},
    };
    for (const scan_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.core) + " " + c.expected);
        const auto body = 0x100 + uint32_t(c.prologue.size());
        program(c.core, {{.name = "main", .start = 0x100, .body = body, .epilogue_end = body + 4, .end = body + 8,
                          .kind = 0, .words = c.prologue}});
        EXPECT_EQ(scan(body + 1, 0x80), c.expected);
        TearDown();
        SetUp();
    }
}

TEST_F(CoreFramesTest, ScanLimitsAndFailures) {
    // main ends in the middle of a frame block that the next function's
    // words would complete.
    program(714, {{.name = "main", .start = 0x100, .body = 0x103, .epilogue_end = 0x104, .end = 0x104, .kind = 0,
                   .words = {0x465E00, 0x615E00, 0x76F400, 0x2}},
                  {.name = "next", .start = 0x104, .body = 0x104, .epilogue_end = 0x106, .end = 0x108, .kind = 0,
                   .words = {0x22D000, 0x204E00}}});
    EXPECT_EQ(scan(0x103, 0x80), "r1 1:7f, y0 1:7e");
    // Stopped inside the prologue: only the pushes made so far.
    EXPECT_EQ(scan(0x101, 0x41), "y0 1:40");
    // Outside every function, and a failed read: no records.
    EXPECT_EQ(scan(0x200, 0x80), "");
    fake_unreadable.insert({space_p, 0x101});
    headless_clear();
    EXPECT_EQ(scan(0x103, 0x80), "");
    EXPECT_EQ(last_line(), "{C error: error reading from program memory}");
}

// Stack adjustment at the words an epilogue is about to run.
TEST_F(CoreFramesTest, StackAdjustment) {
    struct adjust_case {
        uint32_t core;
        std::vector<uint32_t> words; // from the address on; the epilogue ends after them
        int32_t expected;
    };
    const adjust_case cases[] = {
        {711, {0x3211, 0x3211}, -2},
        {711, {0x3211, 0x3211, 0x3211, 0x3211}, -3},
        {711, {0x3FDC, 0xFFFB, 0x0000, 0x3611}, -5},
        {711, {0x3FDC, 0x0003, 0x0000, 0x3610}, 0},
        {709, {0x205600}, -1},
        {709, {0x3E0700, 0x000000, 0x204600}, -7},
        {709, {0x3E0700, 0x22D000, 0x204600}, 0},
        {710, {0x15B5A000, 0x15B5A000, 0x15B5A000}, -3},
        {710, {0x800036 | (0x1234 << 7), 0, 0x15B1A000}, -0x1234},
        {714, {0x205600}, 0},
        {716, {0x15B5A000}, -1},
    };
    for (const adjust_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.core) + " " + std::to_string(c.expected));
        const auto ef = 0x102 + uint32_t(c.words.size());
        std::vector<uint32_t> words = {0, 0};
        words.insert(words.end(), c.words.begin(), c.words.end());
        program(c.core, {{.name = "main", .start = 0x100, .body = 0x101, .epilogue_end = ef, .end = ef + 2, .kind = 0,
                          .words = words}});
        EXPECT_EQ(cdb_stack_adjust(0x102), c.expected);
        // At and past the epilogue end nothing counts.
        EXPECT_EQ(cdb_stack_adjust(ef), 0);
        TearDown();
        SetUp();
    }
    // A repeat is looked for only before the epilogue end.
    program(709, {{.name = "main", .start = 0x100, .body = 0x100, .epilogue_end = 0x102, .end = 0x106, .kind = 0,
                   .words = {0x205600, 0x205600, 0x205600, 0x205600}}});
    EXPECT_EQ(cdb_stack_adjust(0x100), -2);
}

// The prologue-kind groups on 709 and 710: where the return address and
// the caller's frame pointer come from.
TEST_F(CoreFramesTest, PrologueKinds) {
    struct kind_case {
        uint32_t core;
        int32_t kind;
        uint32_t pc, fp; // expected caller pc and frame pointer
    };
    // fp = $50: (fp-1) = $111, (fp-2) = $40; sp = $60: (sp-3) = $133 (709:
    // two pushes after the marker), (sp-2) = $155 (710: one push); ssh of
    // level 1 = $144.
    const kind_case cases[] = {
        {709, 0, 0x144, 0x50},   {709, 4, 0x144, 0x111}, {709, 5, 0x144, 0x40},  {709, 2, 0x133, 0x50},
        {709, -1, 0x111, 0x40},  {709, 14, 0x111, 0x40}, {709, 40, 0x133, 0},    {709, -7, 0x133, 0},
        {710, 40, 0x155, 0},     {710, 31, 0x111, 0x40}, {710, 28, 0x144, 0x111},
    };
    for (const kind_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.core) + " kind " + std::to_string(c.kind));
        // 709: marker, two pushes; 710: its marker and one push (the
        // second word is no push there).
        const std::vector<uint32_t> prologue =
            c.core == 709 ? std::vector<uint32_t>{0x055E3C, 0x465E00, 0x205E00}
                          : std::vector<uint32_t>{0x0137A07C, 0x2007A000, 0x12345678};
        program(c.core, {{.name = "f", .start = 0x100, .body = 0x103, .epilogue_end = 0x108, .end = 0x10a,
                          .kind = c.kind, .words = prologue}});
        fake_words[{space_y, 0x4f}] = 0x111;
        fake_words[{space_y, 0x4e}] = 0x40;
        fake_words[{space_y, 0x5f}] = 0x122;
        fake_words[{space_y, 0x5e}] = 0x155;
        fake_words[{space_y, 0x5d}] = 0x133;
        hardware_stack({{0x144, 0}}, 1);
        set_reg("sr", 0);
        int32_t level = 1;
        EXPECT_EQ(cdb_core_caller_pc(0x104, 0x50, 0x60, &level), c.pc);
        EXPECT_EQ(cdb_core_caller_fp(0x104, 0x50, 0x60, 0x999), c.fp);
        TearDown();
        SetUp();
    }
}

// The hardware-stack return inside hardware loops: the loop levels above
// the return address are stepped over, and sp is put back.
TEST_F(CoreFramesTest, HardwareStackLoops) {
    for (uint32_t core : {709u, 711u}) {
        SCOPED_TRACE(core);
        program(core, {{.name = "f", .start = 0x100, .body = 0x100, .epilogue_end = 0x108, .end = 0x10a, .kind = 0,
                        .words = {}}});
        // level 1 the call, levels 2 and 3 a loop (ssl of 3 without the flag)
        hardware_stack({{0x155, 0}, {0x1, 0x2}, {0x300, 0}}, 3);
        set_reg("sr", 0x8000);
        int32_t level = 3;
        EXPECT_EQ(cdb_core_caller_pc(0x104, 0, 0, &level), 0x155u);
        EXPECT_EQ(level, 0);
        EXPECT_EQ(reg("sp"), 3u);
        // From level 2 the loop walk reaches level 0.
        set_reg("sp", 2);
        headless_clear();
        level = 2;
        EXPECT_EQ(cdb_core_caller_pc(0x104, 0, 0, &level), 0u);
        EXPECT_NE(last_line().find("file cdbbt, line 1098"), std::string::npos) << last_line();
        EXPECT_EQ(reg("sp"), 2u);
        // Two loops, the ssl of the upper one with the flag: from the odd
        // level 5 the walk passes level 1 to -1, and stops.
        hardware_stack({{0x155, 0}, {0x1, 0}, {0x2, 0x8000}, {0x3, 0}, {0x4, 0x8000}}, 5);
        headless_clear();
        level = 5;
        EXPECT_EQ(cdb_core_caller_pc(0x104, 0, 0, &level), 0u);
        EXPECT_NE(last_line().find("file cdbbt, line 1098"), std::string::npos);
        EXPECT_EQ(reg("sp"), 5u);
        // Without the loop flag the top level is the return address.
        set_reg("sr", 0);
        level = 5;
        EXPECT_EQ(cdb_core_caller_pc(0x104, 0, 0, &level), 0x4u);
        EXPECT_EQ(level, 4);
        TearDown();
        SetUp();
    }
}

// Failures of the methods: each reports and gives 0.
TEST_F(CoreFramesTest, ReadFailures) {
    program(709, {{.name = "f", .start = 0x100, .body = 0x101, .epilogue_end = 0x108, .end = 0x10a, .kind = 3,
                   .words = {0x465E00}}});
    fake_unreadable.insert({space_y, 0x4f});
    fake_unreadable.insert({space_y, 0x4e});
    int32_t level = 0;
    EXPECT_EQ(cdb_core_caller_pc(0x104, 0x50, 0x60, &level), 0u);
    EXPECT_EQ(last_line(), "{C error: error reading from memory}");
    EXPECT_EQ(cdb_core_caller_fp(0x104, 0x50, 0x60, 0), 0u);
    EXPECT_EQ(last_line(), "{C error: error reading from software stack}");
    fake_unreadable.insert({space_p, 0x100});
    headless_clear();
    EXPECT_EQ(cdb_core_caller_sp(0x104, 0x60, 0), 0u);
    EXPECT_EQ(last_line(), "{C error: error reading from program memory}");
    // Outside every function: 0 without a message.
    headless_clear();
    EXPECT_EQ(cdb_core_caller_pc(0x300, 0x50, 0x60, &level), 0u);
    EXPECT_EQ(cdb_core_caller_sp(0x300, 0x60, 0), 0u);
    EXPECT_TRUE(headless_transcript().empty());
}

// Backtraces of small programs, main -> f -> g -> h, each step with
// another method.
TEST_F(CoreFramesTest, BacktraceOf709WalksToMain) {
    // f: prologue scan (marker, y0 pushed, r6 moved); g: software stack
    // (x0 pushed, a frame of 2); h: hardware stack.  main pops two words
    // at f's return address.  C data in l, its stack words read from y.
    program(709, {{.name = "main", .start = 0x100, .body = 0x100, .epilogue_end = 0x10e, .end = 0x110, .kind = 0,
                   .words = {0, 0, 0, 0, 0, 0x205600, 0x205600}},
                  {.name = "f", .start = 0x110, .body = 0x113, .epilogue_end = 0x11e, .end = 0x120, .kind = 40,
                   .words = {0x055E3C, 0x465E00, 0x205E00}},
                  {.name = "g", .start = 0x120, .body = 0x124, .epilogue_end = 0x12e, .end = 0x130, .kind = 3,
                   .words = {0x445E00, 0x3E0200, 0x22D000, 0x204E00}},
                  {.name = "h", .start = 0x130, .body = 0x130, .epilogue_end = 0x13e, .end = 0x140, .kind = 0,
                   .words = {}}},
            space_l);
    set_reg("r0", 0x50);
    set_reg("r6", 0x60);
    set_reg("sr", 0);
    hardware_stack({{0x127, 0}}, 1);
    fake_words[{space_y, 0x4f}] = 0x116; // g's return address
    fake_words[{space_y, 0x4e}] = 0x40;  // f's frame pointer
    fake_words[{space_y, 0x5a}] = 0x105; // f's return address
    at(0x132);
    cdb_build_backtrace();
    EXPECT_EQ(frames(), (std::vector<frame_values>{
                            {0x132, 0x50, 0x60}, {0x127, 0x50, 0x60}, {0x116, 0x40, 0x5d}, {0x105, 0, 0x58}}));
    ASSERT_NE(cdb_outermost_frame(), nullptr);
    EXPECT_STREQ(cdb_outermost_frame()->text, "#3  p:0x105 in main ()");
    const cdb_frame *g = cdb_innermost_frame()->outer;
    EXPECT_EQ(records(g->saved_regs), "x0 1:5d");
    EXPECT_EQ(records(g->outer->saved_regs), "y0 1:5c");
    EXPECT_EQ(reg("sp"), 1u);
}

TEST_F(CoreFramesTest, BacktraceOf710WalksToMain) {
    // h: hardware stack, caller's frame pointer at (fp-2); g: software
    // stack with a two-register push and a frame of 2; f: prologue scan.
    // main pops three words (of four) at f's return address.
    program(710, {{.name = "main", .start = 0x200, .body = 0x200, .epilogue_end = 0x20e, .end = 0x210, .kind = 0,
                   .words = {0, 0, 0, 0, 0, 0x15B5A000, 0x15B5A000, 0x15B5A000, 0x15B5A000}},
                  {.name = "f", .start = 0x210, .body = 0x213, .epilogue_end = 0x21e, .end = 0x220, .kind = 40,
                   .words = {0x0137A07C, 0x2817A000, 0x3297A000}},
                  {.name = "g", .start = 0x220, .body = 0x224, .epilogue_end = 0x22e, .end = 0x230, .kind = 7,
                   .words = {0x2817A000, 0x800036 | (2 << 7), 0x0AEA2000, 0x15B3A000}},
                  {.name = "h", .start = 0x230, .body = 0x230, .epilogue_end = 0x23e, .end = 0x240, .kind = 1,
                   .words = {}}});
    set_reg("r0", 0x80);
    set_reg("r6", 0x90);
    set_reg("sr", 0);
    hardware_stack({{0x227, 0}}, 1);
    fake_words[{space_y, 0x7e}] = 0x70;  // g's frame pointer
    fake_words[{space_y, 0x6f}] = 0x216; // g's return address
    fake_words[{space_y, 0x6e}] = 0x60;  // f's frame pointer
    fake_words[{space_y, 0x8a}] = 0x205; // f's return address
    at(0x232);
    cdb_build_backtrace();
    EXPECT_EQ(frames(), (std::vector<frame_values>{
                            {0x232, 0x80, 0x90}, {0x227, 0x70, 0x90}, {0x216, 0x60, 0x8d}, {0x205, 0, 0x87}}));
    ASSERT_NE(cdb_outermost_frame(), nullptr);
    EXPECT_STREQ(cdb_outermost_frame()->text, "#3  p:0x205 in main ()");
    EXPECT_EQ(records(cdb_innermost_frame()->outer->saved_regs), "d0.l 2:8d, d1.l 1:8d");
}

TEST_F(CoreFramesTest, BacktraceOf711WalksToMain) {
    // g: hardware stack, stopped on a pop inside a hardware loop; f: a
    // software-stack kind, which takes the prologue scan on this core;
    // main removes a frame of 2 at f's return address.
    program(711, {{.name = "main", .start = 0x300, .body = 0x300, .epilogue_end = 0x30e, .end = 0x310, .kind = 0,
                   .words = {0, 0, 0, 0, 0, 0x3FDC, 0xFFFE, 0x0000, 0x3611}},
                  {.name = "f", .start = 0x310, .body = 0x318, .epilogue_end = 0x31e, .end = 0x320, .kind = 3,
                   .words = {0x3B06, 0x3806, 0x01E6, 0x3FDC, 0x0003, 0x0000, 0x3611, 0}},
                  {.name = "g", .start = 0x320, .body = 0x320, .epilogue_end = 0x32e, .end = 0x330, .kind = 12,
                   .words = {0, 0, 0x3211}}});
    set_reg("r2", 0xa0);
    hardware_stack({{0x319, 0}, {0x1, 0x2}, {0x300, 0}}, 3);
    set_reg("sr", 0x8000);
    fake_words[{space_y, 0x9c}] = 0x305; // f's return address
    at(0x322);
    cdb_build_backtrace();
    EXPECT_EQ(frames(),
              (std::vector<frame_values>{{0x322, 0x9f, 0x9f}, {0x319, 0x9f, 0x9f}, {0x305, 0x97, 0x97}}));
    ASSERT_NE(cdb_outermost_frame(), nullptr);
    EXPECT_STREQ(cdb_outermost_frame()->text, "#2  p:0x305 in main ()");
    EXPECT_EQ(records(cdb_innermost_frame()->outer->saved_regs), "x0 1:9a");
    EXPECT_EQ(reg("sp"), 3u);
}

// Two calls on the hardware stack: the second step reads the level below
// the first one's, with the loop flag of the status its call saved.
TEST_F(CoreFramesTest, HardwareStackChain) {
    program(709, {{.name = "main", .start = 0x100, .body = 0x100, .epilogue_end = 0x10e, .end = 0x110, .kind = 0,
                   .words = {}},
                  {.name = "f", .start = 0x110, .body = 0x110, .epilogue_end = 0x11e, .end = 0x120, .kind = 0,
                   .words = {}},
                  {.name = "g", .start = 0x120, .body = 0x120, .epilogue_end = 0x12e, .end = 0x130, .kind = 0,
                   .words = {}}});
    set_reg("r0", 0x50);
    set_reg("r6", 0x60);
    set_reg("sr", 0);
    // main called f (level 1), f's loop (levels 2, 3), f called g (level
    // 4, saving f's status with the loop flag).
    hardware_stack({{0x105, 0}, {0x1, 0}, {0x111, 0}, {0x115, 0x8000}}, 4);
    at(0x122);
    cdb_build_backtrace();
    EXPECT_EQ(frames(),
              (std::vector<frame_values>{{0x122, 0x50, 0x60}, {0x115, 0x50, 0x60}, {0x105, 0x50, 0x60}}));
    EXPECT_EQ(reg("sp"), 4u);
}

} // namespace

namespace {

// A program's own rows replace the simulator's; an id without a row of
// its own takes the row of id 0, and without that it has no methods.
TEST(CoreFrameRows, InstalledRowsReplaceTheSimulators) {
    EXPECT_EQ(cdb_core_frames_of(709)->callers != nullptr, true);
    EXPECT_EQ(cdb_core_frames_of(716)->core_id, 0);
    const cdb_core_frame_row own[] = {{.core_id = 714, .push_rows = cdb_push_rows_711, .push_count = cdb_push_count_711,
                                       .second_push_row = false, .scan = nullptr, .callers = nullptr,
                                       .adjust = nullptr, .loop_flag = 0x8000}};
    cdb_core_frames_install(own, 1);
    EXPECT_EQ(cdb_core_frames_of(714), &own[0]);
    EXPECT_EQ(cdb_core_frames_of(709), nullptr);
    cdb_core_frames_install(nullptr, 0);
    EXPECT_EQ(cdb_core_frames_of(714)->push_rows, cdb_push_rows_24);
}

} // namespace
