// The COFF section loader against generated load files: what is written
// where, which files are refused, and that damaged files write nothing.
#include <gtest/gtest.h>

#include "commands/objfile/coff_reader.h"
#include "fake_target.h"
#include "fixture_gen.h"

namespace {

// Builds COFF files in memory, loads them into a fake machine and checks the words written, the pc
// and the errors recorded. Most tests fill in sections, wrap a single one with one_section and
// call load, which returns 1 for a loaded image and 0 for one that was refused or could not be
// written. The damage test edits the built bytes as well, so it calls the loader itself. The last
// test covers the helpers that swap and read words.
int load(fake_machine &m, fx::coff_file &c)
{
    mem_file f(c.build());
    return coff_load_image(f.f, &m.t);
}

// The entry goes into word 5 of the optional header, from which the loader takes the pc.
fx::coff_file one_section(fx::coff_section s, uint32_t entry = 0)
{
    fx::coff_file c;
    c.opt[5] = entry;
    c.sections.push_back(std::move(s));
    return c;
}

} // namespace

TEST(CoffLoad, ProgramSectionAndEntry)
{
    fx::coff_section s;
    s.address = 0x100;
    for (uint32_t i = 0; i < 16; i++)
        s.words.push_back(0xabc000 + i);
    auto c = one_section(s, 0x100);
    fake_machine m;
    ASSERT_EQ(load(m, c), 1);
    EXPECT_EQ(m.at(0, 0x100), 0xabc000u);
    EXPECT_EQ(m.at(0, 0x10f), 0xabc00fu);
    // The count shows that nothing was written outside the sixteen addresses.
    EXPECT_EQ(m.mem.size(), 16u);
    EXPECT_EQ(m.pc, 0x100u);
    EXPECT_TRUE(m.errors.empty());
}

TEST(CoffLoad, AcceptedMagics)
{
    struct {
        uint32_t magic;
        int loads;
    } cases[] = {{714, 1}, {712, 1}, {709, 0}, {716, 0}, {0, 0}};
    // The fake target's accepted list is left at its default here; the overlay test further down
    // replaces it.
    for (auto &k : cases) {
        fx::coff_section s;
        s.words = {1, 2};
        auto c = one_section(s);
        c.magic = k.magic;
        fake_machine m;
        EXPECT_EQ(load(m, c), k.loads) << k.magic;
        EXPECT_EQ(m.mem.size(), k.loads ? 2u : 0u) << k.magic;
        EXPECT_TRUE(m.errors.empty()) << k.magic;  // refused quietly
    }
}

TEST(CoffLoad, OnlyTxtAndDatSectionsLoad)
{
    fx::coff_file c;
    const char *names[] = {".text", ".data", ".txt", ".dat", ".bss", ".txt2"};
    uint32_t space = 0;
    for (const char *n : names) {
        fx::coff_section s;
        s.name = n;
        // The old count picks the space, while the address and word below use the new one. For
        // .txt the old count is 2, giving space 2, address 0x30 and word 3; for .dat it is 3,
        // giving space 0, address 0x40 and word 4. The word thus tells which section landed.
        s.space = space++ % 3;
        s.address = 0x10 * space;
        s.words = {space};
        c.sections.push_back(s);
    }
    fake_machine m;
    ASSERT_EQ(load(m, c), 1);
    // Names have to match in full: neither .text and .data nor .txt2 is loaded.
    ASSERT_EQ(m.mem.size(), 2u);
    EXPECT_EQ(m.at(2, 0x30), 3u);  // .txt
    EXPECT_EQ(m.at(0, 0x40), 4u);  // .dat
}

TEST(CoffLoad, SectionShapes)
{
    // Size 0 and block repeat 0 write nothing; l of size 5 writes two
    // addresses; a block in l repeats its first pair.
    fx::coff_file c;
    fx::coff_section empty;
    empty.address = 0x200;
    c.sections.push_back(empty);
    fx::coff_section block0;
    // Flag 0x400 marks a block section, whose words are a value to be written repeat times and not
    // a run of data.
    block0.flags = 0x400;
    block0.words = {7};
    block0.address = 0x300;
    c.sections.push_back(block0);
    fx::coff_section l5;
    l5.name = ".dat";
    l5.space = 3;
    // In space 3 the words go in pairs, the first read back by at and the second by at2. Five
    // words fill addresses 0 and 1, and the unpaired 0x31 is not written.
    l5.words = {0x11, 0x12, 0x21, 0x22, 0x31};
    c.sections.push_back(l5);
    fx::coff_section lblock;
    lblock.name = ".dat";
    lblock.space = 3;
    lblock.flags = 0x400;
    lblock.repeat = 3;
    lblock.address = 0x40;
    lblock.words = {0xa, 0xb};
    c.sections.push_back(lblock);
    fake_machine m;
    ASSERT_EQ(load(m, c), 1);
    // Two addresses come from the five-word section and three from the block at 0x40 to 0x42.
    EXPECT_EQ(m.mem.size(), 5u);
    EXPECT_EQ(m.at(3, 0), 0x11u);
    EXPECT_EQ(m.at2(3, 0), 0x12u);
    EXPECT_EQ(m.at(3, 1), 0x21u);
    EXPECT_EQ(m.at2(3, 1), 0x22u);
    for (uint32_t a = 0x40; a < 0x43; a++) {
        EXPECT_EQ(m.at(3, a), 0xau);
        EXPECT_EQ(m.at2(3, a), 0xbu);
    }
}

