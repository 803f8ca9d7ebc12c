// strip: the stripped layout, the refusals, in-place replacement and the
// standard-stream mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tool_run.h"

namespace {

// Builds a small COFF load file in memory, runs the strip program on it as a child process in a
// scratch directory, and compares the bytes, exit status and messages that come back. The sample
// is the shared starting point: a test takes its own copy and spoils one field, such as the flags,
// to provoke a given refusal. tt::run deletes its capture files before it returns, so the
// directory entry counts see just the test's files and whatever strip left behind.
fx::coff_file sample()
{
    fx::coff_file f;
    f.flags = 1;
    f.opt[5] = 0x40;
    fx::coff_section a;
    a.name = ".txt";
    a.words = {1, 2, 3};
    a.lines = {{0, 0, 0}, {1, 0, 5}};
    fx::coff_section bss;
    bss.name = ".bss";
    bss.space = 1;
    // Gives this section two words but no bytes in the file, so the expected raw pointer is 0 and
    // the next section's data directly follows the first's.
    bss.no_raw = true;
    bss.words = {0, 0};
    fx::coff_section b;
    b.name = ".dat";
    b.space = 1;
    b.words = {0xAABBCC, 0x112233};
    f.sections = {a, bss, b};
    f.symbols = {fx::coff_sym("main", 0, 0, 1, 0x20, 2, 0)};
    f.strings = "long_symbol_name";
    return f;
}

TEST(Strip, RemovesSymbolsRelocationsAndLines)
{
    auto f = sample();
    fx::bytes in = f.build();
    auto d = tt::scratch("strip_layout");
    tt::write_file(d / "a.cld", in);
    // Strip replaces the file, so a mode set explicitly here shows whether the replacement takes
    // over the old permissions.
    chmod((d / "a.cld").c_str(), 0640);
    auto r = tt::run("strip", {"-q", "a.cld"}, d);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string s = tt::slurp(d / "a.cld");
    fx::bytes out(s.begin(), s.end());
    // File header, optional header and three section headers: 28 + 60 + 156 = 244 bytes. With five
    // data words of 4 bytes the copy is 264 bytes, which leaves no room for symbols, strings or
    // line entries.
    const uint32_t hdrs = 28 + 60 + 3 * 52;
    ASSERT_EQ(out.size(), hdrs + 5 * 4u);
    EXPECT_EQ(fx::get32(out, 0), 714u);
    EXPECT_EQ(fx::get32(out, 12), fx::get32(in, 12));  // symbol table offset kept
    EXPECT_EQ(fx::get32(out, 16), 0u);
    // The input has flags 1; stripping adds bit 4, giving 5.
    EXPECT_EQ(fx::get32(out, 24), 5u);
    EXPECT_TRUE(std::equal(in.begin() + 28, in.begin() + 88, out.begin() + 28));
    // Raw data is packed right after the headers: 244 for three words, 0 for .bss, then 244 + 12 =
    // 256.
    const uint32_t want_raw[] = {hdrs, 0, hdrs + 12};
    for (int i = 0; i < 3; i++) {
        size_t at = 88 + 52 * i;
        EXPECT_TRUE(std::equal(in.begin() + at, in.begin() + at + 28, out.begin() + at)) << i;
        EXPECT_EQ(fx::get32(out, at + 28), want_raw[i]) << i;
        EXPECT_EQ(fx::get32(out, at + 36), fx::get32(in, at + 36)) << i;  // line offset kept
        EXPECT_EQ(fx::get32(out, at + 40), 0u) << i;
        EXPECT_EQ(fx::get32(out, at + 44), 0u) << i;
        EXPECT_EQ(fx::get32(out, at + 48), fx::get32(in, at + 48)) << i;
    }
    const uint32_t data[] = {1, 2, 3, 0xAABBCC, 0x112233};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(fx::get32(out, hdrs + 4 * i), data[i]);
    struct stat st;
    ASSERT_EQ(stat((d / "a.cld").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(tt::fs::directory_iterator(d), tt::fs::directory_iterator{}), 1);

    // A second run finds nothing to do and leaves the file alone.
    r = tt::run("strip", {"-q", "a.cld"}, d);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "strip: a.cld: already stripped\n");
    EXPECT_EQ(tt::slurp(d / "a.cld"), s);
}

TEST(Strip, RefusedFilesStayUnchanged)
{
    auto d = tt::scratch("strip_refuse");
    auto reloc = sample();
    reloc.flags = 0;
    tt::write_file(d / "rel.cld", reloc.build());
    auto badraw = sample();
    badraw.sections[2].raw_override = 0x7FFFFF00;
    tt::write_file(d / "raw.cld", badraw.build());
    auto many = sample();
    // The headers alone would take 0x10000000 * 52 bytes, more than 32 bits can count.
    many.nsections_override = 0x10000000;
    tt::write_file(d / "many.cld", many.build());
    tt::write_file(d / "tiny.cld", std::string("abc"));
    struct row {
        const char *file, *err;
    } rows[] = {
        {"rel.cld", "strip: invalid object file type: rel.cld is a relocatable object; strip takes "
                    "absolute COFF load files (.cld)\n"},
        {"raw.cld", "strip: cannot read raw data \n"},
        {"many.cld", "strip: cannot read section headers\n"},
        {"tiny.cld", "strip: cannot read file header\n"},
        {"none.cld", "strip: cannot open input file none.cld\nstrip: No such file or directory\n"},
    };
    for (const auto &rw : rows) {
        std::string before = tt::slurp(d / rw.file);
        auto r = tt::run("strip", {"-q", rw.file}, d);
        EXPECT_EQ(r.rc, 1) << rw.file;
        EXPECT_EQ(r.err, rw.err) << rw.file;
        // For none.cld both reads give an empty string; the entry count after the loop shows that
        // it was not created.
        EXPECT_EQ(tt::slurp(d / rw.file), before) << rw.file;
    }
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(tt::fs::directory_iterator(d), tt::fs::directory_iterator{}), 4);
}

