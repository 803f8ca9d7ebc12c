// Independent readers of the profiler's PostScript reports: Ghostscript
// must read the file without a word on stderr, and the PDF it makes must
// have as many pages as the file has page comments.  The report's clock
// is fixed for exact expected texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "profiler/prof_output.h"

inline void prof_fix_clock()
{
    setenv("TZ", "UTC", 1);
    tzset();
    prof_clock = [] { return time_t(1700000000); };
}

inline std::string prof_read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs a shell line; its exit status.
inline int prof_shell(const std::string &line)
{
    int rc = system(line.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

inline std::string prof_quote(const std::string &s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// What Ghostscript's text device extracts from the file.
inline std::string prof_ps_text(const std::string &ps)
{
    std::string out = ps + ".txt";
    int rc = prof_shell(std::string(DSP_GS) + " -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=txtwrite " +
                        "-sOutputFile=" + prof_quote(out) + " " + prof_quote(ps) + " 2>/dev/null");
    EXPECT_EQ(rc, 0);
    return prof_read_all(out);
}

inline void prof_expect_valid_ps(const std::string &ps, int pages)
{
    std::string err = ps + ".err", pdf = ps + ".pdf", info = ps + ".info";
    int rc = prof_shell(std::string(DSP_GS) + " -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage " +
                        prof_quote(ps) + " >/dev/null 2>" + prof_quote(err));
    EXPECT_EQ(rc, 0) << ps;
    EXPECT_EQ(prof_read_all(err), "") << ps;
    std::string text = prof_read_all(ps);
    int comments = 0;
    for (size_t at = text.find("%%Page:"); at != std::string::npos; at = text.find("%%Page:", at + 1))
        comments++;
    EXPECT_EQ(comments, pages) << ps;
    rc = prof_shell(std::string(DSP_PS2PDF) + " " + prof_quote(ps) + " " + prof_quote(pdf) +
                    " 2>/dev/null && " + DSP_PDFINFO + " " + prof_quote(pdf) + " >" +
                    prof_quote(info));
    EXPECT_EQ(rc, 0) << ps;
    std::string shown = prof_read_all(info);
    size_t at = shown.find("Pages:");
    ASSERT_NE(at, std::string::npos) << shown;
    EXPECT_EQ(atoi(shown.c_str() + at + 6), pages) << ps;
}
