// The OMF text reader.
#include <gtest/gtest.h>

#include "commands/objfile/omf_reader.h"
#include "fake_target.h"

namespace {

int load(fake_machine &m, const std::string &text)
{
    mem_file f(text);
    return omf_load_image(f.f, &m.t);
}

} // namespace

TEST(OmfLoad, LowerCaseRecordsOnOneLine)
{
    fake_machine m;
    ASSERT_EQ(load(m, "_data P 100 1 2 3 _end 100"), 1);
    EXPECT_EQ(m.at(0, 0x100), 1u);
    EXPECT_EQ(m.at(0, 0x101), 2u);
    EXPECT_EQ(m.at(0, 0x102), 3u);
    EXPECT_EQ(m.pc, 0x100u);
}

TEST(OmfLoad, Records)
{
    {
        fake_machine m;  // two-word space: first token is the second word
        ASSERT_EQ(load(m, "_DATA L 0 123 456\n_END\n"), 1);
        EXPECT_EQ(m.at(3, 0), 0x456u);
        EXPECT_EQ(m.at2(3, 0), 0x123u);
        EXPECT_EQ(m.pc, 0xdeadu);
    }
    {
        fake_machine m;
        ASSERT_EQ(load(m, "_START prog 0 0 0 DSPdogwood x\n_BLOCKDATA x 10 4 abc\n"
                          "_COMMENT any text _SYMBOL P\nmain I 100\n_END 2 zz 3\n"),
                  1);
        for (uint32_t a = 0x10; a < 0x14; a++)
            EXPECT_EQ(m.at(1, a), 0xabcu);
        EXPECT_EQ(m.mem.size(), 4u);
        EXPECT_EQ(m.pc, 3u);  // every number after _END sets the pc again
    }
    {
        fake_machine m;  // _BLOCKDATA in l: second word first
        ASSERT_EQ(load(m, "_BLOCKDATA l 5 2 1 2 _END"), 1);
        EXPECT_EQ(m.at(3, 5), 2u);
        EXPECT_EQ(m.at2(3, 6), 1u);
    }
}

TEST(OmfLoad, RefusedFiles)
{
    struct {
        const char *text;
    } cases[] = {
        {"DATA P 0 1"},
        {""},
        {"   \n"},
        {"_DATA P 0 1 2 _FOO 3"},
        {"_DATA Q 0 1"},
        {"_DATA P"},
        {"_DATA P zz 1"},
        {"_DATA P 0 1 g2"},
        {"_DATA P 0 100000000"},  // more than 32 bits
        {"_DATA L 0 1 2 3"},      // second word missing
        {"_BLOCKDATA x 10 4"},
        {"_BLOCKDATA x 10 4 _END"},
        {"_BLOCKDATA l 10 4 1"},
        {"_DATA P 0 1 2 _END 10 _DATA X 0 7 _BLOCKDATA Y 0 4"},  // damaged at the end
    };
    // The whole file is read before anything is written: a refused file
    // writes nothing, however far into it the fault lies.
    for (auto &k : cases) {
        fake_machine m;
        EXPECT_EQ(load(m, k.text), 0) << k.text;
        EXPECT_EQ(m.mem.size(), 0u) << k.text;
        EXPECT_EQ(m.pc, 0xdeadu) << k.text;
    }
}

TEST(OmfLoad, PcAndWriteFailures)
{
    {
        fake_machine m;
        m.pc_fails = true;
        EXPECT_EQ(load(m, "_DATA p 0 1 _END 10"), 0);
        ASSERT_EQ(m.errors.size(), 1u);
        EXPECT_EQ(m.errors[0], "Error writing register");
    }
    {
        fake_machine m;
        m.has_pc = false;
        EXPECT_EQ(load(m, "_END 10"), 1);
        EXPECT_EQ(m.pc, 0xdeadu);
    }
    {
        fake_machine m;
        m.limit = 0xff;
        EXPECT_EQ(load(m, "_DATA p fe 1 2 3"), 0);
        ASSERT_EQ(m.errors.size(), 1u);
        EXPECT_EQ(m.errors[0], "Error writing memory");
    }
}

TEST(OmfLoad, LongTokensAreSplit)
{
    // 91 characters: a 90-character keyword (unknown) then "a".
    fake_machine m;
    EXPECT_EQ(load(m, "_" + std::string(90, 'd')), 0);
    // A run of 95 hexadecimal digits reads as two values, the first of
    // which is too wide.
    fake_machine m2;
    EXPECT_EQ(load(m2, "_DATA p 0 " + std::string(95, '0')), 1);
    EXPECT_EQ(m2.mem.size(), 2u);
}

TEST(OmfKeywords, Lookup)
{
    EXPECT_EQ(lod_lookup_keyword("BLOCKDATA", omf_keywords, 6), 0);
    EXPECT_EQ(lod_lookup_keyword("Comment", omf_keywords, 6), 1);
    EXPECT_EQ(lod_lookup_keyword("data", omf_keywords, 6), 2);
    EXPECT_EQ(lod_lookup_keyword("end", omf_keywords, 6), 3);
    EXPECT_EQ(lod_lookup_keyword("start", omf_keywords, 6), 4);
    EXPECT_EQ(lod_lookup_keyword("SYMBOL", omf_keywords, 6), 5);
    EXPECT_EQ(lod_lookup_keyword("dat", omf_keywords, 6), -1);
    EXPECT_EQ(lod_lookup_keyword("zzz", omf_keywords, 6), -1);
    EXPECT_EQ(lod_lookup_keyword("", omf_keywords, 6), -1);
}