TEST(CoffLoad, OverlayE1GoesToE0UnlessPacked)
{
    struct {
        uint32_t flags;
        uint32_t core;
        uint32_t lands;
        // With core id 714, flag 0x800 moves the data from space 30 to 29. Adding 0x4000 keeps it
        // in 30 and sends it through the packed write. Flag 0x40 alone changes nothing, and
        // neither does 0x800 when the core id is 712.
        size_t packed;
    } cases[] = {
        {0x800, 714, 29, 0},
        {0x800 | 0x4000, 714, 30, 1},
        {0x40, 714, 30, 0},
        {0x800, 712, 30, 0},  // only for the dogwood core id
    };
    for (auto &k : cases) {
        fx::coff_section s;
        s.name = ".dat";
        s.space = 30;
        s.flags = k.flags;
        s.address = 0x1000;
        s.words = {0x55};
        auto c = one_section(s);
        // The file's magic is the same in each case, so the differences come from the section
        // flags and the target's core id.
        c.magic = 712;
        fake_machine m;
        m.enable_packed();
        m.t.core_id = k.core;
        // The target keeps only a pointer to this array, so the array has to live until the load
        // is done.
        uint32_t more[] = {712, 714, 0};
        m.t.more_magics = more;
        ASSERT_EQ(load(m, c), 1);
        EXPECT_EQ(m.at(k.lands, 0x1000), 0x55u) << k.flags;
        EXPECT_EQ(m.packed_writes.size(), k.packed) << k.flags;
    }
}

TEST(CoffLoad, EntryWithoutSectionsAndPcRegister)
{
    fx::coff_file c;
    // The file has no sections, yet the entry is still applied.
    c.opt[5] = 0x100;
    {
        fake_machine m;
        ASSERT_EQ(load(m, c), 1);
        EXPECT_EQ(m.pc, 0x100u);
    }
    {
        fake_machine m;  // a device without a pc keeps its pc alone
        m.has_pc = false;
        ASSERT_EQ(load(m, c), 1);
        // 0xdead is what the fake's pc holds before a load, so finding it here means that the pc
        // was not written.
        EXPECT_EQ(m.pc, 0xdeadu);
    }
    {
        fake_machine m;
        m.pc_fails = true;
        EXPECT_EQ(load(m, c), 0);
        ASSERT_EQ(m.errors.size(), 1u);
        EXPECT_EQ(m.errors[0], "Error writing pc");
    }
}

TEST(CoffLoad, FailedWriteFailsTheLoad)
{
    fx::coff_section s;
    // Four words from 0xfffe run to 0x10001, past the limit of 0xffff set below, so the write
    // fails partway through the range.
    s.address = 0xfffe;
    s.words = {1, 2, 3, 4};
    auto c = one_section(s);
    fake_machine m;
    m.limit = 0xffff;
    EXPECT_EQ(load(m, c), 0);
    ASSERT_EQ(m.errors.size(), 1u);
    EXPECT_EQ(m.errors[0], "Error writing memory");
}

