// The utilities' S-record outputs read by an independent reader, srec_info
// (Debian srecord): every record must parse, checksums and counts must
// hold, and the data must lie where the load file put it.  Word addresses
// overlap in srec_info's byte view, so files with several records per
// section are read with -b (byte addresses, the S-record convention).
#include <gtest/gtest.h>

#include <algorithm>

#include "tool_run.h"

namespace {

std::vector<uint32_t> counting(uint32_t n, uint32_t from)
{
    std::vector<uint32_t> w;
    for (uint32_t i = 0; i < n; i++)
        w.push_back(from + i);
    return w;
}

// A dogwood program with P, X, Y, L and E sections and a fill.
fx::coff_file program()
{
    fx::coff_file f;
    f.magic = 714;
    f.flags = 1;
    f.opt[5] = 0x40;
    // In address order within each output (-x adds L's halves to X and Y).
    f.sections = {tt::section(0, 0x40, counting(25, 0x100000), 0x20),
                  tt::section(1, 0x10, counting(20, 0x1000), 0x40),
                  tt::section(3, 0x80, counting(8, 0x10), 0x40),
                  tt::section(2, 0x200, {0x7777}, 0x440, 40),
                  tt::section(28, 0x1000, counting(12, 0x20), 0x40)};
    return f;
}

struct info {
    int rc;
    std::string out;
    std::vector<std::string> warnings;
};

info srec_info(const tt::fs::path &dir, const std::string &file)
{
    auto r = tt::run(DSP_SREC_INFO, {file}, dir);
    info i{r.rc, r.out, {}};
    size_t at = 0;
    while ((at = r.err.find("warning: ", at)) != std::string::npos) {
        size_t nl = r.err.find('\n', at);
        i.warnings.push_back(r.err.substr(at + 9, nl - at - 9));
        at = nl;
    }
    // Anything else on standard error is a failure of the reader.
    EXPECT_TRUE(r.err.find("srec_info: " + file + ": ") == std::string::npos ||
                r.err.find("warning") != std::string::npos)
        << r.err;
    return i;
}

std::vector<std::string> outputs(const tt::fs::path &dir)
{
    std::vector<std::string> names;
    for (auto &e : tt::fs::directory_iterator(dir))
        if (e.path().extension() != ".cld" && e.path().extension() != ".lod")
            names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(SrecInfo, EveryOutputFileReadsCleanly)
{
    struct {
        const char *name;
        std::vector<std::string> args;
    } runs[] = {
        {"bytes", {"-b"}},        {"bytes_a4", {"-b", "-a", "4"}}, {"lanes", {"-m"}},
        {"msb_first", {"-b", "-r"}}, {"split_l", {"-b", "-x"}},    {"truncated", {"-c"}},
    };
    for (auto &k : runs) {
        SCOPED_TRACE(k.name);
        auto d = tt::scratch(std::string("srec_") + k.name);
        tt::write_file(d / "prog.cld", program().build());
        auto args = k.args;
        args.insert(args.begin(), "-q");
        args.push_back("prog.cld");
        auto r = tt::run("romimage", args, d);
        ASSERT_EQ(r.rc, 0) << r.err;
        auto files = outputs(d);
        ASSERT_FALSE(files.empty());
        for (auto &f : files) {
            info i = srec_info(d, f);
            EXPECT_EQ(i.rc, 0) << f;
            EXPECT_TRUE(i.warnings.empty()) << f << ": " << i.warnings.front();
            EXPECT_NE(i.out.find("Format: Motorola S-Record"), std::string::npos) << f;
        }
    }
}

TEST(SrecInfo, DataLiesWhereTheLoadFilePutIt)
{
    auto d = tt::scratch("srec_ranges");
    tt::write_file(d / "prog.cld", program().build());
    ASSERT_EQ(tt::run("romimage", {"-q", "-b", "prog.cld"}, d).rc, 0);
    // Byte addresses: P words are 3 bytes, data words 2; E counts bytes.
    struct {
        const char *file;
        const char *range;
    } cases[] = {
        {"prog.p", "Data:   00C0 - 010A"},  // 25 words at $40
        {"prog.x", "Data:   0020 - 0047"},  // 20 words at $10
        {"prog.y", "Data:   0400 - 044F"},  // 40 fills at $200
        {"prog.l", "Data:   0100 - 010F"},  // 4 pairs at $80, 2 bytes an address
        {"prog.e", "Data:   1000 - 1017"},  // 12 words at byte $1000
    };
    for (auto &k : cases) {
        info i = srec_info(d, k.file);
        EXPECT_NE(i.out.find(k.range), std::string::npos) << k.file << "\n" << i.out;
        EXPECT_NE(i.out.find("Execution Start Address: 000000C0"), std::string::npos) << k.file;
    }
}

// One stream (-s, and standard input to standard output): one end record,
// and a header before each space that names the space in its address
// field.  srec_info reads those markers as further headers, and the
// spaces' records as one address range out of order, and says so; nothing
// else may draw a warning.
TEST(SrecInfo, OneStreamHasOneEndRecordAndItsSpaceMarkers)
{
    auto d = tt::scratch("srec_single");
    tt::write_file(d / "prog.cld", program().build());
    ASSERT_EQ(tt::run("romimage", {"-q", "-b", "-s", "prog.cld"}, d).rc, 0);
    auto r = tt::run("romimage", {"-q", "-b", "-"}, d, "prog.cld");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, tt::slurp(d / "prog.s"));
    tt::write_file(d / "stdout.s", r.out);
    info i = srec_info(d, "stdout.s");
    EXPECT_EQ(i.rc, 0);
    int headers = 0, ignored = 0;
    for (auto &w : i.warnings) {
        if (w == "redundant header record")
            headers++;
        else if (w == "address in header record ignored")
            ignored++;
        else if (w != "data records not in strictly ascending order")
            ADD_FAILURE() << w;
    }
    EXPECT_EQ(headers, 4);  // five spaces
    EXPECT_EQ(ignored, 5);
    size_t ends = 0;
    for (size_t at = 0; (at = r.out.find("\nS9", at)) != std::string::npos; at++)
        ends++;
    EXPECT_EQ(ends, 1u);
}
