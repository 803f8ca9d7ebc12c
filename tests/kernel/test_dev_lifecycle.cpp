// Device life cycle: create, select, reset and delete devices of every
// type; the current-device pointers; the file paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/mem_store.h"
#include "platform/headless.h"

namespace {

// Devices and the current-device pointers are global, so each test deletes all devices at its end
// to give the next one empty slots.
struct DevLifecycle : ::testing::Test {
    void SetUp() override { headless_install(false); }
    void TearDown() override { dev_delete_all(); }
};

TEST_F(DevLifecycle, EveryTypeCreatesResetsAndDeletes) {
    // The type index doubles as the slot number, which lets all types exist side by side. This
    // works only while there are no more types than the 32 slots.
    for (int t = 0; t < dev_type_count; t++) {
        SCOPED_TRACE(dev_types[t]->name);
        ASSERT_EQ(dev_create(t, dev_types[t]->name), 1);
        ASSERT_NE(dev_states[t], nullptr);
        EXPECT_EQ(dev_states[t]->type_index, t);
        EXPECT_EQ(dev_states[t]->dev_num, t);
        // The return value is the type index of the selected device, not its slot; the two agree
        // here only because of the numbering above.
        EXPECT_EQ(dev_select(t), t);
        EXPECT_EQ(cur_dev_type, dev_types[t]);
        EXPECT_EQ(cur_dev_num, t);
        EXPECT_EQ(dev_break_target, t);
        EXPECT_EQ(cur_dev_debug->reset_word, 1);
        EXPECT_STREQ(cur_dev_state->work_dir, "./");
        // The bus pin record exists exactly for those types whose pin interface is on.
        EXPECT_EQ(cur_dev_state->bus_pins != nullptr, dev_type_pin_iface_on(dev_types[t]) != 0);
        dev_reset(t, 3);
        EXPECT_EQ(dev_states[t]->sim->mode_pins, 3u);
    }
    for (int t = 0; t < dev_type_count; t++) {
        dev_delete(t);
        EXPECT_EQ(dev_states[t], nullptr);
        EXPECT_EQ(dev_debugs[t], nullptr);
    }
    // The device selected last is among those deleted, so the current pointers must be cleared and
    // not left pointing at freed records.
    EXPECT_EQ(cur_dev_state, nullptr);
    EXPECT_EQ(cur_dev_debug, nullptr);
}

TEST_F(DevLifecycle, BadNumberOrTypeChangesNothing) {
    EXPECT_EQ(dev_create(32, "dogwood-a"), 0);
    EXPECT_EQ(dev_create(-1, "dogwood-a"), 0);
    EXPECT_EQ(dev_create(0, "dogwood-z"), 0);
    EXPECT_EQ(dev_states[0], nullptr);
    // Failure is -1 because 0 is a valid type index.
    EXPECT_EQ(dev_select(32), -1);
    dev_delete(40);  // ignored
    dev_reset(7, 0); // empty slot: nothing
}

TEST_F(DevLifecycle, TypeNameInCapitals) {
    ASSERT_EQ(dev_create(2, "DOGWOOD-Q"), 1);
    EXPECT_EQ(dev_states[2]->type_index, type_dogwood_q);
}

TEST_F(DevLifecycle, SelectOfEmptySlotCreatesDogwoodA) {
    EXPECT_EQ(dev_select(5), type_dogwood_a);
    ASSERT_NE(dev_states[5], nullptr);
    EXPECT_EQ(cur_dev_state, dev_states[5]);
    EXPECT_EQ(cur_dev_num, 5);
}

TEST_F(DevLifecycle, FailedImplicitCreateKeepsPreviousDevice) {
    ASSERT_EQ(dev_select(1), 0);
    cur_dev_debug->running = 1;
    // The count is large enough that no allocation of the implicit creation succeeds; it goes back
    // to 0 before anything else is created.
    dsp_alloc_fail_count = 1000000;
    EXPECT_EQ(dev_select(6), -1);
    dsp_alloc_fail_count = 0;
    EXPECT_EQ(dev_states[6], nullptr);
    EXPECT_EQ(cur_dev_state, dev_states[1]);
    // The failed select keeps device 1 current but still clears its running flag.
    EXPECT_EQ(cur_dev_debug->running, 0);
}

// Every allocation of a creation in turn fails: the creation returns 0,
// both slots stay empty and nothing leaks (the sanitizer build checks).
TEST_F(DevLifecycle, CreationFailingAtEveryAllocationCleansUp) {
    for (const char *type : {"dogwood-a", "dogwood-g"}) {
        int n = 0;
        // The first n allocations succeed and the later ones fail. Raising n by one each round
        // moves the failure through the whole creation until it finally succeeds; the bound of
        // 2000 ends a loop that never would.
        for (;; n++) {
            ASSERT_LT(n, 2000) << type;
            dsp_alloc_fail_skip = n;
            dsp_alloc_fail_count = 1 << 30;
            int ok = dev_create(3, type);
            // Both settings are cleared before the assertions, since a failing ASSERT leaves the
            // test at once and would carry them into the next one.
            dsp_alloc_fail_skip = 0;
            dsp_alloc_fail_count = 0;
            if (ok) break;
            ASSERT_EQ(dev_states[3], nullptr) << type << " failing at " << n;
            ASSERT_EQ(dev_debugs[3], nullptr) << type << " failing at " << n;
        }
        // A creation that succeeded after a few rounds would mean that the forced failures hardly
        // reached it.
        EXPECT_GT(n, 10);
        dev_delete(3);
    }
}

TEST_F(DevLifecycle, RecreateReplacesDevice) {
    ASSERT_EQ(dev_create(3, "dogwood-a"), 1);
    uint32_t v = 0x1234;
    ASSERT_EQ(dev_mem_write(3, space_x, 0x10, &v), 1);
    ASSERT_EQ(dev_create(3, "dogwood-a"), 1);
    // The start value 99 differs from both the old content and the expected 0, so a read that
    // stores nothing cannot pass.
    uint32_t r = 99;
    ASSERT_EQ(dev_mem_read(3, space_x, 0x10, &r), 1);
    EXPECT_EQ(r, 0u);
}

TEST_F(DevLifecycle, ResetRestoresPinImagesAndRunState) {
    ASSERT_EQ(dev_select(0), 0);
    // Every field written here gets a value other than the one expected after the reset, so a
    // field that the reset skips makes the test fail.
    dev_pins_edit(cur_dev_state)[0].cur.levels = 0;
    dev_pins_edit(cur_dev_state)[3].prev.known = 7;
    cur_dev_state->run_flags = 0x10;
    cur_dev_debug->run_count = 9;
    cur_dev_debug->view_mode = 2;
    cur_dev_state->sim->fast_mode = 1;
    dev_reset(0, 0);
    // Pin group 0 does not go back to zero but to fixed start values, which differ between the
    // current and the previous half; group 3's previous known mask does return to 0.
    EXPECT_EQ(dev_pins_edit(cur_dev_state)[0].cur.levels, 0x801fu);
    EXPECT_EQ(dev_pins_edit(cur_dev_state)[0].prev.known, 0xd01fu);
    // the core's power-on reset sets both mode masks of pin group 0
    EXPECT_EQ(dev_pins_edit(cur_dev_state)[0].cur.mode_a, 0x67afc0u);
    EXPECT_EQ(dev_pins_edit(cur_dev_state)[3].prev.known, 0u);
    EXPECT_EQ(cur_dev_state->run_flags, 0u);
    EXPECT_EQ(cur_dev_debug->run_count, 0);
    EXPECT_EQ(cur_dev_debug->view_mode, 0);
    EXPECT_EQ(cur_dev_state->sim->fast_mode, 0u);
    // The mode pins take the second argument of dev_reset, here 0.
    EXPECT_EQ(cur_dev_state->sim->mode_pins, 0u);
    EXPECT_EQ(cur_dev_debug->hio.enabled, 1);
    EXPECT_EQ(cur_dev_debug->hio.desc_count, 3);
    EXPECT_EQ(cur_dev_debug->hio.text_mode[2], 1);
    EXPECT_EQ(cur_dev_debug->hio.text_mode[3], 0);
}

} // namespace
