// The COFF writer: new files, appends that keep the old debug information
// valid, and appends that must leave the original untouched.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>

#include "commands/objfile/coff_reader.h"
#include "commands/objfile/coff_writer.h"
#include "fake_target.h"
#include "fixture_gen.h"

namespace {

fx::bytes read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return fx::bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const fx::bytes &b)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

struct temp_dir {
    std::string path;
    temp_dir()
    {
        std::string t = testing::TempDir() + "coffwXXXXXX";
        path = mkdtemp(t.data());
    }
    ~temp_dir() { (void)system(("rm -rf " + path).c_str()); }
    std::string file(const char *name) const { return path + "/" + name; }
    int entries() const
    {
        int n = 0;
        DIR *d = opendir(path.c_str());
        while (dirent *e = readdir(d))
            n += e->d_name[0] != '.' || (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."));
        closedir(d);
        return n;
    }
};

obj_save_block block(const char *region, uint32_t space, bool program, uint32_t start,
                     uint32_t end, int wpv = 1, uint32_t mask = 0xffff)
{
    return {.region = region,
            .space = space,
            .region_flags = program ? obj_region_program : 0u,
            .mask = mask,
            .words_per_value = wpv,
            .start = start,
            .end = end};
}

// A file as a linker makes it: two sections with line records, a file
// symbol, a function with its line pointer and markers, and long names.
fx::coff_file linker_file()
{
    fx::coff_file c;
    c.opt[2] = 4;
    c.opt[5] = 0x40;
    fx::coff_section t;
    t.address = 0x40;
    t.words = {0x0c0001, 0x0c0002, 0x0c0003, 0x0c0004};
    t.lines = {{0x40, 0, 0}, {0x41, 0, 2}, {0x42, 0, 3}};
    c.sections.push_back(t);
    fx::coff_section d;
    d.name = ".dat";
    d.space = 1;
    d.flags = 0x40;
    d.words = {7, 8};
    d.lines = {{0x0, 1, 5}};
    c.sections.push_back(d);
    c.strings = std::string("a_rather_long_name\0main.asm\0", 28);
    return c;
}

void add_symbols(fx::coff_file &c, uint32_t line_ptr)
{
    c.symbols = {
        fx::coff_sym(".file", 0, 4, -2, 0, 200, 1),
        fx::coff_aux({0, 0, 0, 0, 4 + 19, 0, 0, 0}),
        fx::coff_sym("main", 0x40, 0, 1, 0x20, 2, 1),
        fx::coff_aux({0, 0, 0, line_ptr, 0, 0, 0, 0}),
        fx::coff_sym(".bf", 0x40, 0, 1, 0, 101, 1),
        fx::coff_aux({0, 10, 0, 0, 0, 0, 0, 0}),
        fx::coff_sym("", 0x41, 0, 1, 0, 2, 0, 4),
    };
}

} // namespace

TEST(CoffWrite, NewProgramFile)
{
    temp_dir dir;
    fake_machine m;
    for (uint32_t a = 0x100; a <= 0x10f; a++)
        m.mem[{0, a}] = {0x500000 + a, 0};
    auto b = block("p", 0, true, 0x100, 0x10f);
    std::string path = dir.file("prog.cld");
    ASSERT_EQ(coff_write_file(path.c_str(), 0, &m.t, &b, 1), 1);
    fx::bytes f = read_file(path);
    ASSERT_EQ(f.size(), 28u + 60 + 52 + 16 * 4 + 4);
    EXPECT_EQ(fx::get32(f, 0), 714u);
    EXPECT_EQ(fx::get32(f, 4), 1u);     // sections
    EXPECT_EQ(fx::get32(f, 12), 28u + 60 + 52 + 64);  // symbols after the raw data
    EXPECT_EQ(fx::get32(f, 16), 0u);    // symbol count
    EXPECT_EQ(fx::get32(f, 20), 60u);
    EXPECT_EQ(fx::get32(f, 24), 15u);
    EXPECT_EQ(fx::get32(f, 28 + 8), 16u);      // program words
    EXPECT_EQ(fx::get32(f, 28 + 20), 0x100u);  // entry
    EXPECT_EQ(fx::get32(f, 28 + 44), 0x10fu);  // highest program end
    size_t sh = 88;
    EXPECT_EQ(std::string(reinterpret_cast<char *>(&f[sh])), ".txt");
    EXPECT_EQ(fx::get32(f, sh + 8), 0x100u);
    EXPECT_EQ(fx::get32(f, sh + 24), 16u);
    EXPECT_EQ(fx::get32(f, sh + 28), 140u);
    EXPECT_EQ(fx::get32(f, sh + 48), 0x20u);
    EXPECT_EQ(fx::get32(f, 140 + 4 * 15), 0x50010fu);
    EXPECT_EQ(dir.entries(), 1);  // no temporary file left behind

    fake_machine back;
    FILE *in = fopen(path.c_str(), "rb");
    ASSERT_EQ(coff_load_image(in, &back.t), 1);
    fclose(in);
    EXPECT_EQ(back.mem, m.mem);
    EXPECT_EQ(back.pc, 0x100u);
}

