// The static half of a profile from a load file and its source: the
// counters of text, data and bss sections against hand-counted values,
// section groups and symbol ranges, labels linked to instructions, the
// static loop nesting, the source-file rules, and damaged files.
#include <gtest/gtest.h>

#include "core/core_support_stats.h"
#include "prof_load_fixture.h"
#include "profiler/prof_coff.h"

namespace {

class ProfileSetup : public ::testing::Test {
  protected:
    prof_test_device t;
    void SetUp() override { t.make(0, "dogwood", 1); }
    void TearDown() override
    {
        t.drop();
        prof_refresh_enabled();
    }
    bool printed(const std::string &line) const
    {
        const auto &s = headless_transcript();
        return std::find(s.begin(), s.end(), line) != s.end();
    }
    const prof_sym *symbol(const char *name, int32_t kind) const
    {
        prof_sym key{};
        key.name = name;
        key.kind = kind;
        return static_cast<const prof_sym *>(prof_tree_find(t.data()->symbols, &key, find_exact));
    }
    const prof_loc *loc(int32_t cls, uint32_t a) const
    {
        prof_loc key{.space_class = cls, .address = a};
        return static_cast<const prof_loc *>(prof_tree_find(t.data()->locations, &key, find_exact));
    }
};

// Two do-loops ending at one address, a dc line inside the text, a
// nesting limit in a comment, and a label in column 1.
const std::vector<std::string> nested_lines = {
    "start:",
    "move #1,x0",
    "do #3,@both_end",
    "do #2,@both_end",
    "nop",
    "both_end:",
    "nop",
    "dc $000000",
    "jmp @start",
};

// The program plus: a text section without line records (3 words), two
// adjacent ".dat" sections in X with a label in each, and a ".bss" in Y.
prof_load_file static_fixture(prof_test_device &t, const std::string &header = ";## nested 2")
{
    prof_load_file f = prof_program_file(t, 0x40, nested_lines, header);
    fx::coff_section bare;
    bare.address = 0x80;
    bare.words = {0, 0, 0};
    fx::coff_section dat1, dat2, bss;
    dat1.name = dat2.name = ".dat";
    dat1.space = dat2.space = 1;
    dat1.flags = dat2.flags = 0x40;
    dat1.address = 0x100;
    dat1.words = {1, 2, 3, 4};
    dat2.address = 0x104;
    dat2.words = {5, 6};
    bss.name = ".bss";
    bss.space = 2;
    bss.flags = 0x80;
    bss.address = 0x200;
    bss.size_override = 5;
    f.coff.sections.push_back(bare); // 3
    f.coff.sections.push_back(dat1); // 4
    f.coff.sections.push_back(dat2); // 5
    f.coff.sections.push_back(bss);  // 6
    f.coff.symbols.push_back(fx::coff_sym("tab1", 0x102, 1, 4, 4, 2, 0));
    f.coff.symbols.push_back(fx::coff_sym("tab2", 0x105, 1, 5, 4, 2, 0));
    f.coff.symbols.push_back(fx::coff_sym("count", 7, 0, -1, 4, 2, 0));
    return f;
}

TEST_F(ProfileSetup, CountersOfTextDataAndBssSectionsEqualHandCountedValues)
{
    prof_load_file f = static_fixture(t);
    prof_write_program(t, f);
    t.profile_on();
    prof_data *d = t.data();
    ASSERT_NE(d, nullptr);
    const auto &L = f.labels;

    // Instruction records: one per line record except the dc line.
    std::vector<uint32_t> at;
    for (const prof_insn_rec *r : prof_records(d)) {
        at.push_back(r->insn.address);
        EXPECT_EQ(r->section, 2);
        EXPECT_EQ(r->line, f.line_of.at(r->insn.address));
        EXPECT_STREQ(r->file, f.source_path.c_str());
        EXPECT_FALSE(r->insn.flags & pi_created_in_run);
    }
    uint32_t dc = L.at("both_end") + 1;
    std::vector<uint32_t> want = {0x40, 0x41, 0x43, 0x45, L.at("both_end"), dc + 1};
    EXPECT_EQ(at, want);
    EXPECT_EQ(prof_counter(d, pc_static_insns), 6u);
    EXPECT_EQ(prof_counter(d, pc_static_words), uint64_t(f.end - 0x40 - 1));

    // P data: the dc word and the three words of the bare text section.
    EXPECT_EQ(prof_counter(d, pc_init_data + 3), 4u);
    for (uint32_t a : {dc, 0x80u, 0x81u, 0x82u}) {
        ASSERT_NE(loc(3, a), nullptr) << a;
        EXPECT_EQ(loc(3, a)->flags, pl_defined);
    }
    // X: the two ".dat" sections; Y: the ".bss", not defined.
    EXPECT_EQ(prof_counter(d, pc_init_data + 1), 6u);
    EXPECT_EQ(prof_counter(d, pc_uninit_data + 2), 5u);
    EXPECT_EQ(prof_counter(d, pc_init_data + 2), 0u);
    ASSERT_NE(loc(1, 0x105), nullptr);
    EXPECT_EQ(loc(1, 0x105)->flags, pl_defined);
    ASSERT_NE(loc(2, 0x204), nullptr);
    EXPECT_EQ(loc(2, 0x204)->flags, 0u);
    EXPECT_EQ(loc(2, 0x205), nullptr);
    EXPECT_EQ(prof_locations(d).size(), 4u + 6u + 5u);

    // The two ".dat" sections are one group: tab1 runs up to tab2 across
    // the boundary, tab2 to the group's end.
    const prof_sym *tab1 = symbol("tab1", psk_label), *tab2 = symbol("tab2", psk_label);
    ASSERT_TRUE(tab1 && tab2);
    EXPECT_EQ(tab1->class_or_value, 1);
    EXPECT_EQ(tab1->address_or_space, 0x102u);
    EXPECT_EQ(tab1->range_end, 0x105u);
    EXPECT_EQ(tab2->range_end, 0x106u);
    const prof_sym *count = symbol("count", psk_label);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->section, -1);
    EXPECT_EQ(count->address_or_space, 7u);
    EXPECT_EQ(count->range_end, 0u);

