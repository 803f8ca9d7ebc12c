// What dspsim does to files when things go wrong around it, run as a user
// runs it: a Ctrl-C in the middle of a large load, a disk that fills up
// under a profile report and a saved session, a state file from someone
// else whose breakpoints run commands, and SIGTERM or SIGHUP in the middle
// of a save.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "live_program.h"

namespace {

namespace fs = std::filesystem;

bool has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// The files a save leaves when it is cut short: its hidden temporary file
// (".name.XXXXXX") and the profiles' side file ("pf" and six characters).
bool leftovers(const fs::path &dir) {
    for (const auto &e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n[0] == '.' || (n.size() == 8 && n.compare(0, 2, "pf") == 0)) return true;
    }
    return false;
}

// A large text load file: 40 runs over all of x memory, run k writing the
// value k, so that x ends up all 40 when the whole file is loaded, and
// shows a mixture when only a part is.
void write_large_load(const fs::path &file) {
    std::ofstream out(file);
    for (int k = 1; k <= 40; k++) {
        out << "_DATA X 0";
        for (int i = 0; i < 0x10000; i++)
            out << (i % 16 ? " " : "\n") << std::hex << k;
        out << "\n";
    }
    out << "_END 0\n";
}

// Ctrl-C while a large load is read: the load is all or nothing.  Broken
// off while the file is read, it says "load interrupted" and writes
// nothing; a break that comes once the checked writing has begun lets it
// complete.  Either way no part of the file is in memory alone.
TEST(FileSafety, CtrlCDuringALargeLoadLoadsAllOrNothing) {
    fs::path dir = live::scratch("ctrl_c_load");
    write_large_load(dir / "big.lod");
    live::program sim;
    ASSERT_TRUE(sim.start("dspsim", {}, dir));
    sim.type("load big");
    ASSERT_TRUE(sim.wait_for("Loading file:"));
    usleep(20000);
    sim.send(SIGINT);
    sim.type("display x:0");
    sim.type("display x:$8000");
    sim.type("display x:$ffff");
    sim.type("quit");
    EXPECT_EQ(sim.finish(), 0) << sim.seen;
    const bool interrupted = has(sim.seen, "{load interrupted}");
    const std::string value = interrupted ? "$0000" : "$0028";
    for (const char *a : {"x:$0000=", "x:$8000=", "x:$ffff="})
        EXPECT_TRUE(has(sim.seen, std::string(a) + "          " + value)) << a << "\n" << sim.seen;
    EXPECT_FALSE(has(sim.seen, "Error reading input file")) << sim.seen;
}

// A full disk (a file size limit here) under a profile report and a saved
// session: each reports the error with its reason and no "Done."; the
// older report and no partial or temporary file are left.
TEST(FileSafety, AFullDiskKeepsTheOlderReportAndSaysWhy) {
    fs::path dir = live::scratch("full_disk");
    fs::copy_file(fs::path(DSP_SOURCE_DIR) / "tests/e2e/cdb_multi.cld", dir / "cdb_multi.cld");
    std::ofstream(dir / "prof.log") << "an older report\n";
    std::ofstream(dir / "prof.ps") << "%!PS an older copy\n";
    std::ofstream(dir / "prog.cmd") << "load cdb_multi\n"
                                       "change fast_mode 1\n"
                                       "display off\n"
                                       "break #2 pc==$119\n"
                                       "log p prof -o\n"
                                       "go\n"
                                       "log off p\n";
    live::program sim;
    ASSERT_TRUE(sim.start("dspsim", {}, dir, {.file_size_limit = 8192}));
    sim.type("prog");
    sim.type("save s state");
    sim.type("quit");
    EXPECT_EQ(sim.finish(), 0) << sim.seen;
    EXPECT_TRUE(has(sim.seen, "Generating profile. Please wait...\n{Error writing file:./prof.log (File too "
                              "large)}\n"))
        << sim.seen;
    EXPECT_TRUE(has(sim.seen, "{Error writing file:./state.sim (File too large)}")) << sim.seen;
    EXPECT_EQ(live::slurp(dir / "prof.log"), "an older report\n");
    EXPECT_EQ(live::slurp(dir / "prof.ps"), "%!PS an older copy\n");
    EXPECT_FALSE(fs::exists(dir / "state.sim"));
    EXPECT_FALSE(leftovers(dir)) << live::listing(dir);
}

