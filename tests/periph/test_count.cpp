// The count pseudo-peripheral: its table, the live values behind its
// registers, the simulation-mode switch and its refusals, its clock and
// its reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_device.h"
#include "fixture_model.h"
#include "periph/count.h"
#include "platform/headless.h"

namespace {

// Index of the "count" row in count_groups. The tests pass it as the group number to the ops and
// to per_state and per_reg_flags, so the two must move together.
constexpr int count_group = 2;

// The first two groups use fixture_empty_ops and only take up slots 0 and 1, so that per_count_ops
// lands at index 2.
constexpr reg_group count_groups[] = {
    {.name = "core", .ops = &fixture_empty_ops},
    {.name = "csim", .ops = &fixture_empty_ops},
    {.name = "count", .ops = &per_count_ops},
};

// Holds (group, register) pairs in call order. It sits at namespace scope because per_watch_output
// is a plain function pointer and cannot carry a fixture object along; SetUp empties it for each
// test.
std::vector<std::pair<int, int>> watch_calls;
void record_watch(int group, int reg) {
    watch_calls.emplace_back(group, reg);
}

// Drives per_count_ops directly against a fake device. A register has two sides here: the live
// value in dev, which get() returns, and the stored copy, which copy() exposes. Several tests
// depend on the two being allowed to differ.
class CountTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless_install(false);
        headless_clear();
        watch_calls.clear();
        // The old hook has to be saved before it is replaced, since TearDown puts it back and
        // later tests must not end up in record_watch.
        saved_watch_ = per_watch_output;
        per_watch_output = record_watch;
    }
    void TearDown() override { per_watch_output = saved_watch_; }

    uint32_t get(int r) {
        // The 0xdead preload makes a read that stores nothing show up as an odd value instead of a
        // believable zero.
        uint32_t out[3] = {0xdead, 0, 0};
        EXPECT_EQ(per_count_ops.get_reg(count_group, r, out), 1);
        return out[0];
    }
    // The kernel passes 32-bit registers as two 16-bit halves, low first.
    void set(int r, uint32_t v) {
        // For example, 0x12345678 is passed as {0x5678, 0x1234, 0}.
        uint32_t words[3] = {v & 0xffff, v >> 16, 0};
        EXPECT_EQ(per_count_ops.set_reg(count_group, r, words), 1);
    }
    uint32_t *copy() { return per_state(count_group); }
    uint32_t flags(int r) { return per_reg_flags(count_group)[r]; }
    bool session_has(const std::string &text) {
        for (const std::string &line : headless_transcript())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    // The 3 is the number of rows in count_groups. GoogleTest builds a new fixture object for each
    // test, so device state does not carry over between tests, only between loop passes within
    // one.
    fake_device dev{count_groups, 3};
    void (*saved_watch_)(int, int) = nullptr;
};

const char *const refuse_normal =
    "Failed to change simulation mode from fast to normal. Use reset.";
const char *const refuse_invalid = "Invalid simulation mode. See help.";

