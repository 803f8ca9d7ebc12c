// Counts, repeats and memory sizes in load files are checked against the
// memory space before anything is written: one reaching beyond it marks a
// damaged file, which every reader refuses at once and without a write.
#include <gtest/gtest.h>

#include "commands/objfile/coff_reader.h"
#include "commands/objfile/elf_reader.h"
#include "commands/objfile/omf_reader.h"
#include "fake_target.h"
#include "hostile_files.h"

namespace {

int load_any(fake_machine &m, const fx::bytes &b)
{
    mem_file f(b);
    if (coff_load_image(f.f, &m.t))
        return 1;
    mem_file g(b);
    if (elf_load_image(g.f, &m.t))
        return 1;
    mem_file h(b);
    return omf_load_image(h.f, &m.t);
}

std::string text(const char *t)
{
    return t;
}

fx::bytes bytes_of(const std::string &s)
{
    return fx::bytes(s.begin(), s.end());
}

} // namespace

TEST(RunawayCounts, RefusedBeforeAnythingIsWritten)
{
    struct {
        const char *what;
        fx::bytes file;
    } cases[] = {
        {"omf blockdata", hostile::omf_runaway()},
        {"omf after data", bytes_of(text("_DATA p 40 123 _BLOCKDATA y 10 10001 5 _END 40"))},
        {"coff fill x", hostile::coff_fill(0xffffffff)},
        {"coff fill one past the space", hostile::coff_fill(0x10001, 2)},
        {"coff fill l", hostile::coff_fill(0x80000000, 3)},
        {"elf memsz", hostile::elf_memsz(0xffffffff)},
        {"elf memsz one past the space", hostile::elf_memsz(0x10001)},
    };
    for (auto &k : cases) {
        fake_machine m;
        EXPECT_EQ(load_any(m, k.file), 0) << k.what;
        EXPECT_TRUE(m.mem.empty()) << k.what;
        EXPECT_EQ(m.writes, 0u) << k.what;
        EXPECT_EQ(m.pc, 0xdeadu) << k.what;
        ASSERT_FALSE(m.errors.empty()) << k.what;
        EXPECT_EQ(m.errors.back(), "Damaged load file: a count reaches beyond its memory space")
            << k.what;
    }
}

TEST(RunawayCounts, AWholeSpaceIsStillAccepted)
{
    {
        fake_machine m;  // a fill that wraps past the top covers the space once
        ASSERT_EQ(load_any(m, hostile::coff_fill(0x10000, 1, 0x8000)), 1);
        EXPECT_EQ(m.mem.size(), 0x10000u + 1);  // and the program word
    }
    {
        fake_machine m;
        ASSERT_EQ(load_any(m, hostile::elf_memsz(0x10000, 0)), 1);
        EXPECT_EQ(m.at(0, 2), 3u);
        EXPECT_EQ(m.at(0, 0xffff), 0u);
    }
    {
        fake_machine m;
        ASSERT_EQ(load_any(m, bytes_of(text("_BLOCKDATA x 0 10000 7 _END"))), 1);
        EXPECT_EQ(m.at(1, 0xffff), 7u);
    }
}
