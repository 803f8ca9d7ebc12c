// The phase ring: order of phases, frozen cycles in the wait and stop
// states, clock edges of pin-level devices, the end-of-cycle work.
#include <gtest/gtest.h>

#include <vector>

#include "core/core_reg.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "pipeline/phase_ring.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_mem.h"
#include "platform/headless.h"
#include "stage_doubles.h"

namespace {

// Counts calls of the probe's reset hook. It outlives a test, so SetUp zeroes it.
int probe_resets = 0;
void probe_reset(int, int, int32_t) {
    probe_resets++;
}

// Only the reset hook is filled in and there are no state words, so the count in probe_resets is
// the one trace that a probe group leaves.
constexpr periph_ops probe_ops = {
    .get_reg = nullptr,
    .set_reg = nullptr,
    .read_x = nullptr,
    .write_x = nullptr,
    .clock = nullptr,
    .reset = probe_reset,
    .irq_pending = nullptr,
    .irq_ack = nullptr,
    .io_flags = 0,
    .state_words = 0,
    .reg_count = 0,
    .reg_table = nullptr,
    .req_mask = nullptr,
    .read_y = nullptr,
    .write_y = nullptr,
    .edge_ops = nullptr,
    .step = nullptr,
};

// Each test starts on a fresh dogwood-c. c and sim point into the current device, so every make()
// replaces them and whatever a test arms through them must be armed after it.
struct PhaseRing : ::testing::Test {
    void SetUp() override {
        headless_install(false);
        probe_resets = 0;
        // This setting outlives the test, so TearDown has to replace it.
        pipe_set_stage_evals(&stage_evals_none);
        make("dogwood-c");
    }
    void TearDown() override {
        pipe_set_stage_evals(nullptr);
        // The copied type is a member of the fixture and lists one group more than the device was
        // created with, so the real type goes back before the device is deleted.
        if (saved_type) cur_dev_type = saved_type;
        dev_delete_all();
    }
    void make(const char *type) {
        // Clearing saved_type as well keeps TearDown from putting back the type of a device that
        // is gone.
        if (saved_type) cur_dev_type = saved_type, saved_type = nullptr;
        dev_delete_all();
        ASSERT_EQ(dev_create(0, type), 1);
        ASSERT_GE(dev_select(0), 0);
        c = cycle_ctx_of(cur_dev_state->reg_blocks[0]);
        sim = cur_dev_state->sim;
        sim->fast_mode = 0;
        c->step_skip = 0;
        dev_pins_edit(cur_dev_state)[0].cur.levels |= 0x30; // reset and nmi high
    }
    // Appends the probe to a private copy of the type. Call it once per make(): a second call
    // would save the copy itself as the type to restore.
    void add_probe() {
        saved_type = cur_dev_type;
        type_copy = *cur_dev_type;
        groups.assign(cur_dev_type->groups, cur_dev_type->groups + cur_dev_type->group_count);
        reg_group g{};
        g.name = "probe";
        g.ops = &probe_ops;
        groups.push_back(g);
        // Taken after push_back, which may move the vector's storage.
        type_copy.groups = groups.data();
        type_copy.group_count = int32_t(groups.size());
        cur_dev_type = &type_copy;
    }
    // An external X write that every write phase performs.
    void arm_bus_write() {
        c->sig.wr_strobe = 1;
        c->sig.bus_space = space_xe;
        c->lat.bus_addr = 0x300;
        c->lat.alt_data_in = 0x77;
    }
    // 0 stands for no write so far, 0x77 for the armed one.
    uint32_t xe_word() {
        uint32_t v = 0;
        core_mem_read(space_xe, 0x300, &v);
        return v;
    }

    cycle_ctx *c = nullptr;
    sim_control *sim = nullptr;
    const dev_type *saved_type = nullptr;
    dev_type type_copy{};
    std::vector<reg_group> groups;
};

} // namespace

TEST_F(PhaseRing, RunPhaseAdvancesInRingOrder) {
    // One bit walks up from bit 10 (0x500) to bit 17 (0x120200). Bit 8 accompanies the first four
    // codes and bit 9 the last four; the last code also carries bit 20.
    const uint32_t order[] = {0x500, 0x900, 0x1100, 0x2100, 0x4200, 0x8200, 0x10200, 0x120200};
    pipe_restart_phase(c);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(sim->phase, order[i]);
        EXPECT_EQ(c->phase, order[i]);
        pipe_run_phase(c);
    }
    EXPECT_EQ(sim->phase, 0x500u);
    sim->phase = 0x1234;
    pipe_run_phase(c);
    EXPECT_EQ(sim->phase, 0x1234u) << "an unknown code runs nothing and stays";
    EXPECT_EQ(c->phase, 0x1234u);
}

TEST_F(PhaseRing, ACycleRunsEveryBusPhase) {
    arm_bus_write();
    pipe_run_cycle(c);
    EXPECT_EQ(xe_word(), 0x77u);
    EXPECT_EQ(sim->phase, 0x500u);
}