TEST(CountTable, RowsAsSpecified) {
    struct row {
        const char *name;
        uint32_t writable, attrs, init;
    };
    // Rows stand in register number order, because the loop below uses one index for both this
    // table and count_regs.
    const row want[count_reg_count] = {
        {"cnt1", 0xffffffff, 0x2003001, 0x208010},   {"cnt2", 0xffffffff, 0x2003001, 0x208010},
        {"cnt3", 0xffffffff, 0x2003001, 0x208010},   {"cnt4", 0xffffffff, 0x2003001, 0x208010},
        {"cyc", 0xffffffff, 0x2003001, 0x208010},    {"eof", 0xffff, 0x2003011, 0x2201000},
        {"ictr", 0xffffffff, 0x2003001, 0x208010},   {"jump", 0xffff, 0x2003011, 0x2204000},
        {"stop", 0xffff, 0x2003011, 0x2204000},      {"unified", 0xffff, 0x2003001, 0x2204000},
        {"fast_mode", 0xffff, 0x2003001, 0x2204000},
    };
    ASSERT_EQ(per_count_ops.reg_count, static_cast<uint32_t>(count_reg_count));
    EXPECT_EQ(per_count_ops.state_words, 11u);
    EXPECT_EQ(per_count_ops.io_flags, 0u);
    EXPECT_EQ(per_count_ops.irq_pending, nullptr);
    for (int r = 0; r < count_reg_count; r++) {
        SCOPED_TRACE(want[r].name);
        const reg_desc &d = count_regs[r];
        EXPECT_STREQ(d.name, want[r].name);
        EXPECT_EQ(d.writable, want[r].writable);
        EXPECT_EQ(d.attrs, want[r].attrs);
        EXPECT_EQ(d.init_flags, want[r].init);
        EXPECT_EQ(d.offset, 0u);
        // This check must be fatal, as the next line dereferences help.
        ASSERT_NE(d.help, nullptr);
        EXPECT_NE(d.help[0], nullptr);
    }
    EXPECT_STREQ(count_regs[count_fast_mode].help[1],
                 "0 = disable, 1 = enable, 2 = like 1, but without peripherals");
    // Window: cyc, ictr | cnt1 .. cnt4.
    std::vector<int32_t> layout;
    for (int i = 0; i < per_count_module.layout_count; i++)
        layout.push_back(per_count_module.layout[i].reg);
    // The numbers are row positions in the table above: 4 and 6 are cyc and ictr, 0 to 3 are cnt1
    // to cnt4. A -2 closes each of the two runs.
    EXPECT_EQ(layout, (std::vector<int32_t>{4, 6, -2, 0, 1, 2, 3, -2}));
    EXPECT_EQ(per_count_module.desc, nullptr);
}

TEST_F(CountTest, ReadsTheLiveValues) {
    dev.debug.cnt[0] = 7;
    // The counter is signed but the register is read unsigned, so -1 comes back as 0xffffffff.
    dev.debug.cnt[3] = -1;
    dev.state.cycle_count = 123456789;
    dev.state.insn_count = 42;
    dev.debug.end_of_input = 1;
    dev.debug.boundary_word = 1;
    dev.state.sim->stop = 1;
    // 6 is binary 110; only the low two bits, 10, come back, hence the 2 expected below.
    dev.state.sim->unified = 6;
    EXPECT_EQ(get(count_cnt1), 7u);
    EXPECT_EQ(get(count_cnt4), 0xffffffffu);
    EXPECT_EQ(get(count_cyc), 123456789u);
    EXPECT_EQ(get(count_ictr), 42u);
    EXPECT_EQ(get(count_eof), 1u);
    EXPECT_EQ(get(count_jump), 1u);
    EXPECT_EQ(get(count_stop), 1u);
    EXPECT_EQ(get(count_unified), 2u); // two bits
    uint32_t out[3] = {0xdead, 0, 0};
    // The last register is number 10, so 11 is the first one outside. The preloaded 0xdead has to
    // survive the call.
    per_count_ops.get_reg(count_group, 11, out); // beyond the table: nothing stored
    EXPECT_EQ(out[0], 0xdeadu);
}

TEST_F(CountTest, CountersTakeWrittenValues) {
    set(count_cyc, 0x12345678);
    EXPECT_EQ(dev.state.cycle_count, 0x12345678u);
    EXPECT_EQ(copy()[count_cyc], 0x12345678u);
    set(count_ictr, 99);
    EXPECT_EQ(dev.state.insn_count, 99u);
    set(count_cnt2, 0xfffffffe);
    // cnt2 is element 1 of the zero-based array, and 0xfffffffe read as a signed 32-bit value is
    // -2.
    EXPECT_EQ(dev.debug.cnt[1], -2);
    // A caller that passes the whole 32-bit value in the first word.
    uint32_t whole[3] = {0x00abcdef, 0, 0};
    // set() would split the value, so the call is made directly. The bits above 16 in the first
    // word, 0xab here, must not be lost when the halves are joined.
    per_count_ops.set_reg(count_group, count_cyc, whole);
    EXPECT_EQ(dev.state.cycle_count, 0x00abcdefu);
    EXPECT_TRUE(flags(count_cyc) & per_flag_changed);
}

