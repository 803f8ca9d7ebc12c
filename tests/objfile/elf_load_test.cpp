// ELF executables against generated files in both byte orders; the
// fixtures themselves are checked with readelf when it is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "commands/objfile/elf_reader.h"
#include "fake_target.h"
#include "fixture_gen.h"

namespace {

// Builds small ELF images with the fixture generator, loads them through elf_load_image into a
// fake_machine, and checks the words, pc and error texts left there. The loading tests start from
// sample(), whose one segment puts three bytes at 0x40. They alter either the description before
// build() or the finished bytes after it. Symbol conversion is tested without a file, on
// hand-packed 16-byte entries, and readelf checks the generator itself.
fx::elf_file sample(uint8_t encoding)
{
    fx::elf_file e;
    e.encoding = encoding;
    e.entry = 0x40;
    fx::elf_segment s;
    s.vaddr = 0x40;
    // 0xff has its top bit set, so it tells sign extension from zero extension. The memory size of
    // 5 leaves two addresses past the data for the zero fill.
    s.data = {0x01, 0x02, 0xff};
    s.memsz = 5;
    e.segments.push_back(s);
    e.symbols = {{"main", 0x40, 1, 2}, {"abcdefgh", 0x41, 0, 0}, {"t.c", 0, 0, 4}};
    return e;
}

// The stream reads mem_file's own copy and is closed on return, so a caller can reuse its bytes.
int load(fake_machine &m, const fx::bytes &b)
{
    mem_file f(b);
    return elf_load_image(f.f, &m.t);
}

} // namespace

TEST(ElfLoad, SegmentBytesSignExtendedAndZeroFilled)
{
    for (uint8_t enc : {1, 2}) {
        fake_machine m;
        ASSERT_EQ(load(m, sample(enc).build()), 1) << int(enc);
        EXPECT_EQ(m.at(0, 0x40), 1u);
        EXPECT_EQ(m.at(0, 0x41), 2u);
        EXPECT_EQ(m.at(0, 0x42), 0xffffffffu);
        // at() gives 0xbad for an address never written, so a 0 here proves that the fill was
        // stored.
        EXPECT_EQ(m.at(0, 0x43), 0u);
        EXPECT_EQ(m.at(0, 0x44), 0u);
        EXPECT_EQ(m.mem.size(), 5u);
        EXPECT_EQ(m.pc, 0x40u);
    }
}

TEST(ElfLoad, RefusedFiles)
{
    struct {
        const char *what;
        void (*apply)(fx::elf_file &);
        const char *message;  // nullptr: refused quietly
    } cases[] = {
        {"relocatable", [](fx::elf_file &e) { e.type = 1; }, "ELF file is not executable"},
        {"other machine", [](fx::elf_file &e) { e.machine = 3; },
         "Error reading ELF, unknown device"},
        {"encoding 3", [](fx::elf_file &e) { e.encoding = 3; }, "Error read ELF data encoding"},
        {"file size above memory size", [](fx::elf_file &e) { e.segments[0].memsz = 2; },
         "Error in ELF, file size is greater than memory size for segment"},
    };
    for (auto &k : cases) {
        // A fresh sample for each case keeps one case's change out of the next.
        auto e = sample(1);
        k.apply(e);
        fake_machine m;
        EXPECT_EQ(load(m, e.build()), 0) << k.what;
        EXPECT_TRUE(m.mem.empty()) << k.what;
        // Must be an ASSERT: the next line indexes errors[0].
        ASSERT_EQ(m.errors.size(), 1u) << k.what;
        EXPECT_EQ(m.errors[0], k.message) << k.what;
    }
    // One letter off the ELF magic: refused without an error text, unlike the cases above.
    fake_machine m;
    EXPECT_EQ(load(m, fx::bytes{0x7f, 'E', 'L', 'G', 1, 1}), 0);
    EXPECT_TRUE(m.errors.empty());
}

TEST(ElfLoad, DamagedTablesWriteNothing)
{
    // Big endian, because set32 writes the most significant byte first.
    auto b = sample(2).build();
    struct {
        const char *what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"program headers past the end", 28, 0xfffffff0},
        {"segment data past the end", 52 + 4, 0x7fffffff},
        {"segment file size past the end", 52 + 16, 0x10000},
    };
    for (auto &k : cases) {
        fx::bytes d = b;
        fx::set32(d, k.at, k.value);
        // The memory size is raised along with the file size; otherwise the file would be refused
        // for file size above memory size, not for running past the end.
        if (k.at == 52 + 16)
            fx::set32(d, 52 + 20, 0x10000);
        fake_machine m;
        EXPECT_EQ(load(m, d), 0) << k.what;
        EXPECT_TRUE(m.mem.empty()) << k.what;
    }
    // 40 bytes end inside the 52-byte file header.
    fx::bytes cut(b.begin(), b.begin() + 40);
    fake_machine m;
    EXPECT_EQ(load(m, cut), 0);
}

