// What the utilities make of the load files the tool set's own examples
// make (OMF text files saved by dspsim), of files they do not take, and of
// their --help, --version and unknown options.
#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

// Every .lod file in examples/: loadsizes counts it, romimage converts it
// (for the dogwood processor, which the files do not name), strip refuses
// it saying what it takes, and leaves it as it was.
TEST(ToolFormats, ExampleLoadFiles)
{
    auto d = tt::scratch("formats_examples");
    int files = 0;
    for (const auto &e : tt::fs::directory_iterator(tt::fs::path(DSP_SOURCE_DIR) / "examples")) {
        if (e.path().extension() != ".lod")
            continue;
        files++;
        const std::string name = e.path().filename().string();
        tt::fs::copy_file(e.path(), d / name, tt::fs::copy_options::overwrite_existing);
        auto r = tt::run("loadsizes", {name}, d);
        EXPECT_EQ(r.rc, 0) << name << r.err;
        EXPECT_EQ(r.out.rfind("filename: " + name + "\n\txsize: ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find(", start addr: "), std::string::npos) << r.out;
        r = tt::run("romimage", {"-q", "-p", "dogwood", name}, d);
        EXPECT_EQ(r.rc, 0) << name << r.err;
        const std::string p = (d / e.path().stem()).string() + ".p";
        r = tt::run(DSP_SREC_INFO, {p}, d);
        EXPECT_EQ(r.rc, 0) << name << r.err;
        const std::string before = tt::slurp(d / name);
        r = tt::run("strip", {"-q", name}, d);
        EXPECT_EQ(r.rc, 1) << name;
        EXPECT_EQ(r.err, "strip: " + name +
                             " is an OMF text load file: strip takes absolute COFF load files (.cld)\n");
        EXPECT_EQ(tt::slurp(d / name), before);
    }
    EXPECT_GE(files, 3);
    // The FIR example word by word: 18 program words from $40, 8 X, 4 Y.
    auto r = tt::run("loadsizes", {"fir.lod"}, d);
    EXPECT_EQ(r.out, "filename: fir.lod\n\txsize: 8, ysize: 4, psize: 18, emsize: 0, dmsize: 0, "
                     "usize: 0, start addr: 40\n");
}

TEST(ToolFormats, LoadsizesCountsTextRecords)
{
    auto d = tt::scratch("formats_lod_sizes");
    struct row {
        const char *name, *text, *out;
    } rows[] = {
        // Blocks count their repeats; an L value is an X and a Y word; a
        // file without an END address has no start address.
        {"blocks", "_DATA p 0 1 2 3\n_BLOCKDATA x 100 20 7\n_DATA l 10 1 2 3 4\n_BLOCKDATA y 0 3 1\n"
                   "_DATA em 10000 5\n_SYMBOL P\nmain I 0000\n_END 0\n",
         "\txsize: 34, ysize: 5, psize: 3, emsize: 1, dmsize: 0, usize: 0, start addr: 0\n"},
        {"noend", "_START M 1 2 3 DSPdogwood 1\nfree text\n_DATA x 0 1\n",
         "\txsize: 1, ysize: 0, psize: 0, emsize: 0, dmsize: 0, usize: 0\n"},
        // The last address of a 16-bit space; the external spaces are wider.
        {"top", "_BLOCKDATA y fff0 10 0\n_BLOCKDATA e0 fffffff0 10 0\n_END 40\n",
         "\txsize: 0, ysize: 16, psize: 0, emsize: 16, dmsize: 0, usize: 0, start addr: 40\n"},
    };
    for (const auto &rw : rows) {
        tt::write_file(d / "t.lod", std::string(rw.text));
        auto r = tt::run("loadsizes", {"t.lod"}, d);
        EXPECT_EQ(r.rc, 0) << rw.name << r.err;
        EXPECT_EQ(r.out, std::string("filename: t.lod\n") + rw.out) << rw.name;
    }
}

// Files a utility does not take are refused with a message that names the
// file and what the utility takes, and the status of the stage.
TEST(ToolFormats, RefusalsSayWhatIsTaken)
{
    auto d = tt::scratch("formats_refused");
    tt::write_file(d / "prog.eld", std::string("\x7f" "ELF\x01\x02\x01\x00 and the rest of a file", 32));
    tt::write_file(d / "notes.txt", std::string("a text file, not a load file\n"));
    tt::write_file(d / "space.lod", std::string("_DATA q 0 1\n"));
    tt::write_file(d / "value.lod", std::string("_DATA p 0 1 zz\n"));
    tt::write_file(d / "past.lod", std::string("_BLOCKDATA y fff0 11 0\n"));
    tt::write_file(d / "m717.cld", fx::coff_file{.magic = 717}.build());
    const std::string ls = "loadsizes reads COFF load files (.cld) and OMF text load files (.lod)";
    const std::string ri = "romimage converts COFF load files (.cld) and OMF text load files (.lod)";
    struct row {
        const char *prog;
        std::vector<std::string> args;
        int rc;
        std::string err;
    } rows[] = {
        {"loadsizes", {"prog.eld"}, 254, "loadsizes: prog.eld is an ELF file: " + ls + "\n"},
        {"loadsizes", {"notes.txt"}, 254, "loadsizes: notes.txt is no COFF or OMF text load file: " + ls + "\n"},
        {"loadsizes", {"m717.cld"}, 254, "loadsizes: m717.cld is no COFF or OMF text load file: " + ls + "\n"},
        {"loadsizes", {"space.lod"}, 251, "loadsizes: space.lod: unknown memory space \"q\" in a record\n"},
        {"loadsizes", {"value.lod"}, 251,
         "loadsizes: value.lod: a record cannot be read (a value that is no hexadecimal number, or a "
         "record cut short)\n"},
        {"loadsizes", {"past.lod"}, 251, "loadsizes: past.lod: a record runs past the end of y memory\n"},
        {"romimage", {"-q", "prog.eld"}, 255,
         "romimage: invalid object file type: prog.eld is an ELF file; " + ri + "\n"},
        {"romimage", {"-q", "notes.txt"}, 255,
         "romimage: invalid object file type: notes.txt is no COFF or OMF text load file; " + ri + "\n"},
        {"strip", {"-q", "prog.eld"}, 1,
         "strip: prog.eld is an ELF file: strip takes absolute COFF load files (.cld)\n"},
    };
    for (const auto &rw : rows) {
        auto r = tt::run(rw.prog, rw.args, d);
        EXPECT_EQ(r.rc, rw.rc) << rw.prog << " " << rw.args.back();
        EXPECT_EQ(r.err, rw.err) << rw.prog << " " << rw.args.back();
        EXPECT_EQ(r.out, "") << rw.prog << " " << rw.args.back();
    }
}

// A block that would run past the top of its memory space is refused (it
// would otherwise be written with a wider address above the space), and no
// output file is left behind; one that ends at the top is converted.
TEST(ToolFormats, RomimageRefusesBlocksPastTheTopOfTheirSpace)
{
    auto d = tt::scratch("formats_past_top");
    const char start[] = "_START M 1 2 3 DSPdogwood 1\nfree text\n";
    struct row {
        const char *text, *err;
    } rows[] = {
        {"_BLOCKDATA Y FFF0 0020 1\n",
         "romimage: at line 3: BLOCKDATA record runs past the end of y memory (address $FFFF)\n"},
        {"_DATA X FFFE 1 2 3\n",
         "romimage: at line 3: DATA record runs past the end of x memory (address $FFFF)\n"},
        {"_DATA L FFFF 1 2 3 4\n",
         "romimage: at line 3: DATA record runs past the end of l memory (address $FFFF)\n"},
        {"_BLOCKDATA P 10000 1 1\n",
         "romimage: at line 3: BLOCKDATA record runs past the end of p memory (address $FFFF)\n"},
        {"_BLOCKDATA Y FFF0 0010 1\n_END 0\n", ""},
        {"_DATA L FFFF 1 2\n_END 0\n", ""},
    };
    for (const auto &rw : rows) {
        for (const auto &e : tt::fs::directory_iterator(d))
            tt::fs::remove(e.path());
        tt::write_file(d / "b.lod", std::string(start) + rw.text);
        auto r = tt::run("romimage", {"-q", "b.lod"}, d);
        EXPECT_EQ(r.err, rw.err) << rw.text;
        EXPECT_EQ(r.rc, *rw.err ? 255 : 0) << rw.text;
        int outputs = 0;
        for (const auto &e : tt::fs::directory_iterator(d))
            outputs += e.path().filename() != "b.lod";
        EXPECT_EQ(outputs, *rw.err ? 0 : 1) << rw.text;
    }
    // A COFF section the same way, and with -x the passes of an L section.
    fx::coff_file f;
    f.magic = 714;
    f.flags = 1;
    f.sections = {tt::section(2, 0xfff8, std::vector<uint32_t>(9, 1), 0)};
    tt::write_file(d / "s.cld", f.build());
    auto r = tt::run("romimage", {"-q", "s.cld"}, d);
    EXPECT_EQ(r.rc, 255);
    EXPECT_EQ(r.err, "romimage: section 1 runs past the end of its memory space\n");
    f.sections = {tt::section(3, 0xfffc, std::vector<uint32_t>(8, 1), 0)};
    tt::write_file(d / "s.cld", f.build());
    r = tt::run("romimage", {"-q", "-x", "s.cld"}, d);
    EXPECT_EQ(r.rc, 0) << r.err;
    f.sections = {tt::section(3, 0xfffc, std::vector<uint32_t>(10, 1), 0)};
    tt::write_file(d / "s.cld", f.build());
    r = tt::run("romimage", {"-q", "-x", "s.cld"}, d);
    EXPECT_EQ(r.rc, 255);
}

// --help and --version print on standard output and end with status 0; an
// unknown option is named, the usage follows, and the status is 2.
TEST(ToolFormats, HelpVersionAndUnknownOptions)
{
    auto d = tt::scratch("formats_options");
    struct row {
        const char *prog;
        const char *usage;    // the usage's first words
        const char *version;  // the version line
    } rows[] = {
        {"romimage", "Usage:  romimage [-blmqrsuwx]", "DSP S-Record Conversion Utility  Version 6.3.2 \n"},
        {"strip", "Usage:  strip [-q] files", "DSP COFF File Strip Utility  Version 6.3 \n"},
        {"loadsizes", "Version 6.3 usage: loadsizes file", "loadsizes  Version 6.3\n"},
    };
    for (const auto &rw : rows) {
        auto r = tt::run(rw.prog, {"--help"}, d);
        EXPECT_EQ(r.rc, 0) << rw.prog;
        EXPECT_EQ(r.out.rfind(rw.usage, 0), 0u) << rw.prog << r.out;
        EXPECT_NE(r.out.find("(.cld)"), std::string::npos) << rw.prog << r.out;
        EXPECT_EQ(r.err, "") << rw.prog;
        r = tt::run(rw.prog, {"--version"}, d);
        EXPECT_EQ(r.rc, 0) << rw.prog;
        EXPECT_EQ(r.out.rfind(rw.version, 0), 0u) << rw.prog << r.out;
        EXPECT_EQ(r.err, "") << rw.prog;
        r = tt::run(rw.prog, {"--frobnicate", "x"}, d);
        EXPECT_EQ(r.rc, 2) << rw.prog;
        EXPECT_EQ(r.err.rfind(std::string(rw.prog) + ": unknown option --frobnicate\n", 0), 0u)
            << rw.prog << r.err;
        EXPECT_NE(r.err.find(rw.usage), std::string::npos) << rw.prog << r.err;
        EXPECT_EQ(r.out, "") << rw.prog;
    }
    // Unknown option letters of the two that take letters.
    auto r = tt::run("romimage", {"-qk", "a"}, d);
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(r.err.find("romimage: unknown option -k\n"), std::string::npos) << r.err;
    r = tt::run("strip", {"-qz", "a"}, d);
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(r.err.find("strip: unknown option -z\n"), std::string::npos) << r.err;
}

} // namespace
