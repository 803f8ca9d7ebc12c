// The profile report of programs loaded with their sources: the whole
// text report against an expected file, its PostScript copy read back by
// Ghostscript, the listing with includes and its limit, sources that
// cannot be used, and hostile source text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "prof_load_fixture.h"
#include "prof_ps_check.h"
#include "kernel/mem_store.h"
#include "profiler/prof_output.h"
#include "profiler/prof_report.h"

namespace {

class ProfileReport : public ::testing::Test {
  protected:
    prof_test_device t;
    void SetUp() override
    {
        t.make(0, "dogwood", 1);
        dev_select(0);
        headless_clear();
        prof_fix_clock();
    }
    void TearDown() override
    {
        t.drop();
        prof_refresh_enabled();
    }
    std::string log_path() const { return (t.dir / "prof.log").string(); }
    std::string ps_path() const { return (t.dir / "prof.ps").string(); }
    // Runs the program from its origin to the "end" label, profiled.
    std::string run(const prof_load_file &f, uint32_t origin = 0x40)
    {
        t.start(origin);
        t.profile_on();
        for (int i = 0; i < 1000 && t.st()->pc != f.labels.at("end"); i++)
            t.run_continuous(1);
        EXPECT_EQ(t.st()->pc, f.labels.at("end"));
        t.profile_off();
        std::string text = prof_read_all(log_path());
        // The fixture's directory varies from run to run.
        std::string dir = t.dir.string();
        for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
            text.replace(at, dir.size(), "<dir>");
        return text;
    }
};

// Sums a table of X memory into Y memory in a do-loop and a repeat; the
// table and the result are labelled (the result's range has identical
// rows), one write goes to a location the load file does not define.
const std::vector<std::string> sum_lines = {
    "main:",
    "move #$100,r0 ; the table",
    "clr a",
    "do #3,@loop_end",
    "move x:(r0)+,x0",
    "add x0,a",
    "loop_end:",
    "rep #2",
    "asl a",
    "move a,y:$200",
    "move a,y:$210",
    "move a,x:$300",
    "end:",
    "jmp @end",
};

prof_load_file sum_program(prof_test_device &t)
{
    prof_load_file f = prof_program_file(t, 0x40, sum_lines, "; sum of a table");
    for (uint32_t i = 0; i < 3; i++)
        t.put(space_x, 0x100 + i, 0x10 * (i + 1));
    fx::coff_section table, result;
    table.name = result.name = ".dat";
    table.space = 1;
    table.flags = result.flags = 0x40;
    table.address = 0x100;
    table.words = {0x10, 0x20, 0x30};
    result.space = 2;
    result.address = 0x200;
    result.words = std::vector<uint32_t>(17, 0);
    f.coff.sections.push_back(table);  // 3
    f.coff.sections.push_back(result); // 4
    f.coff.symbols.push_back(fx::coff_sym("table", 0x100, 1, 3, 4, 2, 0));
    f.coff.symbols.push_back(fx::coff_sym("result", 0x200, 2, 4, 4, 2, 0));
    return f;
}

// Compares with an expected file; a differing text is kept beside the
// test program for a look.
void expect_file_text(const std::string &text, const char *name)
{
    std::string want = prof_read_all(std::string(DSP_SOURCE_DIR) + "/tests/profiler/expected/" + name);
    EXPECT_EQ(text, want) << name;
    if (text != want)
        std::ofstream(std::string(DSP_BINARY_DIR) + "/tests/" + name + ".actual", std::ios::binary)
            << text;
}

// Splits into blank-separated words.
std::vector<std::string> words_of(const std::string &s)
{
    std::vector<std::string> w;
    std::istringstream in(s);
    for (std::string x; in >> x;)
        w.push_back(x);
    return w;
}

// The words without the dependency tree, which the text shows as lines
// and the PostScript copy draws: from its title to the coverage listing.
std::vector<std::string> without_trees(std::vector<std::string> w)
{
    auto find = [&](std::initializer_list<const char *> seq) {
        for (size_t i = 0; i + seq.size() <= w.size(); i++)
            if (std::equal(seq.begin(), seq.end(), w.begin() + long(i)))
                return i;
        return w.size();
    };
    size_t from = find({"Subroutine", "Dependency", "Graph"});
    size_t to = find({"Code", "Coverage", "Report"});
    if (from < to && to < w.size())
        w.erase(w.begin() + long(from), w.begin() + long(to));
    return w;
}

// The words a reader of the PostScript copy sees: the text report without
// its page headers, text-only heads and rules.
std::vector<std::string> shown_words(const std::string &text)
{
    std::string kept;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Quillon Profiler", 0) == 0 || line.rfind("\f", 0) == 0)
            continue;
        if (line.rfind("line    address", 0) == 0 || line.find("all/cond") != std::string::npos)
            continue;
        kept += line + "\n";
    }
    std::vector<std::string> w;
    for (const std::string &x : words_of(kept))
        if (x.size() < 2 || x.find_first_not_of('-') != std::string::npos)
            w.push_back(x);
    return w;
}

