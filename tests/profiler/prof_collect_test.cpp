// Collection cases: a profile started late, changed program words, the
// access slots, the run-time loop nesting, the cycle counter going back or
// past 2^32, running out of memory, accesses reported one boundary late,
// and profiles of two devices side by side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fe/fe_output.h"
#include "kernel/mem_store.h"
#include "prof_fixture.h"
#include "profiler/prof_count.h"
#include "profiler/prof_trap.h"

namespace {

class ProfileCollect : public ::testing::Test {
  protected:
    prof_test_device t;
    void SetUp() override { t.make(0, "dogwood", 1); }
    void TearDown() override
    {
        prof_mode0_reports_late = 0;
        dsp_alloc_fail_count = 0;
        t.drop();
        prof_refresh_enabled();
    }
    // Records at an address, oldest first.
    std::vector<const prof_insn_rec *> at(uint32_t address) const
    {
        std::vector<const prof_insn_rec *> v;
        for (const prof_insn_rec *r : prof_records(t.data()))
            if (r->insn.address == address)
                v.insert(v.begin(), r);
        return v;
    }
    const prof_loc *loc(int32_t cls, uint32_t address) const
    {
        for (const prof_loc *l : prof_locations(t.data()))
            if (l->space_class == cls && l->address == address)
                return l;
        return nullptr;
    }
};

const std::vector<std::string> straight = {
    "nop", "move x:$10,x0", "nop", "move x0,y:$20", "nop", "end:", "jmp @end",
};

TEST_F(ProfileCollect, LateStartChargesTheFirstInstructionWithEveryCycleSinceZero)
{
    t.assemble(0x40, straight);
    t.start(0x40);
    t.run_boundaries(2);
    uint32_t before = t.st()->cycle_count;
    ASSERT_GT(before, 0u);
    t.profile_on();
    t.run_boundaries(1);
    std::vector<const prof_insn_rec *> r = at(0x42);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->cycles, uint64_t(t.st()->cycle_count));
    EXPECT_EQ(t.prof().total_cycles, uint64_t(t.st()->cycle_count));
    t.run_boundaries(2);
    EXPECT_EQ(t.prof().total_cycles, uint64_t(t.st()->cycle_count));
}

TEST_F(ProfileCollect, ChangedWordsGetASecondRecordMadeDuringTheRun)
{
    t.assemble(0x40, {"nop", "end:", "jmp @end"});
    t.start(0x40);
    t.profile_on();
    t.run_boundaries(1);
    t.put(space_p, 0x40, 0x000008); // inc a
    t.start(0x40);
    t.run_boundaries(1);
    t.start(0x40);
    t.run_boundaries(1);
    std::vector<const prof_insn_rec *> r = at(0x40);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]->insn.opcode, 0u);
    EXPECT_EQ(r[0]->passes, 1u);
    EXPECT_EQ(r[1]->insn.opcode, 8u);
    EXPECT_EQ(r[1]->passes, 2u);
    EXPECT_TRUE(r[1]->insn.flags & pi_created_in_run);
    EXPECT_STREQ(r[1]->file, "{new}");
    EXPECT_EQ(r[1]->line, -2);
    EXPECT_GT(r[1]->sequence, r[0]->sequence);
    EXPECT_EQ(prof_counter(t.data(), pc_static_insns), 2u);
}

TEST_F(ProfileCollect, TheEleventhAccessAndFetchesAreNotRecorded)
{
    t.assemble(0x40, {"nop", "move p:(r3)+,x1", "end:", "jmp @end"});
    t.start(0x40);
    t.profile_on();
    dev_make_current(t.dev);
    for (uint32_t a = 0; a < 11; a++)
        prof_record_data_access(space_x, 0x500 + a, 0, 0, 0);
    prof_record_data_access(space_p, 0x600, 0, 0, 0); // no slot left
    t.run_boundaries(1);
    EXPECT_NE(loc(1, 0x509), nullptr);
    EXPECT_EQ(loc(1, 0x50a), nullptr);
    // A P read by an instruction without P operands is a fetch.
    prof_record_data_access(space_p, 0x600, 0, 0, 0);
    t.start(0x40);
    t.run_boundaries(1);
    EXPECT_EQ(loc(3, 0x600), nullptr);
    // One with a P operand counts its P reads.
    uint32_t v[3] = {0x700, 0, 0};
    int g = 0, r = 0;
    ASSERT_TRUE(dev_reg_find(t.dev, "r3", &g, &r));
    dev_reg_write(t.dev, g, r, v);
    t.run_boundaries(1);
    ASSERT_NE(loc(3, 0x700), nullptr);
    EXPECT_EQ(loc(3, 0x700)->reads, 1u);
    EXPECT_EQ(prof_locations(t.data()).size(), 11u);
}