TEST(CoffWrite, DataAndPairBlocks)
{
    temp_dir dir;
    fake_machine m;
    m.mem[{3, 0}] = {0x111, 0x222};
    m.mem[{3, 1}] = {0x333, 0x444};
    obj_save_block b[] = {block("x", 1, false, 0, 3), block("l", 3, false, 0, 1, 2)};
    std::string path = dir.file("d.cld");
    ASSERT_EQ(coff_write_file(path.c_str(), 0, &m.t, b, 2), 1);
    fx::bytes f = read_file(path);
    EXPECT_EQ(fx::get32(f, 28 + 12), 8u);  // data words
    EXPECT_EQ(fx::get32(f, 28 + 20), 0u);  // no program block: entry stays 0
    size_t sh2 = 88 + 52;
    EXPECT_EQ(std::string(reinterpret_cast<char *>(&f[88])), ".dat");
    EXPECT_EQ(fx::get32(f, 88 + 48), 0x40u);
    EXPECT_EQ(fx::get32(f, sh2 + 24), 4u);
    uint32_t raw = fx::get32(f, sh2 + 28);
    EXPECT_EQ(fx::get32(f, raw), 0x111u);
    EXPECT_EQ(fx::get32(f, raw + 4), 0x222u);
    EXPECT_EQ(fx::get32(f, raw + 8), 0x333u);
    EXPECT_EQ(fx::get32(f, raw + 12), 0x444u);
}

TEST(CoffWrite, WrappingAndWholeSpaceBlocks)
{
    temp_dir dir;
    fake_machine m;
    // End below start wraps past the top of a 16-bit space: 3 addresses.
    obj_save_block wrap = block("x", 1, false, 0xfffe, 0, 1, 0xffff);
    std::string path = dir.file("w.cld");
    ASSERT_EQ(coff_write_file(path.c_str(), 0, &m.t, &wrap, 1), 1);
    EXPECT_EQ(fx::get32(read_file(path), 88 + 24), 3u);
    // A block over the whole space writes every address and says so.
    obj_save_block whole = block("x", 1, false, 0x10, 0x0f, 1, 0xff);
    ASSERT_EQ(coff_write_file(path.c_str(), 0, &m.t, &whole, 1), 1);
    fx::bytes f = read_file(path);
    EXPECT_EQ(fx::get32(f, 88 + 24), 256u);
    EXPECT_EQ(f.size(), 140u + 256 * 4 + 4);
    // Past the 32-bit file offsets: refused, nothing written.
    obj_save_block huge = block("e", 29, false, 0, 0xffffffff, 1, 0xffffffff);
    m.max_writes = ~uint64_t{0};
    std::string hpath = dir.file("h.cld");
    EXPECT_EQ(coff_write_file(hpath.c_str(), 0, &m.t, &huge, 1), 0);
    EXPECT_EQ(fopen(hpath.c_str(), "rb"), nullptr);
}

TEST(CoffWrite, AppendKeepsDebugInformation)
{
    temp_dir dir;
    auto c = linker_file();
    c.build();  // offsets of the line table
    add_symbols(c, c.line_offset + 12 * 0);
    fx::bytes old = c.build();
    uint32_t old_lines = c.line_offset;
    std::string path = dir.file("linked.cld");
    write_file(path, old);

    fake_machine m;
    m.mem[{0, 0x20}] = {0xaa, 0};
    m.mem[{0, 0x21}] = {0xbb, 0};
    auto b = block("p", 0, true, 0x20, 0x21);
    ASSERT_EQ(coff_write_file(path.c_str(), 1, &m.t, &b, 1), 1);
    EXPECT_EQ(dir.entries(), 1);
    fx::bytes f = read_file(path);

    EXPECT_EQ(fx::get32(f, 4), 3u);
    EXPECT_EQ(fx::get32(f, 28 + 8), 4u + 2);   // program words added
    EXPECT_EQ(fx::get32(f, 28 + 20), 0x20u);   // lower program start
    // The new section is the last one; the old ones keep their order.
    size_t sh3 = 88 + 2 * 52;
    EXPECT_EQ(std::string(reinterpret_cast<char *>(&f[sh3])), ".txt");
    EXPECT_EQ(fx::get32(f, sh3 + 8), 0x20u);
    // Line records moved by the new header and data, unchanged in content.
    uint32_t delta = 52 + 2 * 4;
    uint32_t new_lines = fx::get32(f, 88 + 36);
    EXPECT_EQ(new_lines, old_lines + delta);
    EXPECT_EQ(fx::get32(f, 88 + 44), 4u);  // first section: whole table
    EXPECT_EQ(fx::get32(f, 88 + 52 + 36), old_lines + 36 + delta);
    EXPECT_TRUE(std::equal(f.begin() + new_lines, f.begin() + new_lines + 48,
                           old.begin() + old_lines));
    // Symbols and strings follow, identical except the function's line pointer.
    uint32_t syms = fx::get32(f, 12);
    EXPECT_EQ(syms, c.symbol_offset + delta);
    EXPECT_EQ(fx::get32(f, 16), 7u);
    EXPECT_EQ(fx::get32(f, syms + 32 * 3 + 12), new_lines);
    fx::bytes tail_old(old.begin() + c.symbol_offset, old.end());
    fx::bytes tail_new(f.begin() + syms, f.end());
    ASSERT_EQ(tail_new.size(), tail_old.size());
    fx::set32(tail_old, 32 * 3 + 12, new_lines);
    EXPECT_EQ(tail_new, tail_old);
    // And the result loads: old sections and the new one.
    fake_machine back;
    FILE *in = fopen(path.c_str(), "rb");
    ASSERT_EQ(coff_load_image(in, &back.t), 1);
    fclose(in);
    EXPECT_EQ(back.at(0, 0x40), 0x0c0001u);
    EXPECT_EQ(back.at(1, 1), 8u);
    EXPECT_EQ(back.at(0, 0x21), 0xbbu);
}