    // The code label is linked to its instruction both ways.
    const prof_sym *start = symbol("start", psk_label);
    ASSERT_NE(start, nullptr);
    auto *rec = static_cast<const prof_insn_rec *>(start->target);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->insn.address, 0x40u);
    EXPECT_EQ(rec->symbol, start);
    EXPECT_EQ(start->range_end, L.at("both_end"));

    // Static nesting: the two loops end together and lower it once.
    EXPECT_EQ(d->nested, 2);
    EXPECT_EQ(prof_counter(d, pc_static_nesting), 2u);
    EXPECT_STREQ(d->main_source, "");
    EXPECT_STREQ(d->section_files[2], f.source_path.c_str());
    const insn_stats_ops &ops = core_insn_stats_ops;
    const prof_insn_rec *move = prof_records(d)[0], *do2 = prof_records(d)[2],
                        *inner = prof_records(d)[3], *after = prof_records(d)[4],
                        *jmp = prof_records(d)[5];
    int32_t k_nop = ops.stats_kind(&inner->insn), k_do = ops.stats_kind(&do2->insn);
    int32_t k_jmp = ops.stats_kind(&jmp->insn), k_move = ops.stats_kind(&move->insn);
    EXPECT_EQ(prof_counter(d, pc_static_deepest + k_nop), 2u);
    EXPECT_EQ(prof_counter(d, pc_static_deepest_count + k_nop), 1u);
    EXPECT_EQ(prof_counter(d, pc_static_deepest + k_do), 1u);
    EXPECT_EQ(prof_counter(d, pc_static_outside + k_do), 1u);
    EXPECT_EQ(prof_counter(d, pc_static_deepest + k_jmp), 1u);
    EXPECT_EQ(prof_counter(d, pc_static_outside + k_move), 1u);
    EXPECT_EQ(ops.stats_kind(&after->insn), k_nop);
}

