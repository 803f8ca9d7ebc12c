// romimage: S-record files from COFF and text load files, the options that
// shape them, and the fatal errors.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "tool_run.h"

namespace {

// Runs romimage on small load files and compares the S-records, exit status and error text it
// gives. COFF cases build a file with coff and sec, and convert writes it as prog.cld, runs the
// tool and hands back the directory; text cases write their input themselves. Output files carry
// the input's name with the memory space as extension, such as prog.p. Record text usually passes
// through checked, which verifies counts and checksums so that the expected strings need to show
// only the layout.
fx::coff_file coff(uint32_t magic, std::vector<fx::coff_section> sections, uint32_t entry = 0)
{
    fx::coff_file f;
    f.magic = magic;
    f.flags = 1;
    f.opt[5] = entry;
    f.sections = std::move(sections);
    return f;
}

fx::coff_section sec(uint32_t space, uint32_t address, std::vector<uint32_t> words,
                     uint32_t flags = 0, uint32_t repeat = 0)
{
    return tt::section(space, address, std::move(words), flags, repeat);
}

// Checks the count and checksum of every data and end record and replaces
// the checksum digits by "??", so that expectations show the layout.
std::string checked(const std::string &text)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl - at);
        at = nl == std::string::npos ? text.size() : nl + 1;
        // S0 lines skip the check and keep their checksum digits, so expectations spell those out,
        // as in S0030000FC. Six characters is the shortest record that holds a count and a
        // checksum: the S901 end record without an address.
        if (line.size() >= 6 && line[0] == 'S' && line[1] != '0') {
            unsigned count = std::stoul(line.substr(2, 2), nullptr, 16);
            // The count covers address, data and checksum bytes, two digits each; the four
            // characters before them are the type and the count itself.
            EXPECT_EQ(line.size(), 4 + 2 * count) << line;
            unsigned sum = 0;
            // Sums the count, address and data bytes; the bound i + 3 stops the loop before the
            // last pair, which is the checksum.
            for (size_t i = 2; i + 3 < line.size(); i += 2)
                sum += std::stoul(line.substr(i, 2), nullptr, 16);
            // The checksum is the ones' complement of the sum's low byte: for S9030012 the sum is
            // 03 + 00 + 12 = 15 hex, so the digits must be EA.
            EXPECT_EQ(std::stoul(line.substr(line.size() - 2), nullptr, 16), ~sum & 0xFF) << line;
            line.replace(line.size() - 2, 2, "??");
        }
        out += line + "\n";
    }
    return out;
}

// Consecutive values make a lost, repeated or misplaced word visible in the records.
std::vector<uint32_t> counting(uint32_t n, uint32_t from = 1)
{
    std::vector<uint32_t> w;
    for (uint32_t i = 0; i < n; i++)
        w.push_back(from + i);
    return w;
}

// Sets *dir before the tool runs, so the caller can look at the directory after a failure too.
// Callers pass a different name for each conversion, which keeps the output of one run from
// satisfying the checks of the next.
tt::result convert(const std::string &name, const fx::coff_file &f,
                   std::vector<std::string> args, tt::fs::path *dir)
{
    *dir = tt::scratch(name);
    // Builds from a copy, so f stays unchanged and a test can convert it again with other options.
    tt::write_file(*dir / "prog.cld", fx::coff_file(f).build());
    args.insert(args.begin(), "-q");
    args.push_back("prog.cld");
    return tt::run("romimage", args, *dir);
}

TEST(Romimage, SixteenBitProgramWords)
{
    tt::fs::path d;
    auto r = convert("ri_p16", coff(711, {sec(0, 0, counting(10, 0x1201))}, 0x12), {}, &d);
    ASSERT_EQ(r.rc, 0) << r.err;
    // Count 17 hex is 23 bytes: 2 of address, 20 of data and 1 of checksum. Words go out low byte
    // first, so 0x1201 reads 0112. The entry address 0x12 ends up in the S9 record.
    EXPECT_EQ(checked(tt::slurp(d / "prog.p")),
              "S0030000FC\n"
              "S11700000112021203120412051206120712081209120A12??\n"
              "S9030012??\n");
}