TEST(CoffWrite, AppendTwiceAndToAFileWithoutSymbols)
{
    temp_dir dir;
    fake_machine m;
    std::string path = dir.file("a.cld");
    auto x = block("x", 1, false, 0, 1);
    ASSERT_EQ(coff_write_file(path.c_str(), 0, &m.t, &x, 1), 1);
    auto p = block("p", 0, true, 0x300, 0x300);
    m.mem[{0, 0x300}] = {0x77, 0};
    ASSERT_EQ(coff_write_file(path.c_str(), 1, &m.t, &p, 1), 1);
    ASSERT_EQ(coff_write_file(path.c_str(), 1, &m.t, &p, 1), 1);
    fx::bytes f = read_file(path);
    EXPECT_EQ(fx::get32(f, 4), 3u);
    EXPECT_EQ(fx::get32(f, 28 + 8), 2u);
    // The file still ends in an empty string table after its symbols.
    EXPECT_EQ(fx::get32(f, 12) + 4, f.size());
    fake_machine back;
    FILE *in = fopen(path.c_str(), "rb");
    ASSERT_EQ(coff_load_image(in, &back.t), 1);
    fclose(in);
    EXPECT_EQ(back.at(0, 0x300), 0x77u);
    // The entry of a data-only file stays 0 (the running minimum starts
    // there); the lowest program start is the new block's.
    EXPECT_EQ(back.pc, 0u);
    EXPECT_EQ(fx::get32(f, 28 + 28), 0x300u);
}

TEST(CoffWrite, FailedAppendLeavesTheFileAlone)
{
    temp_dir dir;
    struct {
        const char *what;
        void (*damage)(fx::bytes &);
    } cases[] = {
        {"another core family", [](fx::bytes &b) { fx::set32(b, 0, 710); }},
        {"optional header size", [](fx::bytes &b) { fx::set32(b, 20, 64); }},
        {"section count", [](fx::bytes &b) { fx::set32(b, 4, 1000); }},
        {"raw data offset", [](fx::bytes &b) { fx::set32(b, 88 + 28, 0xfffff000); }},
        {"line records", [](fx::bytes &b) { fx::set32(b, 88 + 44, 0x10000000); }},
        {"symbol count", [](fx::bytes &b) { fx::set32(b, 16, 0x08000000); }},
        {"truncated", [](fx::bytes &b) { b.resize(40); }},
    };
    for (auto &k : cases) {
        auto c = linker_file();
        c.build();
        add_symbols(c, c.line_offset);
        fx::bytes old = c.build();
        k.damage(old);
        std::string path = dir.file("keep.cld");
        write_file(path, old);
        fake_machine m;
        auto b = block("p", 0, true, 0, 3);
        EXPECT_EQ(coff_write_file(path.c_str(), 1, &m.t, &b, 1), 0) << k.what;
        EXPECT_EQ(read_file(path), old) << k.what;
        EXPECT_EQ(dir.entries(), 1) << k.what;
    }
    fake_machine m;
    auto b = block("p", 0, true, 0, 3);
    EXPECT_EQ(coff_write_file(dir.file("missing.cld").c_str(), 1, &m.t, &b, 1), 0);
    EXPECT_EQ(coff_write_file((dir.path + "/no/such/dir.cld").c_str(), 0, &m.t, &b, 1), 0);
}