TEST_F(ProfileSetup, ANewerSourceFileIsNotUsed)
{
    prof_load_file f = static_fixture(t);
    prof_write_program(t, f, prof_fixture_object_time + 60);
    t.profile_on();
    prof_data *d = t.data();
    EXPECT_TRUE(printed("Warning: Source file " + f.source_path + " more recent than executable"));
    EXPECT_EQ(d->nested, -1);
    // Without the source the dc word (a nop) is taken for an instruction.
    EXPECT_EQ(prof_records(d).size(), 7u);
}

// The nesting limit of a source comment; a line longer than the reader's
// piece is read whole and the lines after it keep their numbers (the dc
// line is still found).
TEST_F(ProfileSetup, NestingLimitsOfSourceComments)
{
    struct header_case {
        std::string header;
        int32_t nested;
    };
    const header_case cases[] = {
        {";## nested 2", 2},
        {";##NESTED 5", 5},
        {"; ## nested 2", -1},
        {";" + std::string(1000, 'x') + " ;## nested 4", 4},
    };
    for (const header_case &c : cases) {
        SCOPED_TRACE(c.header.substr(0, 20));
        prof_load_file f = static_fixture(t, c.header);
        prof_write_program(t, f);
        t.profile_on();
        EXPECT_EQ(t.data()->nested, c.nested);
        EXPECT_EQ(prof_records(t.data()).size(), 6u);
        t.profile_off();
    }
}

// Labels of a section marked between ".bm" and ".em" are the first
// non-label tokens of its lines.
TEST_F(ProfileSetup, MarkedSectionsKeepTheirLineLabels)
{
    prof_load_file f = prof_program_file(t, 0x40, {"nop", "jmp @end", "end:", "nop"});
    f.coff.symbols.push_back(fx::coff_sym(".bm", 0, 0, 2, 0, 0, 0));
    f.coff.symbols.push_back(fx::coff_sym(".tx", 0, 0, 2, 0, 0, 0));
    f.coff.symbols.push_back(fx::coff_sym(".em", 0, 0, 2, 0, 0, 0));
    prof_write_program(t, f);
    t.profile_on();
    std::vector<std::string> labels;
    for (const prof_insn_rec *r : prof_records(t.data()))
        labels.push_back(r->label ? r->label : "-");
    EXPECT_EQ(labels, (std::vector<std::string>{"nop", "jmp", "nop"}));
}

// An overlay section: its words are loaded from X at the section address
// and run at the addresses of its line records.  X of this type holds
// 16-bit words and P 24-bit ones: each instruction word takes two load
// steps.
TEST_F(ProfileSetup, OverlaySectionsRunWhereTheirLineRecordsSay)
{
    prof_load_file f = prof_program_file(t, 0x40, {"nop"});
    fx::coff_section ov;
    ov.name = ".ovl";
    ov.space = 1;
    ov.flags = 0x800;
    ov.address = 0x300;
    ov.words = {0, 0, 0, 0}; // two nops
    ov.lines = {{0x600, 0, 1}, {0x601, 0, 1}};
    f.coff.sections.push_back(ov);
    prof_write_program(t, f);
    t.profile_on();
    std::vector<const prof_insn_rec *> recs = prof_records(t.data());
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[1]->insn.address, 0x600u);
    EXPECT_EQ(recs[1]->load_class, 1);
    EXPECT_EQ(recs[1]->load_address, 0x300u);
    EXPECT_EQ(recs[2]->insn.address, 0x601u);
    EXPECT_EQ(recs[2]->load_address, 0x302u);
    EXPECT_EQ(recs[2]->section, 3);
}