TEST(Romimage, RecordBoundariesAndByteAddressing)
{
    tt::fs::path d;
    auto r = convert("ri_15", coff(711, {sec(0, 0x100, counting(15))}), {}, &d);
    ASSERT_EQ(r.rc, 0) << r.err;
    std::string p = checked(tt::slurp(d / "prog.p"));
    EXPECT_EQ(std::count(p.begin(), p.end(), '\n'), 3);
    // The S0 line takes 11 characters with its newline, so offset 11 is the start of the first
    // data record. Count 21 hex is 33 bytes: 2 + 15 * 2 + 1, a full record.
    EXPECT_EQ(p.substr(11, 8), "S1210100");

    r = convert("ri_16", coff(711, {sec(0, 0x100, counting(16))}), {}, &d);
    p = checked(tt::slurp(d / "prog.p"));
    // The sixteenth word, 0x0010, opens a second record at word address 0x100 + 15 = 0x10F.
    EXPECT_NE(p.find("\nS105010F1000??\n"), std::string::npos) << p;

    r = convert("ri_16b", coff(711, {sec(0, 0x100, counting(16))}), {"-b"}, &d);
    p = checked(tt::slurp(d / "prog.p"));
    EXPECT_EQ(p.substr(11, 8), "S1210200");
    // With -b addresses count bytes: the section starts at 0x100 * 2 = 0x200, and 30 bytes later
    // the second record is at 0x21E.
    EXPECT_NE(p.find("\nS105021E1000??\n"), std::string::npos) << p;
}

TEST(Romimage, AddressLength)
{
    tt::fs::path d;
    auto f = coff(711, {sec(0, 0x10000, {0xABCD})}, 0x10000);
    auto r = convert("ri_s2", f, {}, &d);
    // An address of 0x10000 does not fit in two bytes, so the data record becomes S2 and the end
    // record S8, both with three address bytes.
    EXPECT_EQ(checked(tt::slurp(d / "prog.p")), "S0030000FC\nS206010000CDAB??\nS804010000??\n");
    r = convert("ri_a2", f, {"-a", "2"}, &d);
    // -a 2 forces two address bytes and drops the upper digits: both 0x10000 addresses come out as
    // 0000.
    EXPECT_EQ(checked(tt::slurp(d / "prog.p")), "S0030000FC\nS1050000CDAB??\nS9030000??\n");
    r = convert("ri_a4", coff(711, {sec(0, 0x10, {0xABCD})}), {"-A4"}, &d);
    // Four address bytes give S3 data and S7 end records, even for an address as small as 0x10.
    // The option is accepted here in upper case and with its value attached.
    EXPECT_EQ(checked(tt::slurp(d / "prog.p")), "S0030000FC\nS30700000010CDAB??\nS70500000000??\n");
}

TEST(Romimage, ByteLanesAndTruncation)
{
    tt::fs::path d;
    auto f = coff(709, {sec(0, 0, {0x112233, 0x445566})});
    auto r = convert("ri_m", f, {"-m"}, &d);
    ASSERT_EQ(r.rc, 0) << r.err;
    // Lane 0 takes the low byte of each word, 33 and 66; prog.p1 and prog.p2 take the middle and
    // the high bytes. All three share the word address.
    EXPECT_EQ(checked(tt::slurp(d / "prog.p0")), "S0030000FC\nS10500003366??\nS9030000??\n");
    EXPECT_EQ(checked(tt::slurp(d / "prog.p1")), "S0030000FC\nS10500002255??\nS9030000??\n");
    EXPECT_EQ(checked(tt::slurp(d / "prog.p2")), "S0030000FC\nS10500001144??\nS9030000??\n");
    r = convert("ri_c", f, {"-c"}, &d);
    // -c keeps one byte per word: the high one by default, the low one when -r is added.
    EXPECT_EQ(checked(tt::slurp(d / "prog.p")), "S0030000FC\nS10500001144??\nS9030000??\n");
    r = convert("ri_cr", f, {"-c", "-r"}, &d);
    EXPECT_EQ(checked(tt::slurp(d / "prog.p")), "S0030000FC\nS10500003366??\nS9030000??\n");
}