TEST_F(CountTest, InternalFlagsAreNotChangedByWrites) {
    // A write to these three lands in the copy only. Reads take the live value, so get() still
    // returns 0 while the copy holds 1.
    for (int r : {count_stop, count_eof, count_jump}) {
        set(r, 1);
        EXPECT_EQ(copy()[r], 1u);
        EXPECT_EQ(get(r), 0u);
    }
    EXPECT_EQ(dev.state.sim->stop, 0u);
    EXPECT_EQ(dev.debug.end_of_input, 0u);
    EXPECT_EQ(dev.debug.boundary_word, 0u);
}

TEST_F(CountTest, UnifiedKeepsTwoBits) {
    set(count_unified, 7);
    EXPECT_EQ(dev.state.sim->unified, 3u);
    EXPECT_EQ(get(count_unified), 3u);
}

TEST_F(CountTest, SimulationModeTransitions) {
    // from is placed straight into the simulator, write goes through set_reg, and after is the
    // mode expected to result. A null message means the change is accepted silently.
    struct step {
        uint32_t from, write, after;
        const char *message;
    };
    // Mode 0 may be left for 1 or 2, and those two may be swapped, but neither may return to 0.
    // Values above 2 are refused from any mode tried. 0x10000 has a zero low half, yet it counts
    // as invalid and not as a request for mode 0, so the high half matters too.
    const step steps[] = {
        {0, 0, 0, nullptr},
        {0, 1, 1, nullptr},
        {0, 2, 2, nullptr},
        {1, 2, 2, nullptr},
        {2, 1, 1, nullptr},
        {1, 1, 1, nullptr},
        {1, 0, 1, refuse_normal},
        {2, 0, 2, refuse_normal},
        {0, 3, 0, refuse_invalid},
        {1, 3, 1, refuse_invalid},
        {2, 0x10000, 2, refuse_invalid},
        {0, 0xffffffff, 0, refuse_invalid},
    };
    for (const step &s : steps) {
        SCOPED_TRACE(testing::Message() << s.from << " <- " << s.write);
        // Without this, a message from an earlier refused step would fail the empty transcript
        // check of a later accepted one.
        headless_clear();
        // Assigned directly because set() could not go back from 2 to 0 between steps.
        dev.state.sim->fast_mode = s.from;
        set(count_fast_mode, s.write);
        EXPECT_EQ(dev.state.sim->fast_mode, s.after);
        EXPECT_EQ(get(count_fast_mode), s.after);
        // The refused value stays in the copy.
        EXPECT_EQ(copy()[count_fast_mode], s.write & 0xffff);
        if (s.message) {
            EXPECT_STREQ(gui_last_error, s.message);
            EXPECT_TRUE(session_has(std::string("{") + s.message + "}"));
        } else {
            EXPECT_TRUE(headless_transcript().empty());
        }
    }
}

TEST_F(CountTest, ModeAboveTwoReadsAsCycleAccurate) {
    dev.state.sim->fast_mode = 9;
    EXPECT_EQ(get(count_fast_mode), 0u);
    // The read itself has a side effect: get() above has replaced the 9 in the simulator with 0,
    // so this check must come after it.
    EXPECT_EQ(dev.state.sim->fast_mode, 0u);
}

TEST_F(CountTest, EveryResetKindReturnsToCycleAccurate) {
    for (int kind : {per_reset_stop, per_reset_device, per_reset_periph}) {
        SCOPED_TRACE(kind);
        // The previous pass ends in mode 1 on the same device, so each pass sets its starting
        // values again.
        dev.state.sim->fast_mode = 1;
        dev.state.sim->unified = 2;
        dev.state.cycle_count = 500;
        set(count_cnt3, 17);
        set(count_cnt1, 4);
        set(count_stop, 1);
        per_count_ops.reset(count_group, kind, -1);
        EXPECT_EQ(get(count_fast_mode), 0u);
        EXPECT_EQ(copy()[count_fast_mode], 0u);
        // What the reset does not name keeps its value.
        EXPECT_EQ(get(count_unified), 2u);
        EXPECT_EQ(get(count_cyc), 500u);
        EXPECT_EQ(get(count_cnt3), 17u);
        EXPECT_EQ(copy()[count_cnt1], 4u);
        // Checked in the copy, because a write to stop never reaches the live value.
        EXPECT_EQ(copy()[count_stop], 1u);
        // After a reset the mode may be left again.
        set(count_fast_mode, 1);
        EXPECT_EQ(get(count_fast_mode), 1u);
        set(count_fast_mode, 0);
        // The write of 0 is refused once mode 1 is entered, so the mode stays 1.
        EXPECT_EQ(get(count_fast_mode), 1u);
    }
}