// Module scopes and the chain of file symbols: each section's module and
// source file.
TEST_F(ProfileSetup, SectionsTakeTheirModuleAndFile)
{
    prof_load_file f = prof_program_file(t, 0x40, {"nop"});
    fx::coff_section more;
    more.address = 0x60;
    more.words = {0};
    f.coff.sections.push_back(more); // 3
    auto &s = f.coff.symbols;
    s.clear();
    f.coff.strings = std::string("modA\0", 5);
    // 0 file a.asm -> next 4; 2 .bs (module at string 4); 3 section 2 mark
    // 4 file b.asm; 6 symbol of section 3; 7 .eb
    s.push_back(fx::coff_sym(".file", 4, 0, -2, 0, 200, 1));
    s.push_back(fx::coff_aux({0x612e6173, 0x6d000000, 0, 0, 0, 0, 0, 0}));
    s.push_back(fx::coff_sym(".bs", 4, 0, 2, 0, 201, 0));
    s.push_back(fx::coff_sym(".text", 0x40, 0, 2, 0, 202, 0));
    s.push_back(fx::coff_sym(".file", 0, 0, -2, 0, 200, 1));
    s.push_back(fx::coff_aux({0x622e6173, 0x6d000000, 0, 0, 0, 0, 0, 0}));
    s.push_back(fx::coff_sym("here", 0x60, 0, 3, 0x20, 213, 0));
    s.push_back(fx::coff_sym(".eb", 0, 0, 2, 0, 201, 0));
    prof_write_program(t, f);
    t.profile_on();
    prof_data *d = t.data();
    ASSERT_EQ(d->section_count, 3);
    EXPECT_STREQ(d->section_modules[2], "modA");
    EXPECT_STREQ(d->section_modules[3], "");
    EXPECT_STREQ(d->section_files[2], "a.asm");
    EXPECT_STREQ(d->section_files[3], "b.asm");
    EXPECT_TRUE(printed("Warning: Failed to open file a.asm"));
}

// Damaged files: each abandons the reading with the warning; the profile
// still counts what runs.
TEST_F(ProfileSetup, DamagedFilesAreRefusedAndTheProfileStillCounts)
{
    struct damage {
        const char *what;
        void (*apply)(fx::coff_file &c); // null: the line records lie past the end
    };
    const damage cases[] = {
        {"magic", [](fx::coff_file &c) { c.magic = 700; }},
        {"flags", [](fx::coff_file &c) { c.flags = 14; }},
        {"section count", [](fx::coff_file &c) { c.nsections_override = 9999; }},
        {"string offset", [](fx::coff_file &c) { c.symbols[0] = fx::coff_sym("", 0, 0, 2, 0x20, 2, 0, 9999); }},
        {"symbol section", [](fx::coff_file &c) { c.symbols.push_back(fx::coff_sym("x", 0, 0, 77, 4, 2, 0)); }},
        {"aux count", [](fx::coff_file &c) { c.symbols.push_back(fx::coff_sym("x", 0, 0, 2, 4, 2, 5)); }},
        {"file chain", [](fx::coff_file &c) {
             // The second file symbol links back.
             c.symbols = {fx::coff_sym(".file", 2, 0, -2, 0, 200, 1),
                          fx::coff_aux({0, 0, 0, 0, 4, 0, 0, 0}),
                          fx::coff_sym(".file", 1, 0, -2, 0, 200, 1),
                          fx::coff_aux({0, 0, 0, 0, 4, 0, 0, 0}),
                          fx::coff_sym("late", 0x41, 0, 2, 0x20, 2, 0)};
         }},
        {"line records", nullptr},
    };
    for (const damage &dm : cases) {
        SCOPED_TRACE(dm.what);
        prof_load_file f = prof_program_file(t, 0x40, {"main:", "nop", "nop", "end:", "jmp @end"});
        if (dm.apply)
            dm.apply(f.coff);
        prof_write_program(t, f);
        fx::bytes b = f.coff.build();
        if (!dm.apply)
            fx::set32(b, 28 + 60 + 52 + 36, uint32_t(b.size()));
        prof_write_bytes(f.coff_path, b);
        t.start(0x40);
        headless_clear();
        t.profile_on();
        EXPECT_TRUE(printed("Warning: Failed to handle COFF file"));
        prof_data *d = t.data();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(prof_records(d).size(), 0u);
        t.run_continuous(4);
        EXPECT_EQ(prof_counter(d, pc_dynamic_insns), 4u);
        t.profile_off();
    }
}

TEST_F(ProfileSetup, AMissingLoadFileIsReported)
{
    snprintf(t.dbg()->load_path, sizeof t.dbg()->load_path, "%s", (t.dir / "none.cld").c_str());
    t.profile_on();
    EXPECT_TRUE(printed("Warning: Failed to open file " + (t.dir / "none.cld").string()));
    ASSERT_NE(t.data(), nullptr);
    EXPECT_NE(t.data()->insns, nullptr);
}

} // namespace
