// The report writer: number squeezing, text pages and their headers,
// PostScript pages, escapes and control bytes, the font stack, and the
// files of the append mode.  Every PostScript file written here must be
// read by Ghostscript without a complaint.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "prof_fixture.h"
#include "prof_ps_check.h"
#include "profiler/prof_output.h"
#include "profiler/prof_trap.h"

namespace {

struct squeeze_case {
    const char *field;
    const char *shown;
};

TEST(ProfileSqueeze, NumbersFitTheirWidth)
{
    const squeeze_case cases[] = {
        {.field = "44294967295", .shown = "42e8"},
        {.field = "4  42", .shown = "  42"},
        {.field = "41234", .shown = "1234"},
        {.field = "4123456", .shown = "12e4"},
        {.field = "-4123456", .shown = "12e4"},
        {.field = "6 1234567", .shown = "  12e5"},
        {.field = "-61234567 ", .shown = "12e5  "},
        {.field = "-412   ", .shown = "12   "},
        {.field = "43.14159", .shown = "3.14"},
        {.field = "4123.456", .shown = "123"},
        {.field = "40.00001", .shown = "0.00"},
        {.field = "40.0000", .shown = "   0"},
        {.field = "-40.0000", .shown = "0   "},
        {.field = "412345.6", .shown = "12e3"},
        {.field = "4-123456", .shown = "-12e4"},
        {.field = "418446744073709551615", .shown = "18e18"},
    };
    for (const squeeze_case &c : cases)
        EXPECT_EQ(prof_squeeze(c.field), c.shown) << c.field;
}

class ProfileOutput : public ::testing::Test {
  protected:
    prof_test_device t;
    std::string log, ps;
    void SetUp() override
    {
        t.make(0, "dogwood", 1);
        dev_select(0);
        headless_clear();
        prof_fix_clock();
        log = (t.dir / "out.log").string();
        ps = (t.dir / "out.ps").string();
    }
    void TearDown() override
    {
        prof_output_close();
        t.drop();
    }
    std::string file(const std::string &path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

const std::string header_date = "Tue Nov 14 22:13:20 2023";

std::string text_header(int page)
{
    return "Quillon Profiler Version 6.3.9 " + header_date + " prog.cld Page " +
           std::to_string(page) + "\r\n\r\n";
}

int count_of(const std::string &s, const std::string &what)
{
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        n++;
    return n;
}

// A text page is its header and 56 lines: the 59th line feed breaks it.
// The PostScript copy starts a page after its header and 61 lines.
TEST_F(ProfileOutput, PagesBreakAtTheirLineCounts)
{
    prof_output_open("/some/dir/prog.cld", log.c_str(), "w");
    for (int i = 1; i <= 130; i++)
        prof_log_message("line %d\r\n", i);
    prof_output_close();
    std::string expected = text_header(1);
    for (int i = 1; i <= 130; i++) {
        expected += "line " + std::to_string(i) + "\r\n";
        if (i % 57 == 0) {
            expected += "\f\r\n";
            if (i < 130)
                expected += text_header(i / 57 + 1);
        }
    }
    EXPECT_EQ(file(log), expected);

    std::string p = file(ps);
    EXPECT_EQ(count_of(p, "%%Page:"), 3);
    EXPECT_EQ(count_of(p, "sp \r\n"), 3);
    // Page 2 starts after line 61 of page 1 and shows its own header.
    size_t page2 = p.find("%%Page: 2 ");
    ASSERT_NE(page2, std::string::npos);
    EXPECT_NE(p.rfind("(line 61\\015) sh", page2), std::string::npos);
    size_t line62 = p.find("(line 62\\015) sh");
    ASSERT_NE(line62, std::string::npos);
    EXPECT_GT(line62, page2);
    EXPECT_NE(p.find("prog.cld Page 2\\015) sh", page2), std::string::npos);
    // The first page line is ended before the first font.
    EXPECT_NE(p.find("%%EndProlog\r\n\r\n%%Page: 1 \r\n/Courier-Bold 10 nf\r\n"), std::string::npos);
    prof_expect_valid_ps(ps, 3);
}

// Control bytes: text-only, PostScript-only, raw PostScript, columns,
// repeats and rules; outside text never starts a command.
TEST_F(ProfileOutput, ControlBytesAndEscapes)
{
    prof_output_open(nullptr, log.c_str(), "w");
    EXPECT_EQ(headless_transcript().back(), "Warning: No object file loaded");
    prof_log_message("\200text only\r\n");
    prof_log_message("\201ps only\r\n");
    prof_log_message("\202%% raw\r\n");
    prof_log_message("\201\203C%d\203", 62);
    prof_log_message("a\203P.3\203b\203P-4\203c\203N4%4u\203\r\n", 123456u);
    std::string hostile = "(x) \\ \x83N4\x83 caf\xc3\xa9 ;note \x80\x81\x82";
    prof_log_message("%s\r\n", prof_plain_text(hostile.c_str()).c_str());
    prof_log_message("\203P");            // a command cut by the end of the line
    prof_log_message("\r\n\203Q");
    prof_log_message("\r\n");
    prof_output_close();

    std::string text = file(log);
    const std::string head = "Quillon Profiler Version 6.3.9 " + header_date + " (scratch) Page 1\r\n\r\n";
    EXPECT_EQ(text, head + "text only\r\na...b----c12e4\r\n" + hostile + "\r\n\r\n\r\n");
    std::string p = file(ps);
    EXPECT_EQ(p.find("text only"), std::string::npos);
    EXPECT_NE(p.find("(ps only\\015) sh"), std::string::npos);
    EXPECT_NE(p.find("nl % raw\r\n"), std::string::npos);
    EXPECT_NE(p.find("62 sc (a...b) sh \r\n4 da (c12e4\\015) sh"), std::string::npos);
    EXPECT_NE(p.find("(\\(x\\) \\\\ \\203N4\\203 caf\\303\\251 ) sh \r\n/Times-Italic 10 nf\r\n"
                     "(;note \\200\\201\\202\\015) sh \r\nnl /Courier-Bold 10 nf"),
              std::string::npos);
    prof_expect_valid_ps(ps, 1);
}

// A PostScript line keeps 120 characters; the text line keeps them all.
TEST_F(ProfileOutput, LongLinesAreCutInPostScriptOnly)
{
    prof_output_open("prog.cld", log.c_str(), "w");
    std::string longline(500, 'x');
    longline[0] = '(';
    longline[300] = ')';
    prof_log_message("%s\r\n", longline.c_str());
    prof_output_close();
    EXPECT_NE(file(log).find(longline + "\r\n"), std::string::npos);
    std::string p = file(ps);
    EXPECT_NE(p.find("(\\(" + std::string(119, 'x') + ") sh"), std::string::npos);
    prof_expect_valid_ps(ps, 1);
}

TEST_F(ProfileOutput, FontStackLimits)
{
    prof_output_open("prog.cld", log.c_str(), "w"); // pushes the first font
    bool done = prof_trap_run([] {
        for (int i = 0; i < 19; i++)
            prof_ps_font(font_push_size, 8 + i);
    });
    EXPECT_TRUE(done);
    done = prof_trap_run([] { prof_ps_font(font_push_font, 3); });
    EXPECT_FALSE(done);
    done = prof_trap_run([] {
        for (int i = 0; i < 20; i++)
            prof_ps_font(font_pop);
    });
    EXPECT_TRUE(done);
    EXPECT_FALSE(prof_trap_run([] { prof_ps_font(font_pop); }));
    prof_output_close();
    std::string p = file(ps);
    EXPECT_NE(p.find("/Courier-Bold 26 nf"), std::string::npos);
    EXPECT_EQ(p.find("/Courier 26 nf"), std::string::npos);
}

// Appending keeps the text report and writes the PostScript copy anew,
// also when it is missing.
TEST_F(ProfileOutput, AppendModeFiles)
{
    {
        std::ofstream(log, std::ios::binary) << "earlier\r\n";
    }
    prof_output_open("prog.cld", log.c_str(), "r+");
    prof_log_message("later\r\n");
    prof_output_close();
    EXPECT_EQ(file(log), "earlier\r\n" + text_header(1) + "later\r\n");
    std::string first = file(ps);
    prof_expect_valid_ps(ps, 1);
    {
        std::ofstream(ps, std::ios::binary) << first << std::string(5000, '%') << "\r\n";
    }
    prof_output_open("prog.cld", log.c_str(), "r+");
    prof_log_message("later\r\n");
    prof_output_close();
    EXPECT_EQ(file(ps), first);
}

TEST_F(ProfileOutput, AFileThatCannotBeOpenedAbandons)
{
    std::string bad = (t.dir / "none" / "out.log").string();
    EXPECT_FALSE(prof_trap_run([&] { prof_output_open("prog.cld", bad.c_str(), "w"); }));
    EXPECT_EQ(headless_transcript().back(),
              "Warning: Failed to open file " + bad + " (No such file or directory)");
}

} // namespace