std::vector<std::string> ps_words(const std::string &extracted)
{
    std::string kept;
    std::istringstream in(extracted);
    for (std::string line; std::getline(in, line);)
        if (line.find("Quillon Profiler") == std::string::npos)
            kept += line + "\n";
    std::vector<std::string> w;
    const std::vector<std::string> heads = {"line", "no.", "address", "loop", "cycles", "cycles/stall",
                                            "pass/cond_pass", "assembly", "source"};
    // The text device names the quote glyph by its typographic form.
    for (size_t at = kept.find("\u2019"); at != std::string::npos; at = kept.find("\u2019", at))
        kept.replace(at, 3, "'");
    std::vector<std::string> all = words_of(kept);
    size_t head_at = 0;
    // The PostScript-only column heads follow the coverage title.
    for (size_t i = 0; i + 1 < all.size(); i++)
        if (all[i] == "Coverage" && all[i + 1] == "Report")
            head_at = i + 2;
    for (size_t i = 0; i < all.size(); i++) {
        if (head_at && i >= head_at && i < head_at + heads.size() && all[i] == heads[i - head_at])
            continue;
        w.push_back(all[i]);
    }
    return w;
}

TEST_F(ProfileReport, FlatReportEqualsTheExpectedTextAndItsCopyReadsTheSame)
{
    prof_load_file f = sum_program(t);
    prof_write_program(t, f);
    std::string text = run(f);
    expect_file_text(text, "sum_flat.log");

    std::string ps = prof_read_all(ps_path());
    int pages = 0;
    for (size_t at = ps.find("%%Page:"); at != std::string::npos; at = ps.find("%%Page:", at + 1))
        pages++;
    EXPECT_GT(pages, 5);
    prof_expect_valid_ps(ps_path(), pages);
    std::filesystem::copy_file(ps_path(), std::string(DSP_BINARY_DIR) + "/tests/profiler_report_sample.ps",
                               std::filesystem::copy_options::overwrite_existing);
    std::string shown = prof_ps_text(ps_path());
    std::ofstream(std::string(DSP_BINARY_DIR) + "/tests/profiler_report_sample.txt") << shown;
    std::string dir = t.dir.string();
    for (size_t at = shown.find(dir); at != std::string::npos; at = shown.find(dir, at))
        shown.replace(at, dir.size(), "<dir>");
    std::vector<std::string> read = without_trees(ps_words(shown)),
                             written = without_trees(shown_words(text));
    size_t i = 0;
    while (i < read.size() && i < written.size() && read[i] == written[i])
        i++;
    EXPECT_EQ(i, written.size()) << "PostScript shows " << (i < read.size() ? read[i] : "(end)")
                                 << " where the text has "
                                 << (i < written.size() ? written[i] : "(end)") << " at word " << i;
    EXPECT_EQ(read.size(), written.size());

    // A picture of the first pages for a person to look at.
    std::string png = std::string(DSP_BINARY_DIR) + "/tests/profiler_report_sample.png";
    EXPECT_EQ(prof_shell(std::string(DSP_GS) + " -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=png16m " +
                         "-r60 -dLastPage=1 -sOutputFile=" + prof_quote(png) + " " +
                         prof_quote(ps_path()) + " 2>/dev/null"),
              0);
}

TEST_F(ProfileReport, NothingExecutedGivesTheStaticReport)
{
    prof_load_file f = sum_program(t);
    prof_write_program(t, f);
    t.profile_on();
    t.profile_off();
    std::string text = prof_read_all(log_path());
    EXPECT_NE(text.find("\r\nNo instructions executed - Static report only\r\n"), std::string::npos);
    for (const char *dynamic_only : {"Dynamic\r\n", "Data memory references", "Symbol memory",
                                     "d y n a m i c", "Parallel move instruction dynamic",
                                     "addressing mode", "Code Coverage"})
        EXPECT_EQ(text.find(dynamic_only), std::string::npos) << dynamic_only;
    for (const char *section : {"Basic Profile", "sorted alphabetically", "sorted by percentage",
                                "Do-Loops Instruction", "Instruction moves breakdown"})
        EXPECT_NE(text.find(section), std::string::npos) << section;
    EXPECT_NE(text.find("  TOTAL               11    100.00\r\n"), std::string::npos);
    prof_expect_valid_ps(ps_path(), 6);
}

// The listing with a nesting limit follows an include, and a line of more
// records than the limit shows the first ones and "<....>".
TEST_F(ProfileReport, NestedListingFollowsIncludes)
{
    prof_load_file f = prof_program_file(
        t, 0x40, {"main:", "nop", "nop", "nop", "nop", "end:", "jmp @end"}, ";## nested 2");
    // The source as the assembler saw it: an include passed on the way to
    // line 5, which made three instructions.
    std::string inc = (t.dir / "inc.asm").string();
    std::ofstream(inc) << "; included\n\tmove\t#1,x0\n";
    prof_set_mtime(inc, prof_fixture_source_time);
    std::ofstream(f.source_path) << ";## nested 2\nmain\n\tnop\n\tinclude 'inc.asm'\n"
                                    "\tnop\t; three\nend\n\tjmp\tend\n";
    f.coff.sections[1].lines = {{0x40, 0, 3}, {0x41, 0, 5}, {0x42, 0, 5}, {0x43, 0, 5}, {0x44, 0, 7}};
    prof_write_program(t, f);
    std::string text = run(f);
    size_t cov = text.find("Code Coverage Report");
    ASSERT_NE(cov, std::string::npos);
    expect_file_text(text.substr(cov), "nested_listing.log");
    prof_expect_valid_ps(ps_path(), 12);
}