TEST(Romimage, SingleFileMarksEachSpace)
{
    tt::fs::path d;
    auto r = convert("ri_s", coff(709, {sec(1, 0, {1}), sec(0, 0, {2})}), {"-s"}, &d);
    ASSERT_EQ(r.rc, 0) << r.err;
    // Spaces appear in file order, X before P. The S0 address field names the space, 0001 for X
    // and 0004 for P, and one S9 closes the whole file.
    EXPECT_EQ(checked(tt::slurp(d / "prog.s")), "S0030001FB\nS1060000010000??\nS0030004F8\n"
                                       "S1060000020000??\nS9030000??\n");
    EXPECT_FALSE(tt::fs::exists(d / "prog.x"));
}

TEST(Romimage, LongMemoryWordOrder)
{
    tt::fs::path d;
    // Both bytes of each word are equal, so the expected text shows the order of the words, not
    // that of the bytes within them.
    auto f = coff(714, {sec(3, 0, {0x1111, 0x2222, 0x3333, 0x4444})});
    auto r = convert("ri_l", f, {"-r"}, &d);
    // The load file stores the Y half of a pair first, as the -x case below shows. Here the X half
    // leads, 2222 before 1111; -u restores the stored order.
    EXPECT_EQ(checked(tt::slurp(d / "prog.l")), "S0030000FC\nS10B00002222111144443333??\nS9030000??\n");
    r = convert("ri_lu", f, {"-r", "-u"}, &d);
    EXPECT_EQ(checked(tt::slurp(d / "prog.l")), "S0030000FC\nS10B00001111222233334444??\nS9030000??\n");
    r = convert("ri_lx", f, {"-r", "-x", "-l"}, &d);
    EXPECT_EQ(checked(tt::slurp(d / "prog.x")), "S0030000FC\nS107000022224444??\nS9030000??\n");
    EXPECT_EQ(checked(tt::slurp(d / "prog.y")), "S0030000FC\nS107000011113333??\nS9030000??\n");
    EXPECT_FALSE(tt::fs::exists(d / "prog.l"));
}

TEST(Romimage, ProcessorWidths)
{
    tt::fs::path d;
    // Magic 711 (16-bit) converted as dogwood: 24-bit P words.
    auto r = convert("ri_pd", coff(711, {sec(0, 0, {0x123456})}), {"-p", "dogwood", "-r"}, &d);
    // Three data bytes give count 06; the 16-bit width that goes with magic 711 would give 05.
    EXPECT_EQ(checked(tt::slurp(d / "prog.p")), "S0030000FC\nS1060000123456??\nS9030000??\n");
    // A packed dogwood Y section is written at P width; others at data width.
    r = convert("ri_packed", coff(714, {sec(2, 0, {0x123456}, 0x4000), sec(1, 0, {0x123456})}),
                {"-r"}, &d);
    EXPECT_EQ(checked(tt::slurp(d / "prog.y")), "S0030000FC\nS1060000123456??\nS9030000??\n");
    // X is written at the 16-bit data width, so 0x123456 loses its top byte and leaves 3456.
    EXPECT_EQ(checked(tt::slurp(d / "prog.x")), "S0030000FC\nS10500003456??\nS9030000??\n");
    // Hazel accepts space 16 as X memory.
    r = convert("ri_hazel", coff(710, {sec(16, 0, {1})}), {}, &d);
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(tt::fs::exists(d / "prog.x"));
    // No data in the file: no output at all.
    auto nodata = coff(709, {sec(0, 0, {1, 2})});
    nodata.sections[0].no_raw = true;
    r = convert("ri_nodata", nodata, {}, &d);
    EXPECT_EQ(r.rc, 0);
    EXPECT_FALSE(tt::fs::exists(d / "prog.p"));
}

TEST(Romimage, FillSections)
{
    tt::fs::path d;
    auto r = convert("ri_fill", coff(711, {sec(0, 0, {0xBEEF}, 0x400, 3)}), {"-r"}, &d);
    // The one stored word is written three times in all, not once plus three repeats: 2 + 6 + 1
    // bytes make count 09.
    EXPECT_EQ(checked(tt::slurp(d / "prog.p")), "S0030000FC\nS1090000BEEFBEEFBEEF??\nS9030000??\n");
}