TEST_F(PhaseRing, WaitingWithoutInterruptFreezesTheCycle) {
    make("dogwood");
    arm_bus_write();
    c->sig.wait_state = 1;
    // Cleared so that run_insn_done below can only come from this cycle.
    cur_dev_state->run_flags = 0;
    pin_group &bnd = dev_pins_edit(cur_dev_state)[pin_group_core_bnd].cur;
    bnd.levels &= ~0x20u; // no mnmirq
    dev_pins_edit(cur_dev_state)[pin_group_mirqn].cur.levels = 0;
    // Starts high, so finding it low afterwards shows that the frozen cycle cleared it.
    bnd.mode_a |= pin_gclkw;
    pipe_run_cycle(c);
    EXPECT_EQ(c->model_frozen, 1u);
    EXPECT_EQ(sim->phase, 0x500u) << "the code still goes round";
    EXPECT_EQ(cur_dev_state->run_flags & run_insn_done, uint32_t(run_insn_done));
    EXPECT_EQ(xe_word(), 0u) << "no bus access";
    EXPECT_EQ(bnd.mode_a & pin_gclkw, 0u) << "gclkw went low at 0x500 and stayed low";

    // an interrupt ends the wait: the whole cycle runs
    bnd.levels |= 0x20;
    // The test leaves wait_state at 1: the pin level alone lets this cycle run.
    pipe_run_cycle(c);
    EXPECT_EQ(c->model_frozen, 0u);
    EXPECT_EQ(bnd.mode_a & pin_gclkw, pin_gclkw) << "high since 0x4200";
}

TEST_F(PhaseRing, StopStateResetsTheGroupsOnce) {
    add_probe();
    c->ctl_m3[2] |= cycle_stop_state_bit;
    dev_pins_edit(cur_dev_state)[0].cur.levels |= 1; // irqa high
    c->pin_levels |= 1;
    arm_bus_write();
    // Three cycles tell a reset on entry, count 1, from a reset in every stopped cycle, count 3.
    for (int i = 0; i < 3; i++) {
        cur_dev_state->run_flags = 0;
        pipe_run_cycle(c);
        EXPECT_EQ(sim->stop, 1u);
        EXPECT_EQ(c->model_frozen, 1u);
        EXPECT_EQ(cur_dev_state->run_flags & run_insn_done, uint32_t(run_insn_done));
    }
    EXPECT_EQ(probe_resets, 1);
    EXPECT_EQ(xe_word(), 0u);

    dev_pins_edit(cur_dev_state)[0].cur.levels &= ~1u; // irqa low: leave the stop state
    c->pin_levels &= ~1u;
    // The stop bit in ctl_m3 is not cleared by the test; the low irqa ends the stop, and the write
    // armed before the frozen cycles now lands.
    pipe_run_cycle(c);
    EXPECT_EQ(sim->stop, 0u);
    EXPECT_EQ(c->model_frozen, 0u);
    EXPECT_EQ(xe_word(), 0x77u);
    EXPECT_EQ(probe_resets, 1);
}

TEST_F(PhaseRing, EdgesRunPhasePairs) {
    // Each edge runs two phases: edge 0 runs 0x500 and 0x900 and leaves 0x1100 as the next.
    pipe_run_edge(c, 0);
    EXPECT_EQ(sim->phase, 0x1100u);
    pipe_run_edge(c, 1);
    EXPECT_EQ(sim->phase, 0x4200u);
    pipe_run_edge(c, 2);
    EXPECT_EQ(sim->phase, 0x10200u) << "edge 2 continues the ring";
    pipe_run_edge(c, 3);
    EXPECT_EQ(sim->phase, 0x500u);
    // Continuing from 0x4200 would end at 0x10200, so 0x1100 below proves the restart.
    sim->phase = 0x4200;
    pipe_run_edge(c, 0);
    EXPECT_EQ(sim->phase, 0x1100u) << "edge 0 restarts";
    pipe_run_edge(c, 7);
    EXPECT_EQ(sim->phase, 0x1100u) << "no such edge";
}

TEST_F(PhaseRing, EndOfCycleReportsPcStepsAndHolds) {
    cur_dev_state->run_flags = 0;
    c->sig.pc_load_en = 1;
    c->sig.pc_load = 1;
    // Wider than 16 bits on purpose: the pc reported below is 0x2345.
    c->lat.report_pc = 0x12345;
    c->lat.retire_addr = 0x40;
    c->sig.hold_req_b = 1;
    c->sig.mcdis1 = 0;
    c->sig.cont_ok = 0; // the stall rule sets mcdis1
    c->sig.insn_done = 1;
    int before = cur_dev_debug->hist_count;
    pipe_run_cycle(c);
    EXPECT_EQ(cur_dev_state->pc, 0x2345u);
    EXPECT_EQ(cur_dev_state->run_flags & run_insn_done, uint32_t(run_insn_done));
    EXPECT_EQ(cur_dev_debug->hist_count, before + 1) << "the lockstep step ran";
    EXPECT_EQ(c->sig.insn_done, 0);
    EXPECT_EQ(c->sig.mcdis0, 1);
    EXPECT_EQ(c->sig.mcdis1, 1);
    EXPECT_EQ(c->sig.mcdis1_carry, 1);

    c->roll_state = 2; // no lockstep step while rolling back
    // The first cycle consumed insn_done, so it is raised again; otherwise an unchanged history
    // count would prove nothing about roll_state.
    c->sig.insn_done = 1;
    c->sig.mcdis0_seen = 1;
    pipe_run_cycle(c);
    EXPECT_EQ(cur_dev_debug->hist_count, before + 1);
    EXPECT_EQ(c->sig.mcdis1_carry, 0);
}