TEST(Strip, StopsAtTheFirstFailingFile)
{
    auto d = tt::scratch("strip_several");
    std::string orig;
    {
        fx::bytes b = sample().build();
        orig.assign(b.begin(), b.end());
    }
    tt::write_file(d / "one.cld", orig);
    auto reloc = sample();
    reloc.flags = 0;
    tt::write_file(d / "two.cld", reloc.build());
    tt::write_file(d / "three.cld", orig);
    // The file after the refused one is valid, so only stopping early leaves it unchanged. A
    // rewritten one.cld also shows that -Q was not taken for a file name.
    auto r = tt::run("strip", {"-Q", "one.cld", "two.cld", "three.cld"}, d);
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(tt::slurp(d / "one.cld"), orig);
    EXPECT_EQ(tt::slurp(d / "three.cld"), orig);
}

TEST(Strip, StandardStreams)
{
    auto d = tt::scratch("strip_stdin");
    fx::bytes in = sample().build();
    tt::write_file(d / "in.cld", in);
    // The input name is relative to the scratch directory, because tt::run changes directory
    // before it reopens stdin.
    auto r = tt::run("strip", {"-q", "-"}, d, "in.cld");
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out.size(), 28 + 60 + 3 * 52 + 20u);
    EXPECT_EQ(tt::slurp(d / "in.cld"), std::string(in.begin(), in.end()));
}

TEST(Strip, BannerAndUsage)
{
    auto d = tt::scratch("strip_usage");
    const std::string usage = "Usage:  strip [-q] files\n        q - do not display signon banner\n";
    auto r = tt::run("strip", {}, d);
    EXPECT_EQ(r.rc, 1);
    // Must stay fatal: with shorter output the unsigned subtraction below would wrap and substr
    // would throw.
    ASSERT_GT(r.err.size(), usage.size());
    EXPECT_EQ(r.err.substr(0, 42), "DSP COFF File Strip Utility  Version 6.3 \n");
    EXPECT_EQ(r.err.substr(r.err.size() - usage.size()), usage);
    // Without files, -q does not suppress the banner.
    r = tt::run("strip", {"-q"}, d);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err.substr(0, 42), "DSP COFF File Strip Utility  Version 6.3 \n");
}

}  // namespace