TEST(Romimage, CoffErrors)
{
    struct row {
        const char *name;
        fx::coff_file file;
        std::vector<std::string> args;
        const char *err;
    };
    auto reloc = coff(709, {sec(0, 0, {1})});
    // coff sets the flags to 1; clearing them makes the file count as relocatable, which romimage
    // refuses.
    reloc.flags = 0;
    auto badraw = coff(709, {sec(0, 0, {1})});
    badraw.sections[0].size_override = 0x20000000;
    auto many = coff(709, {sec(0, 0, {1})});
    many.nsections_override = 0x7FFFFFFF;
    // L memory is read in pairs of words, so the third word has no partner.
    auto odd = coff(714, {sec(3, 0, {1, 2, 3})});
    // The rows hold copies of the files, so changes to reloc, badraw, many and odd must be made
    // before this point.
    const row rows[] = {
        {"reloc", reloc, {},
         "romimage: invalid object file type: prog.cld is a relocatable object; romimage converts "
         "COFF load files (.cld) and OMF text load files (.lod)\n"},
        {"magic", coff(720, {}), {},
         "romimage: invalid object file type: prog.cld is no COFF or OMF text load file; romimage "
         "converts COFF load files (.cld) and OMF text load files (.lod)\n"},
        {"cedar16", coff(712, {sec(16, 0, {1})}), {}, "romimage: invalid memory space specifier\n"},
        {"badraw", badraw, {}, "romimage: cannot read raw data in section 1\n"},
        {"many", many, {}, "romimage: cannot read section headers\n"},
        {"oddl", odd, {}, "romimage: data synchronization error\n"},
        {"alen", coff(709, {}), {"-a", "5"}, "romimage: invalid -a command line argument\n"},
        {"tlen", coff(709, {}), {"-t", "1"}, "romimage: invalid -t command line argument\n"},
        {"proc", coff(709, {}), {"-p", "oak"}, "romimage: invalid machine type\n"},
    };
    for (const auto &rw : rows) {
        tt::fs::path d;
        auto r = convert(std::string("ri_err_") + rw.name, rw.file, rw.args, &d);
        EXPECT_EQ(r.rc, 255) << rw.name;
        EXPECT_EQ(r.err, rw.err) << rw.name;
    }
}

TEST(Romimage, UsageCases)
{
    auto d = tt::scratch("ri_usage");
    // No input file, three pairs of options that exclude each other, malformed -o and -a values,
    // and an unknown option. The file a does not exist, so the usage text also shows that the
    // command line is judged first. A well-formed value out of range, such as -a 5, gets its own
    // message instead, as CoffErrors checks.
    const std::vector<std::vector<std::string>> cases = {
        {"-q"}, {"-q", "-s", "-m", "a"}, {"-q", "-c", "-m", "a"}, {"-q", "-b", "-w", "a"},
        {"-q", "-o", "z:10", "a"}, {"-q", "-o", "p10", "a"}, {"-q", "-a", "x", "a"}, {"-q", "-?", "a"},
    };
    for (const auto &args : cases) {
        auto r = tt::run("romimage", args, d);
        EXPECT_EQ(r.rc, 255) << args.size();
        EXPECT_NE(r.err.find("DSP S-Record Conversion Utility  Version 6.3.2 \n"), std::string::npos);
        EXPECT_NE(r.err.find("Usage:  romimage [-blmqrsuwx]"), std::string::npos);
        EXPECT_NE(r.err.find("        x - convert L records to X and Y\n"), std::string::npos);
    }
}

// The processor named in the START record sets the word widths: 24 bits for P, 16 for X. Numbers
// are hexadecimal, so the block count 20 means 32 words. The free text, comment and symbol lines
// leave no trace in the output.
const char lod_text[] =
    "_START MAIN 0000 0000 0000 DSPdogwood 1\n"
    "free text\n"
    "_COMMENT\n"
    "a comment\n"
    "_DATA P 0010\n"
    "000001 000002\n"
    "_SYMBOL P\n"
    "main I 0010\n"
    "_BLOCKDATA X 0 20 1234\n"
    "_END 0010\n";