// A loop that is still running when the report is written has not raised
// the deepest nesting; a finished one has.
TEST_F(ProfileCollect, OnlyFinishedLoopsRaiseTheDeepestNesting)
{
    prof_labels l = t.assemble(0x40, {"do #5,@body_end", "nop", "nop", "body_end:", "end:", "jmp @end"});
    t.start(0x40);
    t.profile_on();
    t.run_boundaries(1 + 2 * 3);
    EXPECT_EQ(t.prof().nesting, 1);
    EXPECT_EQ(t.prof().max_nesting, 0);
    t.run_boundaries(2 * 2);
    ASSERT_EQ(t.st()->pc, l.at("end"));
    EXPECT_EQ(t.prof().nesting, 0);
    EXPECT_EQ(t.prof().max_nesting, 1);
}

// A do forever loop (sr's FV) never closes a level on this core, even when
// lc is 1 as its last instruction runs (lc still counts down).
TEST_F(ProfileCollect, DoForeverNeverLowersTheNesting)
{
    ASSERT_EQ(dev_types[t.st()->type_index]->core_id, 714u);
    t.assemble(0x40, {"move #1,lc", "do forever,@body_end", "nop", "nop", "body_end:", "nop"});
    t.start(0x40);
    t.profile_on();
    t.run_boundaries(2 + 2 * 6);
    EXPECT_TRUE(t.reg("sr") & 0x1000);
    EXPECT_EQ(t.reg("lc"), (1u - 6u) & 0xffff);
    EXPECT_EQ(t.prof().nesting, 1);
    EXPECT_EQ(t.prof().max_nesting, 0);
}

TEST_F(ProfileCollect, CycleCounterResetAndWrapKeepTheTotal)
{
    t.assemble(0x40, straight);
    t.start(0x40);
    t.st()->cycle_count = 0xfffffffeu;
    t.profile_on();
    t.prof().last_cycles = 0xfffffffeu; // as if profiling since that count
    t.run_boundaries(2);
    uint64_t after_two = t.prof().total_cycles;
    EXPECT_EQ(after_two, uint64_t(t.st()->cycle_count - 0xfffffffeu));
    EXPECT_LT(t.st()->cycle_count, 100u); // the counter wrapped
    t.st()->cycle_count = 0;              // reset: the next instruction is charged from 0
    t.run_boundaries(1);
    EXPECT_EQ(t.prof().total_cycles, after_two + t.st()->cycle_count);
    uint64_t sum = 0;
    for (const prof_insn_rec *r : prof_records(t.data()))
        sum += r->cycles;
    EXPECT_EQ(sum, t.prof().total_cycles);
}

// A reset of the device's whole state keeps an open profile; the cycle
// counter starting again from 0 costs the profile nothing.
TEST_F(ProfileCollect, AProfileOutlivesAStateReset)
{
    t.assemble(0x40, straight);
    t.start(0x40);
    t.profile_on();
    t.run_boundaries(2);
    uint64_t before = t.prof().total_cycles;
    dev_reset(t.dev, 0);
    ASSERT_TRUE(t.prof().enabled);
    ASSERT_NE(t.data(), nullptr);
    snprintf(t.st()->work_dir, sizeof t.st()->work_dir, "%s", t.dir.c_str());
    t.assemble(0x40, straight);
    t.start(0x40);
    t.run_boundaries(2);
    EXPECT_EQ(t.prof().total_cycles, before + t.st()->cycle_count);
    EXPECT_EQ(prof_counter(t.data(), pc_dynamic_insns), 4u);
    EXPECT_EQ(at(0x40)[0]->passes, 2u);
}

// The find modes over the records of one address: static records (from a
// source line), records made during the run and an overlay copy.
TEST_F(ProfileCollect, FindModesPickByOriginAndLatestExecution)
{
    t.profile_on();
    prof_source_line line{.file = "a.asm", .line = 7, .label = nullptr, .directive = nullptr,
                          .dc_ds = 0};
    t.put(space_p, 0x60, 0x000000); // nop
    prof_insn_rec *first = prof_insn_create(0x60, 3, 0x60, &line);
    prof_insn_rec *second = prof_insn_create(0x60, 3, 0x60, &line);
    t.put(space_p, 0x60, 0x000008); // inc a
    prof_insn_rec *made = prof_insn_create(0x60, 3, 0x60, nullptr);
    t.put(space_x, 0x500, 0x00000c);
    prof_insn_rec *overlay = prof_insn_create(0x60, 1, 0x500, &line);
    ASSERT_TRUE(first && second && made && overlay);
    overlay->load_class = 1;
    overlay->load_address = 0x500;
    EXPECT_FALSE(first->insn.flags & pi_created_in_run);
    EXPECT_TRUE(made->insn.flags & pi_created_in_run);

    // Nothing ran: the latest is the first static one in tree order (the
    // newest); the last static one is the oldest.
    EXPECT_EQ(prof_insn_find(0x60, nullptr, insn_latest), second);
    EXPECT_EQ(prof_insn_find(0x60, nullptr, insn_last_static), first);
    made->last_cycle = 5;
    overlay->last_cycle = 9;
    int count = 0;
    EXPECT_EQ(prof_insn_find(0x60, nullptr, insn_latest, &count), overlay);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(prof_insn_find(0x60, &made->insn, insn_same_words), made);
    EXPECT_EQ(prof_insn_find(0x61, nullptr, insn_latest), nullptr);
}