// A listing abandoned on the way (here: no memory for walking the
// instruction records) ends the section with a note; what came before
// stays, and the PostScript copy is still whole.
TEST_F(ProfileReport, AFailedListingIsAborted)
{
    prof_load_file f = sum_program(t);
    prof_write_program(t, f);
    t.start(0x40);
    t.profile_on();
    t.run_continuous(3);
    std::string path = (t.dir / "cov.log").string();
    prof_output_open(f.coff_path.c_str(), path.c_str(), "w");
    dsp_alloc_fail_count = 1;
    prof_report_coverage(t.data());
    dsp_alloc_fail_count = 0;
    prof_output_close();
    std::string text = prof_read_all(path);
    EXPECT_NE(text.find("Code Coverage Report\r\n"), std::string::npos);
    std::string end = "all/cond   \r\n\r\n\r\nCode coverage report aborted\r\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    prof_expect_valid_ps((t.dir / "cov.ps").string(), 1);
    t.profile_off(); // out of memory now: no report, and no "Done."
    EXPECT_EQ(headless_transcript().back(), "Warning: Profiler file not generated");
}

struct unusable_case {
    const char *name;
    const char *warning;
};

// A source that is missing, newer than the load file or a C source is
// reconstructed from the disassembly, with a warning in the report.
TEST_F(ProfileReport, UnusableSourcesAreReconstructed)
{
    const unusable_case cases[] = {
        {.name = "missing", .warning = "Warning: Failed to open file <dir>/prog.asm\r\n"},
        {.name = "newer", .warning = "Warning: Source file <dir>/prog.asm more recent than executable\r\n"},
    };
    for (const unusable_case &c : cases) {
        SCOPED_TRACE(c.name);
        prof_load_file f = sum_program(t);
        prof_write_program(t, f);
        if (std::string(c.name) == "missing")
            std::filesystem::remove(f.source_path);
        else
            prof_set_mtime(f.source_path, prof_fixture_object_time + 60);
        std::string text = run(f);
        std::string listing = text.substr(text.find("Code Coverage Report"));
        EXPECT_NE(listing.find(c.warning), std::string::npos) << listing;
        EXPECT_NE(listing.find("****** RECONSTRUCT file '<dir>/prog.asm'\r\n"), std::string::npos);
        EXPECT_NE(listing.find("//      clr a \r\n"), std::string::npos) << listing;
        EXPECT_NE(listing.find("****** END file '<dir>/prog.asm'\r\n"), std::string::npos);
    }
}

// Parentheses, backslashes, a control byte, UTF-8, a 500-character line
// and an empty line in the source: the text report shows them as they are and the
// PostScript copy stays readable.
TEST_F(ProfileReport, HostileSourceText)
{
    prof_load_file f = prof_program_file(t, 0x40, {"main:", "nop", "nop", "nop", "end:", "jmp @end"});
    std::string long_comment = "; " + std::string(500, 'w');
    const std::vector<std::string> src = {
        "main",
        "\tnop\t; (unbalanced ( and \\ backslash \\",
        std::string("\tnop\t; a control byte \x83N4\x83 here ) and \\)"),
        "\tnop\t; caf\xc3\xa9 \xe2\x82\xac " + long_comment,
        "",
        "\tjmp\tend",
    };
    {
        std::ofstream out(f.source_path, std::ios::binary);
        for (const std::string &l : src)
            out << l << "\n";
    }
    prof_write_program(t, f);
    std::string text = run(f);
    for (size_t i = 1; i < 4; i++)
        EXPECT_NE(text.find("[000" + std::to_string(i + 1) + "]  000") , std::string::npos);
    // An empty line is a line like any other: the source goes on after it.
    EXPECT_NE(text.find("[0005]" + std::string(40, ' ') + "\r\n[0006]  000043"), std::string::npos);
    EXPECT_EQ(text.find("Failed to read"), std::string::npos);
    for (size_t i = 1; i < src.size(); i++) {
        std::string shown = src[i];
        for (size_t at = shown.find('\t'); at != std::string::npos; at = shown.find('\t'))
            shown.replace(at, 1, 8, ' ');
        EXPECT_NE(text.find(shown + "\r\n"), std::string::npos) << shown;
    }
    std::string ps = prof_read_all(ps_path());
    int pages = 0;
    for (size_t at = ps.find("%%Page:"); at != std::string::npos; at = ps.find("%%Page:", at + 1))
        pages++;
    prof_expect_valid_ps(ps_path(), pages);
}

} // namespace