TEST(Romimage, TextLoadFile)
{
    auto d = tt::scratch("ri_lod");
    tt::write_file(d / "prog.lod", std::string(lod_text));
    // The name is given without its extension; the tool finds prog.lod by itself.
    auto r = tt::run("romimage", {"-q", "prog"}, d);
    ASSERT_EQ(r.rc, 0) << r.err;
    // The program name MAIN goes into the S0 record as ASCII, 4D41494E.
    EXPECT_EQ(checked(tt::slurp(d / "prog.p")),
              "S00700004D41494ED3\nS1090010010000020000??\nS9030010??\n");
    std::string x = tt::slurp(d / "prog.x");
    // The 32 fill words split into records of 15, 15 and 2, at addresses 0, F and 1E.
    EXPECT_NE(x.find("\nS1210000341234"), std::string::npos);
    EXPECT_NE(x.find("\nS121000F341234"), std::string::npos);
    EXPECT_NE(x.find("\nS107001E34123412"), std::string::npos) << x;
}

TEST(Romimage, TextInputsByContent)
{
    auto d = tt::scratch("ri_lod_kind");
    // Another extension: recognised by its first "_"; no END: end record
    // without an address; no START: alder and an S0 without a name.
    tt::write_file(d / "a.txt", std::string("_DATA Y 5 ABCDEF\n"));
    auto r = tt::run("romimage", {"-q", "a.txt"}, d);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(checked(tt::slurp(d / "a.y")), "S0030000FC\nS1060005EFCDAB??\nS901??\n");
    // Without a leading "_" record the content is not taken for a text load file, and this
    // extension does not vouch for it either.
    tt::write_file(d / "b.dat", std::string("no records here\n"));
    r = tt::run("romimage", {"-q", "b.dat"}, d);
    EXPECT_EQ(r.rc, 255);
    EXPECT_EQ(r.err, "romimage: invalid object file type: b.dat is no COFF or OMF text load file; "
                     "romimage converts COFF load files (.cld) and OMF text load files (.lod)\n");
    r = tt::run("romimage", {"-q", "nothing"}, d);
    EXPECT_EQ(r.err, "romimage: cannot open input file nothing\n");
}

TEST(Romimage, TextErrorsCarryLineNumbers)
{
    auto d = tt::scratch("ri_lod_err");
    struct row {
        const char *text, *err;
    } rows[] = {
        {"_START M 1 2 3 DSPdogwood 1\nx\n_DATA L 0\n1 2 3\n_END\n",
         "romimage: at line 5: data synchronization error\n"},
        {"_START M 1 2 3 DSPoak 1\n", "romimage: at line 1: invalid machine type\n"},
        {"_START M 1 2 3 XYZ 1\n", "romimage: at line 1: invalid START record\n"},
        {"\n\n", "romimage: at line 3: no START record\n"},
        {"_START M\nx\n_START M\n", "romimage: at line 3: duplicate START record\n"},
        {"_START M\nx\n_DATA Q 0 1\n", "romimage: at line 3: invalid memory space specifier\n"},
        {"_START M\nx\n_DATA P 0 1G\n", "romimage: at line 3: invalid data value\n"},
        {"_START M\nx\n_BLOCKDATA P 0 Z 1\n", "romimage: at line 3: invalid count value\n"},
        {"_START M\nx\n_FOO\n", "romimage: at line 3: invalid record type\n"},
        {"_START M\nx\n_END _DATA\n", "romimage: at line 3: invalid END record\n"},
    };
    for (const auto &rw : rows) {
        tt::write_file(d / "e.lod", std::string(rw.text));
        auto r = tt::run("romimage", {"-q", "e.lod"}, d);
        EXPECT_EQ(r.rc, 255) << rw.text;
        EXPECT_EQ(r.err, rw.err) << rw.text;
    }
}

// Standard input becomes one stream on standard output, laid out as -s
// lays out its file: each space after a header naming it, one end record.
TEST(Romimage, StandardInputGoesToStandardOutput)
{
    auto d = tt::scratch("ri_stdin");
    // P comes twice with X between, so the output must name P a second time. Without a processor
    // in START, words take three bytes.
    tt::write_file(d / "in", std::string("_START MAIN\nx\n_DATA P 0 000001\n_DATA X 10 5\n"
                                         "_DATA P 1 2\n_END 0\n"));
    auto r = tt::run("romimage", {"-q", "-"}, d, "in");
    EXPECT_EQ(r.rc, 0) << r.err;
    // The S0 address field holds the space and the data field the name MAIN. Both P headers are
    // therefore identical, and a header follows each change of space, not each space once.
    EXPECT_EQ(checked(r.out), "S00700044D41494ECF\nS1060000010000??\n"
                              "S00700014D41494ED2\nS1060010050000??\n"
                              "S00700044D41494ECF\nS1060001020000??\nS9030000??\n");
    EXPECT_EQ(tt::fs::directory_iterator(d)->path().filename(), "in");  // no files
    // Byte lanes cannot share one stream.
    r = tt::run("romimage", {"-q", "-m", "-"}, d, "in");
    EXPECT_EQ(r.rc, 255);
    EXPECT_NE(r.err.find("Usage:"), std::string::npos);
}