TEST_F(CountTest, ClockTogglesAndFollowsTheCounters) {
    for (int i = 0; i < 3; i++) {
        per_count_ops.clock(count_group);
        // Starting from 0, the toggle reads 1, 0, 1 after the three clocks.
        EXPECT_EQ(dev.state.sim->toggle, (i & 1) ? 0u : 1u);
    }
    // Nothing changed: no marks on ictr and the counters.
    EXPECT_EQ(flags(count_ictr) & per_flag_changed, 0u);
    EXPECT_EQ(flags(count_cnt2) & per_flag_changed, 0u);

    dev.state.insn_count = 5;
    dev.debug.cnt[1] = 3;
    // The clock compares the live counters with their copies, refreshes those that differ and
    // marks them changed. cnt1 did not move, so it stays unmarked.
    per_count_ops.clock(count_group);
    EXPECT_EQ(copy()[count_ictr], 5u);
    EXPECT_EQ(copy()[count_cnt2], 3u);
    EXPECT_TRUE(flags(count_ictr) & per_flag_changed);
    EXPECT_TRUE(flags(count_cnt2) & per_flag_changed);
    EXPECT_EQ(flags(count_cnt1) & per_flag_changed, 0u);
    // cyc gets the update step every cycle, so it always carries marks.
    EXPECT_TRUE(flags(count_cyc) & per_flag_changed);
}

TEST_F(CountTest, ClockRunsInEverySimulationMode) {
    dev.state.sim->fast_mode = 2;
    dev.state.sim->stop = 1;
    dev.state.sim->reset_held = 1;
    per_count_ops.clock(count_group);
    // One clock still flips the toggle from 0 to 1 with fast mode, stop and a held reset all set
    // at once.
    EXPECT_EQ(dev.state.sim->toggle, 1u);
}

TEST_F(CountTest, WatchedRegistersWriteOnEveryUpdate) {
    // The watch bits are ORed in so that the flags already present stay set.
    per_reg_flags(count_group)[count_cyc] |= 0x800000;   // untimed output file
    per_reg_flags(count_group)[count_ictr] |= 0x1000000; // timed output file
    per_count_ops.clock(count_group);
    per_count_ops.clock(count_group);
    dev.state.insn_count = 1;
    per_count_ops.clock(count_group);
    // cyc is written on all three clocks, ictr only on the third, where insn_count went from 0 to
    // 1. Within that clock cyc comes first, and the comparison is sensitive to this order.
    const std::vector<std::pair<int, int>> want = {{count_group, count_cyc},
                                                   {count_group, count_cyc},
                                                   {count_group, count_cyc},
                                                   {count_group, count_ictr}};
    EXPECT_EQ(watch_calls, want);
    // A debugger write of a watched register is written too.
    watch_calls.clear();
    set(count_cyc, 10);
    EXPECT_EQ(watch_calls.size(), 1u);
}

TEST_F(CountTest, WatchedIctrAloneWritesOnlyWhenItChanges) {
    // cyc unwatched: the clock's quick cycle must still see ictr's watch.
    per_reg_flags(count_group)[count_ictr] |= 0x800000;
    // insn_count still equals its copy, so this clock reports nothing; the next one sees 7 against
    // 0 and reports once.
    per_count_ops.clock(count_group);
    EXPECT_TRUE(watch_calls.empty());
    dev.state.insn_count = 7;
    per_count_ops.clock(count_group);
    const std::vector<std::pair<int, int>> want = {{count_group, count_ictr}};
    EXPECT_EQ(watch_calls, want);
    EXPECT_EQ(copy()[count_ictr], 7u);
}

} // namespace