// A session whose breakpoint runs a shell command, and that writes an
// output file, saved as a state file.
void save_session_with_commands(const fs::path &dir) {
    std::ofstream(dir / "make.cmd") << "asm p:$40 nop\n"
                                       "asm p:$41 nop\n"
                                       "asm p:$42 jmp $42\n"
                                       "break #1 pc==$41 x system touch ran_it\n"
                                       "break #2 pc==$42\n"
                                       "output x:$10 written\n"
                                       "save s trusted\n";
    live::program maker;
    ASSERT_TRUE(maker.start("dspsim", {"make.cmd"}, dir));
    ASSERT_EQ(maker.finish(), 0) << maker.seen;
    ASSERT_TRUE(fs::exists(dir / "trusted.sim")) << maker.seen;
}

// Loaded at a terminal, the state file lists the commands its breakpoints
// run and asks: "y" restores them enabled (and the command runs at the
// breakpoint), "n" restores them disabled.  Either way the files it
// reopens for writing are named.
TEST(FileSafety, StateFileCommandsRunOnlyWhenConfirmedAtATerminal) {
    for (const char *answer : {"y", "n"}) {
        SCOPED_TRACE(answer);
        fs::path dir = live::scratch(std::string("state_terminal_") + answer);
        save_session_with_commands(dir);
        live::program sim;
        ASSERT_TRUE(sim.start("dspsim", {}, dir, {.terminal = true}));
        sim.type("load s trusted");
        ASSERT_TRUE(sim.wait_for("Restore these breakpoints enabled?")) << sim.seen;
        EXPECT_TRUE(has(sim.seen, "The state file has breakpoints that run commands:")) << sim.seen;
        EXPECT_TRUE(has(sim.seen, "  dv0 breakpoint #1: system touch ran_it")) << sim.seen;
        EXPECT_TRUE(has(sim.seen, "Reopened for writing: ")) << sim.seen;
        sim.type(answer);
        sim.type("go $40");
        const bool yes = answer[0] == 'y';
        if (yes) {
            // The command runs (and the shell command waits for a key),
            // then the breakpoint halts.
            ASSERT_TRUE(sim.wait_for("Type return to continue:")) << sim.seen;
            sim.type("");
            ASSERT_TRUE(sim.wait_for("Break #1")) << sim.seen;
        } else {
            ASSERT_TRUE(sim.wait_for("Break #2")) << sim.seen;
        }
        sim.type("quit");
        EXPECT_EQ(sim.finish(), 0) << sim.seen;
        EXPECT_EQ(fs::exists(dir / "ran_it"), yes) << sim.seen;
        EXPECT_EQ(has(sim.seen, "restored disabled"), !yes) << sim.seen;
    }
}

// Without a terminal (a command file here) nothing is asked: the command
// breakpoints come back disabled with a warning that names them and says
// how to enable them, and nothing runs until the user does.
TEST(FileSafety, StateFileCommandsComeBackDisabledFromACommandFile) {
    fs::path dir = live::scratch("state_command_file");
    save_session_with_commands(dir);
    std::ofstream(dir / "use.cmd") << "load s trusted\n"
                                      "go $40\n"
                                      "system ls ran_it\n"
                                      "break #1 e\n"
                                      "go $40\n";
    live::program sim;
    ASSERT_TRUE(sim.start("dspsim", {"use.cmd"}, dir));
    EXPECT_EQ(sim.finish(), 0) << sim.seen;
    EXPECT_FALSE(has(sim.seen, "Restore these breakpoints enabled?")) << sim.seen;
    EXPECT_TRUE(has(sim.seen, "{Warning: breakpoint #1 of dv0 runs \"system touch ran_it\": restored "
                              "disabled (\"break #1 e\" on dv0 enables it)}"))
        << sim.seen;
    EXPECT_TRUE(has(sim.seen, "No such file")) << sim.seen; // the first run ran nothing
    EXPECT_TRUE(fs::exists(dir / "ran_it")) << sim.seen;     // enabled, it runs
}

// SIGTERM or SIGHUP when a save's output is complete but not yet in
// place (its temporary file being flushed): the program ends, and neither
// the temporary file nor the profiles' side file is left; the state file
// saved before stays as it was.
TEST(FileSafety, SignalDuringASaveLeavesNoPartialFile) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        fs::path dir = live::scratch("signal_save_" + std::to_string(sig));
        std::ofstream(dir / "state.sim") << "an older state\n";
        std::ofstream(dir / "save.cmd") << "asm p:$40 nop\n"
                                           "log p prof\n"
                                           "save s state -o\n";
        live::program sim;
        ASSERT_TRUE(sim.start("dspsim", {"save.cmd"}, dir,
                              {.env = {"LD_PRELOAD=" FSYNC_SHIM, "FSYNC_SIGNAL=" + std::to_string(sig),
                                       "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"}}));
        EXPECT_EQ(sim.finish(), 128 + sig) << sim.seen;
        EXPECT_EQ(live::slurp(dir / "state.sim"), "an older state\n");
        EXPECT_FALSE(leftovers(dir)) << live::listing(dir);
    }
}

} // namespace