// A FIFO given as an input is refused at once, by every utility.
TEST(Romimage, FifoInputsAreRefused)
{
    auto d = tt::scratch("tools_fifo");
    // With no writer on the FIFO, a plain blocking open for reading would wait without end.
    ASSERT_EQ(mkfifo((d / "pipe.cld").c_str(), 0600), 0);
    const std::string bin = std::string(DSP_BINARY_DIR) + "/";
    struct {
        const char *prog;
        int rc;
    } cases[] = {{"romimage", 255}, {"strip", 1}, {"loadsizes", 254}};
    for (auto &k : cases) {
        // If a tool hangs, timeout ends it after 20 seconds and exits with 124, which matches none
        // of the expected statuses.
        auto r = tt::run("/usr/bin/timeout", {"20", bin + k.prog, "-q", "pipe.cld"}, d);
        if (std::string(k.prog) == "loadsizes")
            r = tt::run("/usr/bin/timeout", {"20", bin + k.prog, "pipe.cld"}, d);
        // For loadsizes this is the status of the second run, without -q: it takes exactly one
        // argument, and two would give the usage status 255 instead of 254.
        EXPECT_EQ(r.rc, k.rc) << k.prog << ": " << r.err;
    }
}

// A fill count beyond the memory space is a damaged file: refused with the
// reader's message before anything is written (earlier inputs' files and
// files of the same name from before stay as they were).
TEST(Romimage, DamagedFillCountsWriteNothing)
{
    auto d = tt::scratch("ri_runaway");
    // The P section is sound and comes first; if writing began before all sections were checked,
    // it would already have replaced prog.p when section 2 fails.
    auto fill = coff(714, {sec(0, 0x40, {1, 2}), sec(1, 0, {7}, 0x440, 0xFFFFFFFF)}, 0x40);
    tt::write_file(d / "prog.cld", fx::coff_file(fill).build());
    tt::write_file(d / "prog.p", std::string("old\n"));
    // The count 10001 hex is one more than the 0x10000 words of the space; ok.lod below asks for
    // exactly 0x10000.
    tt::write_file(d / "text.lod",
                   std::string("_DATA P 0 1\n_BLOCKDATA X 0 10001 7\n_END 0\n"));
    tt::write_file(d / "ok.lod", std::string("_DATA P 0 1\n_BLOCKDATA X 0 10000 7\n_END 0\n"));
    struct {
        std::vector<std::string> args;
        const char *err;
    } cases[] = {
        {{"-q", "prog.cld"}, "romimage: invalid block count in section 2\n"},
        {{"-q", "-s", "prog.cld"}, "romimage: invalid block count in section 2\n"},
        {{"-q", "-p", "dogwood", "text.lod"}, "romimage: at line 2: invalid count value\n"},
    };
    for (auto &k : cases) {
        auto r = tt::run("romimage", k.args, d);
        EXPECT_EQ(r.rc, 255) << k.err;
        EXPECT_EQ(r.err, k.err);
        std::vector<std::string> files;
        for (auto &e : tt::fs::directory_iterator(d))
            files.push_back(e.path().filename());
        // Directory iteration has no fixed order, so the names are sorted before they are
        // compared.
        std::sort(files.begin(), files.end());
        // All cases share one directory, so a stray file would fail the later ones too. ok.lod has
        // to be converted after the loop, since its output would break this list.
        EXPECT_EQ(files, (std::vector<std::string>{"ok.lod", "prog.cld", "prog.p", "text.lod"}))
            << k.err;
        EXPECT_EQ(tt::slurp(d / "prog.p"), "old\n");
    }
    // A whole space is fine.
    auto r = tt::run("romimage", {"-q", "-p", "dogwood", "ok.lod"}, d);
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(tt::fs::exists(d / "ok.x"));
}

}  // namespace
