// Ctrl-C as a user presses it at dspsim running a program that never stops
// by itself, in both simulation modes: the first stops the run and the
// session goes on with the next command; a second one before the next
// command ends the program, as the note printed at the first one says.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>

#include "live_program.h"

namespace {

namespace fs = std::filesystem;

class UserBreak : public ::testing::TestWithParam<int> {
  protected:
    // dspsim running the FIR example, which waits at its end for ever.
    void start_run(live::program &sim, const std::string &name) {
        fs::path dir = live::scratch(name + std::to_string(GetParam()));
        fs::copy_file(fs::path(DSP_SOURCE_DIR) / "examples/fir.lod", dir / "fir.lod");
        ASSERT_TRUE(sim.start("dspsim", {"--headless"}, dir));
        sim.type("load fir");
        sim.type("change fast_mode " + std::to_string(GetParam()));
        sim.type("go $40");
        ASSERT_TRUE(sim.wait_for("go $40"));
        usleep(300000);
    }
};

TEST_P(UserBreak, OneCtrlCStopsTheRunAndTheSessionGoesOn) {
    live::program sim;
    start_run(sim, "one_break_");
    sim.send(SIGINT);
    ASSERT_TRUE(sim.wait_for("(Ctrl-C again to end dspsim)")) << sim.seen;
    ASSERT_TRUE(sim.wait_for("{SIMULATION ABORTED}")) << sim.seen;
    sim.type("display off");
    sim.type("display pc");
    sim.type("quit");
    EXPECT_EQ(sim.finish(), 0) << sim.seen;
    EXPECT_NE(sim.seen.find("pc=       {$0051}"), std::string::npos) << sim.seen;
}

TEST_P(UserBreak, ASecondCtrlCBeforeTheNextCommandEndsTheProgram) {
    live::program sim;
    start_run(sim, "two_breaks_");
    sim.send(SIGINT);
    ASSERT_TRUE(sim.wait_for("{SIMULATION ABORTED}")) << sim.seen;
    sim.send(SIGINT);
    usleep(200000);
    // Ended by the interrupt, without a command to end it.
    EXPECT_EQ(sim.finish(10000), 128 + SIGINT) << sim.seen;
}

INSTANTIATE_TEST_SUITE_P(Modes, UserBreak, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &p) {
                             return p.param ? std::string("FastMode") : std::string("Mode0");
                         });

} // namespace

namespace {

// The same in tbdebugcon, waiting for a chip that never stops: the first
// Ctrl-C ends the wait, a second one before the next command ends the
// program.
TEST(UserBreakHardware, ASecondCtrlCEndsTbdebugconWhileAChipRuns) {
    fs::path dir = live::scratch("two_breaks_hw");
    fs::copy_file(fs::path(DSP_SOURCE_DIR) / "examples/fir.lod", dir / "fir.lod");
    live::program relay;
    ASSERT_TRUE(relay.start("relaysim", {"--port", "0", "--port-file", "relay.port"}, dir));
    ASSERT_TRUE(relay.wait_for("listening"));
    std::string port;
    for (int i = 0; i < 250 && port.empty(); i++) {
        port = live::slurp(dir / "relay.port");
        if (port.empty()) usleep(20000);
    }
    ASSERT_FALSE(port.empty());
    while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) port.pop_back();
    live::program con;
    ASSERT_TRUE(con.start("tbdebugcon", {"-d", "SERVER:127.0.0.1:" + port}, dir));
    con.type("load fir");
    con.type("go $40");
    con.type("wait b");
    ASSERT_TRUE(con.wait_for("wait b")) << con.seen;
    usleep(300000);
    con.send(SIGINT);
    usleep(500000);
    con.send(SIGINT);
    usleep(200000);
    EXPECT_EQ(con.finish(10000), 128 + SIGINT) << con.seen;
    relay.send(SIGTERM);
    relay.finish(10000);
}

} // namespace
