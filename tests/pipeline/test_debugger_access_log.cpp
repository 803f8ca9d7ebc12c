// The debugger's register accesses and the access rings: a write of a
// memory-mapped coprocessor register from the debugger marks the register
// for the memory display of the device written, and is no access of the
// program's (the count since the last boundary, which memory breakpoints
// read, stays 0), whatever device was current and whether the device runs
// its loops as steady stretches or not.
#include <gtest/gtest.h>

#include <string>

#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/interp_link.h"
#include "pipeline/sim_mode.h"
#include "pipeline/steady.h"
#include "platform/headless.h"

namespace {

constexpr uint32_t vptr_address = 0xff92; // the Viterbi accelerator's vptr on dogwood-g

struct write_rings {
    uint32_t total = 0;   // ring entries, over the rings of every row holding the address
    uint32_t counted = 0; // of them since the last boundary
};

// The write rings of the device's rows whose newest entry is the address.
write_rings rings_at(int dev, uint32_t address) {
    write_rings w;
    const dev_debug *d = dev_debugs[dev];
    for (int i = 0; i < dev_types[dev_states[dev]->type_index]->region_count; i++) {
        const dbg_access_ring &r = d->region_display[i].writes;
        if (!r.total || r.addr[r.newest] != address) continue;
        w.total += r.total;
        w.counted += dbg_ring_count(r, d->ring_epoch);
    }
    return w;
}

void start_loop(int dev) {
    dev_select(dev);
    cmd_run_line(dev, "display off");
    for (const char *line : {"p:$40 move #$100,r0", "p:$42 movec #$ff,m0", "p:$43 do forever,$46",
                             "p:$45 move x:(r0)+,a"})
        cmd_run_line(dev, (std::string("asm ") + line).c_str());
    cmd_run_line(dev, "change pc $40");
    dev_make_current(dev);
    dev_clear_run_state();
    dev_debug *d = dev_debugs[dev];
    d->run_count = 1;
    d->run_stop_mode = 0;
    d->halt_at_breaks = 1;
    d->running = 1;
}

struct DebuggerAccessLog : ::testing::Test {
    int saved_present = 0, saved_steady = 0;
    void SetUp() override {
        headless_install(false);
        saved_present = pipe_cycle_model_present;
        saved_steady = pipe_steady_enabled;
        pipe_cycle_model_present = 1;
        pipe_steady_enabled = 1;
    }
    void TearDown() override {
        dev_delete_all();
        pipe_cycle_model_present = saved_present;
        pipe_steady_enabled = saved_steady;
    }
};

// Device 0 runs its loop in the model alone, device 1 as steady stretches;
// device 1 is the current one, as after a run of both.  Each reads vptr
// and writes it back: each device's own rows mark the write once, as
// no access since the boundary, and no other device's rows see it.
TEST_F(DebuggerAccessLog, RegisterWriteMarksItsDeviceAndIsNoProgramAccess) {
    ASSERT_EQ(dev_create(0, "dogwood-g"), 1);
    ASSERT_EQ(dev_create(1, "dogwood-g"), 1);
    start_loop(0);
    start_loop(1);
    pipe_steady_disable(dev_states[0]);
    for (int n = 0; n < 3000; n++) {
        dev_step_cycle(0);
        dev_step_cycle(1);
    }
    ASSERT_FALSE(pipe_steady_running(dev_states[0]));
    ASSERT_TRUE(pipe_steady_running(dev_states[1])) << "device 1 runs its loop as a stretch";
    for (int dev : {0, 1}) {
        dev_make_current(dev);
        dbg_mem_rings_clear(1);
    }
    int group = -1, reg = -1;
    ASSERT_TRUE(dev_reg_find(0, "vptr", &group, &reg));
    for (int dev : {0, 1}) {
        SCOPED_TRACE(dev == 0 ? "steady loops off" : "steady loops on");
        const write_rings other_before = rings_at(1 - dev, vptr_address);
        uint32_t v[3] = {};
        ASSERT_TRUE(dev_reg_read(dev, group, reg, v));
        EXPECT_EQ(rings_at(dev, vptr_address).total, 0u) << "a read marks nothing";
        const uint32_t written[3] = {v[0] ^ 0x0101, 0, 0};
        ASSERT_TRUE(dev_reg_write(dev, group, reg, written));
        const write_rings w = rings_at(dev, vptr_address);
        EXPECT_GT(w.total, 0u) << "the memory display marks the written register";
        EXPECT_EQ(w.counted, 0u) << "no write of the program's since the boundary";
        const write_rings other = rings_at(1 - dev, vptr_address);
        EXPECT_EQ(other.total, other_before.total) << "the other device's rows";
        EXPECT_EQ(other.counted, other_before.counted);
        // The write went in.
        uint32_t back[3] = {};
        ASSERT_TRUE(dev_reg_read(dev, group, reg, back));
        EXPECT_EQ(back[0], written[0] & 0x7fff);
    }
    // Both settings alike.
    EXPECT_EQ(rings_at(0, vptr_address).total, rings_at(1, vptr_address).total);
}

} // namespace