// Damaged files: refused before a single word is written.
TEST(CoffLoad, DamagedFilesWriteNothing)
{
    // Each case starts from a new copy of this two-section file, so damage does not carry over
    // from one case to the next.
    auto good = [] {
        fx::coff_file c;
        fx::coff_section a;
        a.words = {1, 2, 3};
        c.sections.push_back(a);
        fx::coff_section b;
        b.name = ".dat";
        b.address = 0x20;
        b.words = {4, 5};
        c.sections.push_back(b);
        return c;
    };
    // Damage is done at one of two stages: apply changes the description before the file is built,
    // and edit changes the finished bytes. A null pointer skips that stage.
    struct damage {
        const char *what;
        void (*apply)(fx::coff_file &);
        void (*edit)(fx::bytes &);
    } cases[] = {
        {"optional header size 56", [](fx::coff_file &c) { c.opt_size = 56; }, nullptr},
        {"optional header size 64", [](fx::coff_file &c) { c.opt_size = 64; }, nullptr},
        {"section count past the file",
         [](fx::coff_file &c) { c.nsections_override = 0x7fffffff; }, nullptr},
        {"raw data past the end of the file",
         [](fx::coff_file &c) { c.sections[1].raw_override = 0x7ffffff0; }, nullptr},
        {"size larger than the file",
         [](fx::coff_file &c) { c.sections[1].size_override = 0x40000000; }, nullptr},
        {"size wraps 32 bits", [](fx::coff_file &c) { c.sections[1].size_override = 0xffffffff; },
         nullptr},
        {"block section without its value",
         [](fx::coff_file &c) {
             // A block section needs its value in the file even though the repeat count is
             // separate; with size 0 there is nothing to repeat.
             c.sections[1].flags = 0x400;
             c.sections[1].repeat = 10;
             c.sections[1].words.clear();
             c.sections[1].size_override = 0;
         },
         nullptr},
        {"l block section with one word",
         [](fx::coff_file &c) {
             // In space 3 a block's value is a pair, so a single word is only half of it.
             c.sections[1].flags = 0x400;
             c.sections[1].space = 3;
             c.sections[1].repeat = 2;
             c.sections[1].words = {9};
         },
         nullptr},
        {"truncated in the section table", nullptr, [](fx::bytes &b) { b.resize(28 + 60 + 60); }},
        {"truncated in the raw data", nullptr, [](fx::bytes &b) { b.resize(b.size() > 2 ? b.size() - 2 : 0); }},
        {"truncated header", nullptr, [](fx::bytes &b) { b.resize(20); }},
        {"empty file", nullptr, [](fx::bytes &b) { b.clear(); }},
    };
    for (auto &d : cases) {
        auto c = good();
        if (d.apply)
            d.apply(c);
        fx::bytes b = c.build();
        if (d.edit)
            d.edit(b);
        fake_machine m;
        mem_file f(b);
        EXPECT_EQ(coff_load_image(f.f, &m.t), 0) << d.what;
        // Where the damage is confined to the second section, the first one is still good. Empty
        // memory therefore shows that the whole file is checked before the first write.
        EXPECT_TRUE(m.mem.empty()) << d.what;
        EXPECT_EQ(m.pc, 0xdeadu) << d.what;
    }
}

TEST(CoffLoad, SectionWithoutRawDataWritesNothing)
{
    fx::coff_section s;
    s.words = {1, 2, 3};
    // The section states a size but has no data in the file. That counts as a successful load with
    // nothing to write, not as damage.
    s.no_raw = true;
    auto c = one_section(s);
    fake_machine m;
    EXPECT_EQ(load(m, c), 1);
    EXPECT_TRUE(m.mem.empty());
}

TEST(CoffLoad, OtherByteOrderIsNotCoffOfThisFamily)
{
    fx::coff_section s;
    s.words = {1};
    auto c = one_section(s);
    // A file in the other byte order is turned away like one with an unknown magic: the result is
    // 0 and no error is recorded.
    c.little_endian = true;
    fake_machine m;
    EXPECT_EQ(load(m, c), 0);
    EXPECT_TRUE(m.mem.empty());
    EXPECT_TRUE(m.errors.empty());
}

TEST(CoffLoad, SectionsInAnyOrderAndSizes)
{
    // More sections than the largest one; the working buffer only grows.
    fx::coff_file c;
    for (uint32_t i = 0; i < 20; i++) {
        fx::coff_section s;
        s.address = 0x1000 * i;
        // The sizes go up and down, 1, 8, 2, 9, 3 and so on up to 13, so small sections follow
        // large ones and stale words left in the buffer would show.
        for (uint32_t k = 0; k < (i * 7) % 13 + 1; k++)
            s.words.push_back(i << 8 | k);
        c.sections.push_back(s);
    }
    fake_machine m;
    ASSERT_EQ(load(m, c), 1);
    for (uint32_t i = 0; i < 20; i++)
        for (uint32_t k = 0; k < (i * 7) % 13 + 1; k++)
            EXPECT_EQ(m.at(0, 0x1000 * i + k), i << 8 | k);
}

TEST(CoffRecords, SwapAndReadWords)
{
    uint8_t b[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Ten bytes hold two whole words, and only these are reversed.
    coff_swap_words(b, 10);  // the trailing two bytes stay
    const uint8_t want[10] = {4, 3, 2, 1, 8, 7, 6, 5, 9, 10};
    EXPECT_EQ(memcmp(b, want, 10), 0);

    // The bytes are big-endian: 0x02ca is 2 * 256 + 202 = 714. The ninth byte lies beyond the two
    // words asked for and does not affect the count.
    mem_file f(fx::bytes{0, 0, 2, 0xca, 0, 0, 0, 1, 0xff});
    uint32_t w[2] = {};
    EXPECT_EQ(coff_read_words(w, 4, 2, f.f), 2u);
    EXPECT_EQ(w[0], 714u);
    EXPECT_EQ(w[1], 1u);
}
