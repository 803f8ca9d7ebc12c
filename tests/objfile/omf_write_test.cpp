// The OMF text writer: layout of the records, the start address, appends
// that replace the old end record, and round trips through the reader.
#include <gtest/gtest.h>

#include <fstream>

#include "commands/objfile/omf_reader.h"
#include "commands/objfile/omf_writer.h"
#include "fake_target.h"

namespace {

std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Describes one range to save. The end address is inclusive, so equal start and end save one
// value, and wpv is 2 for the l space, whose values are word pairs.
obj_save_block block(const char *region, uint32_t space, bool program, uint32_t start,
                     uint32_t end, int wpv = 1)
{
    return {.region = region,
            .space = space,
            .region_flags = program ? obj_region_program : 0u,
            .mask = 0xffff,
            .words_per_value = wpv,
            .start = start,
            .end = end};
}

std::string temp_path(const char *name)
{
    return testing::TempDir() + name;
}

} // namespace

// Rows break where the address is a multiple of eight, not after eight values. Starting at 106,
// the first row holds just 106 and 107, and 108 opens the next.
TEST(OmfWrite, ValuesEightToALine)
{
    fake_machine m;
    for (uint32_t a = 0x106; a <= 0x10a; a++)
        m.mem[{0, a}] = {a - 0x100, 0};
    auto b = block("p", 0, true, 0x106, 0x10a);
    std::string path = temp_path("eight.lod");
    ASSERT_EQ(omf_write_file(path.c_str(), 0, &m.t, &b, 1, 0xffffffff, 0xffff), 0);
    EXPECT_EQ(read_text(path), "\n_DATA p 106\n 6 7\n 8 9 a\n_END 106 \n");
}

TEST(OmfWrite, DataOnlyAndPairs)
{
    fake_machine m;
    // The first word is 0x12 and the second 0x34. The file holds the second word first, so the
    // record reads "34 12" and the reader has to swap them back.
    m.mem[{3, 7}] = {0x12, 0x34};
    obj_save_block b[] = {block("x", 1, false, 0, 1), block("l", 3, false, 7, 7, 2)};
    std::string path = temp_path("pairs.lod");
    ASSERT_EQ(omf_write_file(path.c_str(), 0, &m.t, b, 2, 0xffffffff, 0xffff), 0);
    // With no program block there is no start address, so _END stands alone. Address 7 ends a row
    // of eight, and that newline plus the one before _END leaves the blank line.
    EXPECT_EQ(read_text(path), "\n_DATA x 0\n 0 0\n_DATA l 7\n 34 12\n\n_END \n");
    fake_machine back;
    FILE *f = fopen(path.c_str(), "r");
    ASSERT_EQ(omf_load_image(f, &back.t), 1);
    fclose(f);
    EXPECT_EQ(back.at(3, 7), 0x12u);
    EXPECT_EQ(back.at2(3, 7), 0x34u);
}

TEST(OmfWrite, AppendReplacesTheEndRecord)
{
    fake_machine m;
    m.mem[{0, 0x200}] = {0x11, 0};
    m.mem[{0, 0x80}] = {0x22, 0};
    std::string path = temp_path("append.lod");
    auto first = block("p", 0, true, 0x200, 0x200);
    ASSERT_EQ(omf_write_file(path.c_str(), 0, &m.t, &first, 1, 0xffffffff, 0xffff), 0);
    // Text after the old end record is not kept.
    {
        // The inner scope closes the stream, so this text is on disk before the writer opens the
        // file.
        std::ofstream out(path, std::ios::app);
        out << "trailing words that would otherwise survive\n";
    }
    auto second = block("p", 0, true, 0x80, 0x80);
    ASSERT_EQ(omf_write_file(path.c_str(), 1, &m.t, &second, 1, 0xffffffff, 0xffff), 0);
    // The new records start where the old _END stood. The lower of the two start addresses, 80
    // against 200, goes into the new end record.
    EXPECT_EQ(read_text(path), "\n_DATA p 200\n 11\n\n_DATA p 80\n 22\n_END 80 \n");
    fake_machine back;
    FILE *f = fopen(path.c_str(), "r");
    ASSERT_EQ(omf_load_image(f, &back.t), 1);
    fclose(f);
    EXPECT_EQ(back.at(0, 0x200), 0x11u);
    EXPECT_EQ(back.at(0, 0x80), 0x22u);
    EXPECT_EQ(back.pc, 0x80u);
    // The old start address counts: a later, higher block keeps it.
    auto third = block("p", 0, true, 0x400, 0x400);
    ASSERT_EQ(omf_write_file(path.c_str(), 1, &m.t, &third, 1, 0xffffffff, 0xffff), 0);
    EXPECT_NE(read_text(path).find("_END 80 \n"), std::string::npos);
}

TEST(OmfWrite, AppendWithoutEndRecordKeepsEverything)
{
    std::string path = temp_path("noend.lod");
    {
        std::ofstream out(path);
        // There is no newline at the end here. The one that leads each new record keeps the 2
        // apart from _DATA.
        out << "_DATA x 0 1 2";
    }
    fake_machine m;
    auto b = block("x", 1, false, 5, 5);
    ASSERT_EQ(omf_write_file(path.c_str(), 1, &m.t, &b, 1, 0xffffffff, 0xffff), 0);
    EXPECT_EQ(read_text(path), "_DATA x 0 1 2\n_DATA x 5\n 0\n_END \n");
    // Appending needs an existing file; a missing one gives -1.
    EXPECT_EQ(omf_write_file((path + ".missing").c_str(), 1, &m.t, &b, 1, 0xffffffff, 0xffff),
              -1);
}