// A write into program memory right after a read of an overlay record's
// load location makes that record the latest at the address.
TEST_F(ProfileCollect, AnOverlayCopyBecomesTheLatestRecord)
{
    prof_labels l =
        t.assemble(0x40, {"move #$60,r2", "move x:$500,x0", "move x0,p:(r2)", "end:", "jmp @end"});
    t.put(space_x, 0x500, 0x000008);
    t.put(space_p, 0x60, 0x000008);
    t.start(0x40);
    t.profile_on();
    prof_source_line line{.file = "ov.asm", .line = 3, .label = nullptr, .directive = nullptr,
                          .dc_ds = 0};
    prof_insn_rec *overlay = prof_insn_create(0x60, 1, 0x500, &line);
    prof_insn_rec *other = prof_insn_create(0x60, 3, 0x60, &line);
    ASSERT_TRUE(overlay && other);
    overlay->load_class = 1;
    overlay->load_address = 0x500;
    t.run_boundaries(3);
    ASSERT_EQ(t.st()->pc, l.at("end"));
    EXPECT_EQ(overlay->last_cycle, t.prof().total_cycles);
    EXPECT_EQ(other->last_cycle, 0u);
    EXPECT_EQ(prof_insn_find(0x60, nullptr, insn_latest), overlay);
    ASSERT_NE(loc(3, 0x60), nullptr);
    EXPECT_EQ(loc(3, 0x60)->writes, 1u);
}

TEST_F(ProfileCollect, OutOfMemoryStopsCountingAndTheReport)
{
    t.assemble(0x40, straight);
    t.start(0x40);
    t.profile_on();
    t.run_boundaries(1);
    dsp_alloc_fail_count = 1; // the next search's iterator
    t.run_boundaries(1);
    dsp_alloc_fail_count = 0;
    ASSERT_TRUE(prof_counter(t.data(), pc_flags) & pf_out_of_memory);
    uint64_t counted = prof_counter(t.data(), pc_dynamic_insns);
    t.run_boundaries(2);
    EXPECT_EQ(prof_counter(t.data(), pc_dynamic_insns), counted);
    headless_clear();
    t.profile_off();
    std::vector<std::string> lines = headless_transcript();
    EXPECT_EQ(lines, (std::vector<std::string>{"Generating profile. Please wait...",
                                               "Warning: Profiler file not generated"}));
}

// A model that reports accesses one boundary late has them charged to the
// instruction that completes at the next boundary.
TEST_F(ProfileCollect, LateReportedAccessesAreChargedAtTheNextBoundary)
{
    prof_test_device slow;
    slow.make(1, "dogwood", 0);
    prof_mode0_reports_late = 1;
    slow.assemble(0x40, straight);
    slow.start(0x40);
    slow.profile_on();
    slow.run_boundaries(2); // nop, and the read of x:$10
    EXPECT_TRUE(prof_locations(slow.data()).empty());
    slow.run_boundaries(1);
    ASSERT_EQ(prof_locations(slow.data()).size(), 1u);
    EXPECT_EQ(prof_locations(slow.data())[0]->address, 0x10u);
    slow.drop();
}

// Two devices of different types profile side by side; each profile counts
// only its own device's instructions and accesses.
TEST_F(ProfileCollect, TwoDevicesKeepTheirOwnProfiles)
{
    prof_test_device other;
    other.make(1, "dogwood-a", 1);
    t.assemble(0x40, straight);
    other.assemble(0x80, {"move x:$11,x0", "move x:$12,x0", "end:", "jmp @end"});
    t.start(0x40);
    other.start(0x80);
    t.profile_on();
    other.profile_on();
    for (int i = 0; i < 2; i++) {
        t.run_boundaries(1);
        other.run_boundaries(1);
    }
    EXPECT_EQ(prof_counter(t.data(), pc_dynamic_insns), 2u);
    EXPECT_EQ(prof_counter(other.data(), pc_dynamic_insns), 2u);
    ASSERT_EQ(prof_locations(t.data()).size(), 1u);
    EXPECT_EQ(prof_locations(t.data())[0]->address, 0x10u);
    ASSERT_EQ(prof_locations(other.data()).size(), 2u);
    EXPECT_EQ(prof_records(other.data())[0]->insn.address, 0x80u);
    t.profile_off();
    EXPECT_TRUE(prof_enabled);
    // Deleting the other device drops its open profile.
    other.drop();
    EXPECT_FALSE(prof_enabled);
}

} // namespace
