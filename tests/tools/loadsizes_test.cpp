// loadsizes: class totals, start address and the exit status of each stage.
#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

// Checks loadsizes by running the tool on small COFF files built in memory. Each test writes its
// input to a scratch directory, runs the tool there and compares the exit status and the exact
// text. sec supplies sections whose space, flags, repeat count and number of words matter to the
// totals; the word value 0x1234 is mere filler. The failure test runs a table of damaged inputs,
// ordered by how far the tool gets before it stops.
fx::coff_section sec(const char *name, uint32_t space, uint32_t nwords, uint32_t flags = 0,
                     uint32_t repeat = 0)
{
    fx::coff_section s;
    s.name = name;
    s.space = space;
    s.flags = flags;
    s.repeat = repeat;
    s.words.assign(nwords, 0x1234);
    return s;
}

TEST(Loadsizes, SumsSectionsByMemoryClass)
{
    auto d = tt::scratch("ls_sum");
    fx::coff_file f;
    f.opt[5] = 0x1a2b;
    f.sections = {
        sec("p1", 0, 10),  sec("p2", 292, 3),  sec("x1", 1, 5),     sec("y1", 21, 4),
        sec("l1", 3, 7),   // 7 words: 3 to x and 3 to y
        sec("e1", 28, 2),  sec("d1", 285, 6), sec("u1", 288, 9),    sec("n4", 4, 11),
        sec("fill", 0, 1, 0x400, 256), sec("lfill", 5, 2, 0x400, 8),
        sec(".text", 0, 100), sec(".data", 1, 100),
    };
    tt::write_file(d / "a.cld", f.build());
    auto r = tt::run("loadsizes", {"a.cld"}, d);
    EXPECT_EQ(r.rc, 0) << r.err;
    // psize is 10 + 3 + 256 = 269: a fill section counts by its repeat, not by its one stored
    // word. xsize is 5 + 3 + 8 = 16 and ysize 4 + 3 + 8 = 15, since the L fill adds its repeat to
    // both. The 11 words of n4 and the 100 each of .text and .data appear in no total.
    EXPECT_EQ(r.out, "filename: a.cld\n\txsize: 16, ysize: 15, psize: 269, emsize: 2, dmsize: 6, "
                     "usize: 9, start addr: 1a2b\n");
}

TEST(Loadsizes, NoStartAddressWithoutSixtyByteHeader)
{
    auto d = tt::scratch("ls_nostart");
    fx::coff_file f;
    f.opt_size = 56;
    f.sections = {sec("p", 0, 4)};
    tt::write_file(d / "a.cld", f.build());
    auto r = tt::run("loadsizes", {"a.cld"}, d);
    EXPECT_EQ(r.rc, 0);
    // The start address field goes together with the comma before it; the totals are still
    // printed.
    EXPECT_EQ(r.out, "filename: a.cld\n\txsize: 0, ysize: 0, psize: 4, emsize: 0, dmsize: 0, "
                     "usize: 0\n");
}

TEST(Loadsizes, FailuresEndWithTheirStageStatus)
{
    auto d = tt::scratch("ls_fail");
    struct row {
        const char *name;
        std::vector<std::string> args;
        int rc;  // exit status as the shell sees it
        const char *err;
    };
    fx::coff_file bad_magic;
    bad_magic.magic = 717;
    tt::write_file(d / "m717.cld", bad_magic.build());
    bad_magic.magic = 708;
    tt::write_file(d / "m708.cld", bad_magic.build());
    // 20 bytes end inside the file header, while the 50 below get past it and end inside the
    // optional header.
    fx::bytes shorthdr = fx::coff_file{}.build();
    shorthdr.resize(20);
    tt::write_file(d / "short.cld", shorthdr);
    fx::bytes shortopt = fx::coff_file{}.build();
    shortopt.resize(50);
    tt::write_file(d / "shortopt.cld", shortopt);
    fx::coff_file many;
    many.sections = {sec("p", 0, 1)};
    many.nsections_override = 1000;
    tt::write_file(d / "many.cld", many.build());
    fx::coff_file big;
    big.sections = {sec("p", 0, 1)};
    big.sections[0].size_override = 0x40000000;
    tt::write_file(d / "big.cld", big.build());
    // The wrong argument counts come first: neither a nor b exists, yet the answer is the usage
    // line, so arguments are counted before a file is opened.
    const row rows[] = {
        {"none", {}, 255, "Version 6.3 usage: loadsizes file\n"},
        {"two", {"a", "b"}, 255, "Version 6.3 usage: loadsizes file\n"},
        {"missing", {"nofile.cld"}, 254,
         "loadsizes: nofile.cld: cannot open the file: No such file or directory\n"},
        {"magic717", {"m717.cld"}, 254,
         "loadsizes: m717.cld is no COFF or OMF text load file: loadsizes reads COFF load files "
         "(.cld) and OMF text load files (.lod)\n"},
        {"magic708", {"m708.cld"}, 254,
         "loadsizes: m708.cld is no COFF or OMF text load file: loadsizes reads COFF load files "
         "(.cld) and OMF text load files (.lod)\n"},
        {"short", {"short.cld"}, 254,
         "loadsizes: short.cld: cannot read the file header: the file ends too soon\n"},
        {"shortopt", {"shortopt.cld"}, 253,
         "loadsizes: shortopt.cld: cannot read the optional header: the file ends too soon\n"},
        {"many", {"many.cld"}, 251,
         "loadsizes: many.cld: cannot read section header 2: the file ends too soon\n"},
        {"big", {"big.cld"}, 251,
         "loadsizes: big.cld: the data of section 1 lies beyond the end of the file\n"},
    };
    for (const auto &r : rows) {
        auto res = tt::run("loadsizes", r.args, d);
        EXPECT_EQ(res.rc, r.rc) << r.name;
        EXPECT_EQ(res.err, r.err) << r.name;
        // A late failure, such as the missing second header of many.cld, must not leave a partial
        // report on standard output.
        EXPECT_EQ(res.out, "") << r.name;
    }
}

}  // namespace