TEST(ElfLoad, OnlyLoadableSegments)
{
    auto e = sample(1);
    fx::elf_segment note;
    note.type = 4;
    note.vaddr = 0x80;
    note.data = {9, 9};
    note.memsz = 2;
    // Placed first, so the loader has to skip a segment and still reach the loadable one.
    e.segments.insert(e.segments.begin(), note);
    fake_machine m;
    ASSERT_EQ(load(m, e.build()), 1);
    EXPECT_EQ(m.mem.size(), 5u);
    EXPECT_EQ(m.at(0, 0x80), 0xbadu);
}

TEST(ElfSymbols, ConvertedToCoffEntries)
{
    const char strtab[] = "\0abcdefgh\0abcdefg\0t.c\0";
    struct {
        uint32_t name;
        // The high four bits are the binding, the low four the type. 0x24 is weak with type file
        // and still gives 210, so the file class needs a local binding.
        uint8_t info;
        const char *inline_name;  // nullptr: stored by offset
        uint32_t sclass;
    } cases[] = {
        {1, 0x12, nullptr, 210},    // global function, 8 characters
        {10, 0x01, "abcdefg", 213}, // local object
        {18, 0x04, "t.c", 200},     // local file
        {18, 0x24, "t.c", 210},     // weak
        {500, 0x10, "", 210},       // name outside the table
    };
    // The converter gets no file header, so the byte order is set beforehand; 1 matches the
    // low-byte-first packing below.
    elf_set_byte_order(1);
    for (auto &k : cases) {
        uint8_t sym[16] = {};
        // Two bytes are needed for the offset 500, which is 0x1f4: 0xf4, then 0x01.
        sym[0] = static_cast<uint8_t>(k.name);
        sym[1] = static_cast<uint8_t>(k.name >> 8);
        sym[4] = 0x34;
        sym[12] = k.info;
        coff_syment out;
        elf_convert_symbol(sym, strtab, sizeof strtab, &out);
        EXPECT_EQ(out.sclass, k.sclass) << k.name;
        EXPECT_EQ(out.value, 0x34u);
        EXPECT_EQ(out.space, 0u);
        EXPECT_EQ(out.section, 0);
        if (k.inline_name) {
            // strnlen stops at 8 because the name field need not hold a terminator.
            EXPECT_EQ(std::string(out.name, strnlen(out.name, 8)), k.inline_name);
        } else {
            EXPECT_EQ(coff_syment_string_offset(&out), k.name);
        }
    }
}

TEST(ElfFixtures, ReadelfAgrees)
{
    if (system("readelf --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "readelf is not installed";
    for (uint8_t enc : {1, 2}) {
        std::string path = testing::TempDir() + "fixture" + std::to_string(enc) + ".eld";
        auto b = sample(enc).build();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()),
                                                    static_cast<std::streamsize>(b.size()));
        std::string out = path + ".txt";
        // Standard error goes to the same file, so the searches for Warning and Error below see
        // it.
        std::string cmd = "readelf -W -h -l -s " + path + " >" + out + " 2>&1";
        ASSERT_EQ(system(cmd.c_str()), 0);
        std::ifstream in(out);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("EXEC"), std::string::npos) << text;
        EXPECT_NE(text.find(enc == 1 ? "little endian" : "big endian"), std::string::npos) << text;
        EXPECT_NE(text.find("Entry point address:               0x40"), std::string::npos)
            << text;
        EXPECT_NE(text.find("LOAD"), std::string::npos) << text;
        // Virtual address, physical address, file size 3 and memory size 5 of the sample's
        // segment.
        EXPECT_NE(text.find("0x00000040 0x00000040 0x00003 0x00005"), std::string::npos) << text;
        EXPECT_NE(text.find("abcdefgh"), std::string::npos) << text;
        EXPECT_EQ(text.find("Warning"), std::string::npos) << text;
        EXPECT_EQ(text.find("Error"), std::string::npos) << text;
    }
}
