// Write errors of every writer of the session: saves (OMF, COFF, data and
// state files) and the command and session logs, on a full device
// (/dev/full) and under a file-size limit (RLIMIT_FSIZE in a child process
// with SIGXFSZ ignored, so that writes fail with EFBIG).  A failed save
// reports the error and leaves no partial file, and the file it would have
// replaced as it was; a log that fails is closed with a message.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "commands/log_cmd.h"
#include "fe/fe_output.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

namespace {

namespace fs = std::filesystem;

struct WriteErrors : ::testing::Test {
    fs::path dir;

    void SetUp() override
    {
        headless_install(false);
        headless_clear();
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        dev_select(0);
        std::string t = testing::TempDir() + "writeerrXXXXXX";
        dir = mkdtemp(t.data());
        snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s/", dir.c_str());
    }
    void TearDown() override
    {
        run("log off");
        dev_delete_all();
        fs::remove_all(dir);
    }
    void run(const std::string &line) { cmd_run_line(0, line.c_str()); }
    bool printed(const std::string &text) const
    {
        for (const auto &l : headless_transcript())
            if (l == text)
                return true;
        return false;
    }
    std::string slurp(const std::string &name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The names in the directory (temporary files would show here).
    std::string listing() const
    {
        std::string s;
        for (auto &e : fs::directory_iterator(dir))
            s += e.path().filename().string() + " ";
        return s;
    }
    std::string p(const std::string &name) const { return (dir / name).string(); }
};

// In the child: every check that fails is told on stderr; the exit status
// says whether any did.
#define CHILD_CHECK(cond)                                                                          \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            fprintf(stderr, "failed: %s (line %d)\n", #cond, __LINE__);                            \
            bad = 1;                                                                               \
        }                                                                                          \
    } while (0)

} // namespace

TEST_F(WriteErrors, LogsOnAFullDeviceAreClosedWithAMessage)
{
    fs::create_symlink("/dev/full", dir / "full.log");
    fs::create_symlink("/dev/full", dir / "full.cmd");
    run("log s full -a");
    ASSERT_NE(dev_debugs[0]->dev_log, nullptr);
    gui_print_line("a line for the session log");
    EXPECT_EQ(dev_debugs[0]->dev_log, nullptr);
    EXPECT_TRUE(printed("{Error writing session log " + p("full.log") +
                        " (No space left on device): log closed}"));
    run("log c full -a");
    ASSERT_NE(cmd_log_file, nullptr);
    gui_print_line("a line for the command log", 0);
    EXPECT_EQ(cmd_log_file, nullptr);
    EXPECT_TRUE(printed("{Error writing command log " + p("full.cmd") +
                        " (No space left on device): log closed}"));
    headless_clear();
    run("log");
    EXPECT_FALSE(printed("Logging session to:{" + p("full.log") + "}"));
}

// Runs in the child of a death test: limits the file size, then the saves.
void saves_over_the_limit(WriteErrors *t)
{
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &lim);
    int bad = 0;
    const std::string tail = " (File too large)}";
    t->run("save m x:0..$ffff big");
    CHILD_CHECK(t->printed("{Error writing file:" + t->p("big.mat") + tail));
    t->run("save p:0..$ffff big.cld");
    CHILD_CHECK(t->printed("{Error writing file:" + t->p("big.cld") + tail));
    t->run("save p:0..$ffff old -o");
    CHILD_CHECK(t->printed("{Error writing file:" + t->p("old.lod") + tail));
    CHILD_CHECK(t->slurp("old.lod") == "_DATA p 0 1\n_END 0\n");
    t->run("save m x:0..$ffff old -a");
    CHILD_CHECK(t->printed("{Error writing file:" + t->p("old.mat") + tail));
    t->run("save s state");
    CHILD_CHECK(t->printed("{Error writing file:" + t->p("state.sim") + tail));
    // Only the old file: no partial file, no temporary one.
    CHILD_CHECK(t->listing() == "old.lod ");
    if (bad)
        fprintf(stderr, "files: %s\n", t->listing().c_str());
    _exit(bad);
}

void session_log_over_the_limit(WriteErrors *t)
{
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {16 * 1024, 16 * 1024};
    setrlimit(RLIMIT_FSIZE, &lim);
    int bad = 0;
    t->run("log s sess");
    for (int i = 0; i < 2000 && dev_debugs[0]->dev_log; i++)
        gui_print_line("a line of the session that fills the log up to its limit");
    CHILD_CHECK(dev_debugs[0]->dev_log == nullptr);
    CHILD_CHECK(t->printed("{Error writing session log " + t->p("sess.log") +
                           " (File too large): log closed}"));
    CHILD_CHECK(fs::file_size(t->dir / "sess.log") <= 16 * 1024);
    _exit(bad);
}

TEST_F(WriteErrors, SavesUnderAFileSizeLimitLeaveNoPartialFile)
{
    std::ofstream(dir / "old.lod") << "_DATA p 0 1\n_END 0\n";
    EXPECT_EXIT(saves_over_the_limit(this), ::testing::ExitedWithCode(0), "");
}

TEST_F(WriteErrors, ASessionLogOverTheLimitIsClosed)
{
    EXPECT_EXIT(session_log_over_the_limit(this), ::testing::ExitedWithCode(0), "");
}
