// The life of a profile through the log command: the report file and its
// open mode, a profile restarted, the profiler missing, the messages and
// the files the profiler opens.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "prof_fixture.h"
#include "prof_ps_check.h"
#include "profiler/prof_report.h"
#include "profiler/prof_trap.h"

namespace {

// Drives device 0 through the log command or direct profiler calls, then checks three results: the
// profile data held by the device, the lines in the transcript and the bytes on disk. Opening a
// profile gives the device its data, and ending it writes the report and takes the data away, so
// each test reads the data before the end and the file after it. Profiler availability and the
// transcript are global, so they are reset around the tests.
class ProfileSession : public ::testing::Test {
  protected:
    prof_test_device t;
    void SetUp() override
    {
        t.make(0, "dogwood", 1);
        dev_select(0);
        prof_available = 1;
        headless_clear();
        // Reports of separate runs are compared byte for byte, so the time must not differ between
        // them.
        prof_fix_clock();
    }
    void TearDown() override
    {
        prof_available = 1;
        t.drop();
        // Comes after the drop, so that the global flag no longer reflects a profile a test left
        // open.
        prof_refresh_enabled();
    }
    // Binary mode keeps the \r\n pairs the tests look for. A file that cannot be opened reads as
    // an empty string.
    std::string file(const char *name) const
    {
        std::ifstream in(t.dir / name, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Matches a whole line, not a part of one, among everything printed since the last clear.
    bool printed(const std::string &line) const
    {
        for (const std::string &l : headless_transcript())
            if (l == line)
                return true;
        return false;
    }
};

TEST_F(ProfileSession, NothingExecutedGivesTheStaticReportAndAppendKeepsTheFile)
{
    ASSERT_EQ(cmd_log_profile("prof", 0), 1);
    EXPECT_TRUE(printed("Output profile:" + (t.dir / "prof.log").string()));
    EXPECT_TRUE(printed("Initializing profiler. Please wait..."));
    EXPECT_TRUE(prof_enabled);
    ASSERT_NE(t.data(), nullptr);
    EXPECT_EQ(t.data()->state, ps_started);
    EXPECT_STREQ(t.data()->file_mode, "w");
    cmd_log_profile_off();
    EXPECT_TRUE(printed("Generating profile. Please wait..."));
    EXPECT_FALSE(prof_enabled);
    EXPECT_EQ(t.data(), nullptr);
    const std::string report = file("prof.log");
    EXPECT_NE(report.find("\r\nNo instructions executed - Static report only\r\n"),
              std::string::npos);

    ASSERT_EQ(cmd_log_profile("prof", 1), 1); // -a
    EXPECT_STREQ(t.data()->file_mode, "r+");
    cmd_log_profile_off();
    // The clock and the empty run are the same, so appending yields exactly the first report
    // twice.
    EXPECT_EQ(file("prof.log"), report + report);

    ASSERT_EQ(cmd_log_profile("prof", 3), 1); // -o
    cmd_log_profile_off();
    // The file held two reports before this run; one is left, so the old contents were discarded.
    EXPECT_EQ(file("prof.log"), report);
}

// "log p" again drops the open profile and starts afresh.
TEST_F(ProfileSession, ARestartDropsTheOpenProfile)
{
    t.assemble(0x40, {"nop", "nop", "end:", "jmp @end"});
    t.start(0x40);
    t.profile_on();
    t.run_boundaries(2);
    // The count must be nonzero here, or the zero after the restart would prove nothing.
    ASSERT_EQ(prof_counter(t.data(), pc_dynamic_insns), 2u);
    t.profile_on();
    EXPECT_EQ(t.data()->state, ps_started);
    EXPECT_EQ(prof_counter(t.data(), pc_dynamic_insns), 0u);
    EXPECT_EQ(t.prof().last_pc, t.st()->pc);
}

TEST_F(ProfileSession, WithoutAProfilerLogPRefuses)
{
    prof_available = 0;
    EXPECT_EQ(cmd_log_profile("prof", 0), 0);
    EXPECT_TRUE(printed("{Profiler not available in this simulator}"));
    EXPECT_FALSE(t.prof().enabled);
    EXPECT_EQ(cmd_log_profile_off(), 1);
}

TEST_F(ProfileSession, MessagesByLevel)
{
    prof_report_message(prof_msg_warn, "seen %d", 5);
    EXPECT_TRUE(printed("Warning: seen 5"));
    prof_report_message(prof_msg_error, "bad");
    EXPECT_TRUE(printed("Error: bad"));
    bool went_on = false;
    // The abandon level does not return to its caller: control leaves the lambda and prof_trap_run
    // gives false.
    bool done = prof_trap_run([&] {
        prof_report_message(prof_msg_abandon, "stop here");
        went_on = true;
    });
    EXPECT_FALSE(done);
    EXPECT_FALSE(went_on);
    EXPECT_TRUE(printed("Warning: stop here"));
    // Level 3 goes into the report being written.
    prof_data d{};
    prof_arena_create(&d.arena, 64);
    // output_path holds only a pointer, so the string needs a name that outlives the report.
    std::string path = (t.dir / "msg.log").string();
    d.output_path = path.c_str();
    d.file_mode = "w";
    prof_report_open(&d);
    prof_report_message(prof_msg_report, "in the %s", "report");
    prof_report_close();
    prof_arena_free(d.arena.first);
    std::string report = file("msg.log");
    // The header ends at the first blank line; adding 4 skips its \r\n\r\n, and the message must
    // be all that follows.
    EXPECT_EQ(report.substr(report.find("\r\n\r\n") + 4), "Warning: in the report\r\n");
    EXPECT_FALSE(printed("Warning: in the report"));
}

TEST_F(ProfileSession, OpeningFiles)
{
    // The dot in the directory name checks that only the last path component is searched for an
    // extension: sub.v1/metrics becomes sub.v1/metrics.ps, not sub.ps.
    std::string base = (t.dir / "sub.v1").string();
    std::filesystem::create_directories(base);
    // A path longer than 256 characters is used whole.
    std::string deep = base + "/" + std::string(150, 'a') + "/" + std::string(150, 'b');
    std::filesystem::create_directories(deep);
    struct open_case {
        std::string path;
        const char *ext;
        std::string made;
    };
    const open_case cases[] = {
        {.path = base + "/metrics.log", .ext = ".ps", .made = base + "/metrics.ps"},
        {.path = base + "/metrics", .ext = ".ps", .made = base + "/metrics.ps"},
        {.path = base + "/plain", .ext = nullptr, .made = base + "/plain"},
        {.path = deep + "/metrics.log", .ext = ".ps", .made = deep + "/metrics.ps"},
    };
    for (const open_case &c : cases) {
        FILE *f = prof_open_file(c.path.c_str(), "w", c.ext, prof_msg_warn);
        ASSERT_NE(f, nullptr) << c.path;
        fclose(f);
        EXPECT_TRUE(std::filesystem::exists(c.made)) << c.made;
    }
    int64_t mtime = 0;
    FILE *r = prof_open_file((base + "/plain").c_str(), "r", nullptr, prof_msg_warn, &mtime);
    ASSERT_NE(r, nullptr);
    fclose(r);
    EXPECT_GT(mtime, 0);
    std::string missing = base + "/none/x.log";
    EXPECT_EQ(prof_open_file(missing.c_str(), "w", nullptr, prof_msg_warn), nullptr);
    EXPECT_TRUE(printed("Warning: Failed to open file " + missing));
}

} // namespace
