// A state file saved while a program runs on any device type, in either
// mode (instructions in flight in the cycle-accurate model), continues
// exactly as the uninterrupted run: the FIR filter of the examples (a do
// loop around a repeated mac, stores, a wait loop at its end) is saved
// after k cycles, run on, and saved again; the first file, read back in a
// fresh session and run on as many cycles, saves the same text (registers
// of both groups, memory, pins and bus words, history, counters, the
// pipeline's own state).
#include "sim_state_fixture.h"

#include <string>

#include "commands/sim_state.h"
#include "fe/fe_output.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/sim_mode.h"

namespace {

struct StateStream : SimStateSession {
    int was_present = 0;

    void SetUp() override {
        SimStateSession::SetUp();
        was_present = pipe_cycle_model_present;
        pipe_cycle_model_present = 1;
    }
    void TearDown() override {
        SimStateSession::TearDown();
        pipe_cycle_model_present = was_present;
    }

    // Device 0 of `type` with the filter loaded, in mode `fast`, running
    // from its start through the per-cycle driver.
    void start(const char *type, int fast) {
        ASSERT_EQ(dev_create(0, type), 1);
        dev_select(0);
        const std::string lod = std::string(DSP_SOURCE_DIR) + "/examples/fir.lod";
        run(("load " + lod).c_str());
        run(fast ? "change fast_mode 1" : "change fast_mode 0");
        run("change pc $40");
        dev_make_current(0);
        dev_clear_run_state();
        cycle_ctx_of(dev_states[0]->reg_blocks[0])->step_skip = 0;
        dev_debug *d = dev_debugs[0];
        d->run_count = 1;
        d->run_stop_mode = 0;
        d->halt_at_breaks = 1;
        d->running = 1;
    }

    static void cycles(int n) {
        for (int i = 0; i < n; i++)
            dev_step_cycle(0);
    }

    std::string saved(const char *name) {
        EXPECT_EQ(sim_state_write(name, 0, 0), 0);
        return without_rings(slurp(name));
    }
};

TEST_F(StateStream, SavedMidStreamContinuesAsTheUninterruptedRun) {
    // Stops inside the set-up, the first turn's repeated mac, the loop's
    // end and a later turn, on every device type; the run goes on to the
    // wait at the end.
    const int stops[] = {5, 17, 46, 95};
    const int after = 160;
    for (const char *type : {"dogwood", "dogwood-a", "dogwood-b", "dogwood-c", "dogwood-d",
                             "dogwood-e", "dogwood-f", "dogwood-g", "dogwood-h", "dogwood-i",
                             "dogwood-j", "dogwood-k", "dogwood-m", "dogwood-p", "dogwood-q"}) {
        for (int fast : {0, 1}) {
            for (int k : stops) {
                SCOPED_TRACE(std::string(type) + (fast ? " fast mode" : " mode 0") + ", saved after " +
                             std::to_string(k) + " cycles");
                start(type, fast);
                cycles(k);
                ASSERT_EQ(sim_state_write("mid.sim", 0, 0), 0);
                cycles(after);
                const std::string whole = saved("whole.sim");
                ASSERT_NE(dev_states[0]->cycle_count, 0u);
                dev_delete_all();

                ASSERT_EQ(sim_state_read("mid.sim"), 0) << gui_last_error;
                ASSERT_NE(dev_states[0], nullptr);
                dev_make_current(0);
                cycles(after);
                const std::string resumed = saved("resumed.sim");
                EXPECT_EQ(first_diff(whole, resumed), "");
                dev_delete_all();
            }
        }
    }
}

// The bus words are part of the file on the types that have them: a count
// other than the type's refuses the file, and a file of the earlier format
// (without them) loads with the bus as at reset.
TEST_F(StateStream, BusWordsAreCheckedAndOlderFilesLoadWithoutThem) {
    start("dogwood-g", 0);
    cycles(40);
    ASSERT_EQ(sim_state_write("g.sim", 0, 0), 0);
    const std::string good = slurp("g.sim");
    const std::string head = "[bus words]\n80\n";
    const size_t at = good.find(head);
    ASSERT_NE(at, std::string::npos);

    std::string bad = good;
    bad.replace(at, head.size(), "[bus words]\n79\n");
    spill("bad.sim", bad);
    dev_states[0]->cycle_count = 12345;
    gui_last_error[0] = '\0';
    EXPECT_EQ(sim_state_read("bad.sim"), 1);
    EXPECT_STREQ(gui_last_error, "Invalid bus words in state file");
    EXPECT_EQ(dev_states[0]->cycle_count, 12345u);

    // The same file as format 2 wrote it.
    std::string old = good;
    const size_t end = old.find("\n[", at + 1);
    ASSERT_NE(end, std::string::npos);
    old.erase(at, end + 1 - at);
    const std::string version = "[dspsim state file " + std::to_string(sim_state_version) + "]";
    const size_t v = old.find(version);
    ASSERT_NE(v, std::string::npos);
    old.replace(v, version.size(), "[dspsim state file 2]");
    spill("old.sim", old);
    ASSERT_EQ(sim_state_read("old.sim"), 0) << gui_last_error;
    EXPECT_NE(dev_states[0]->cycle_count, 12345u);
    EXPECT_EQ(dev_states[0]->bus_pins[0], 0u);
}

} // namespace
