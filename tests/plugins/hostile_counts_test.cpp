// The plug-ins, loaded with dlopen as the Relay loads them, against counts
// and devices no debugger sends: runs of memory beyond the end of a space
// (which must not run on into the caller's buffer), fills of billions of
// words, steps of negative or huge counts (whose waits for the core must
// stay bounded), and device numbers that were never attached.  Each is
// refused with "Invalid parameter" before anything is scanned, and the
// driver goes on serving afterwards.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cedar_fixture.h"
#include "dogwood_fixture.h"
#include "dualcore_fixture.h"

namespace {

struct hostile_call {
    const char *what;
    std::function<relay_status(const cdrv_ops &, uint8_t *)> call;
};

// Calls each row on the ops with a 64-byte buffer, more than any row may
// use (AddressSanitizer sees a driver that runs past it); every one must
// answer 6.
void expect_refused(const cdrv_ops &ops, const std::vector<hostile_call> &rows)
{
    for (const hostile_call &r : rows) {
        std::vector<uint8_t> buffer(64);
        EXPECT_EQ(r.call(ops, buffer.data()), relay_invalid_parameter) << r.what;
    }
}

constexpr uint32_t huge = 0xFFFFFFFEu;

}  // namespace

namespace dt {

using DogwoodHostileTest = DogwoodTest;

TEST_F(DogwoodHostileTest, CountsBeyondTheSpaceAndStepsBeyondTheTraceCounter)
{
    const std::vector<hostile_call> rows = {
        {"read past $FFFF", [](const cdrv_ops &o, uint8_t *b) {
             return o.cdrv_read_memory(0, cdrv_space_x, 2, 0xFFF0, 2 * 32, b); }},
        {"read at $10000", [](const cdrv_ops &o, uint8_t *b) {
             return o.cdrv_read_memory(0, cdrv_space_y, 2, 0x10000, 2, b); }},
        {"write past $FFFF", [](const cdrv_ops &o, uint8_t *b) {
             return o.cdrv_write_memory(0, cdrv_space_p, 4, 0xFFFF, 8, b); }},
        {"l write past $FFFF", [](const cdrv_ops &o, uint8_t *b) {
             return o.cdrv_write_memory(0, cdrv_space_l, 4, 0xFFFF, 8, b); }},
        {"fill of 2^32-2 bytes", [](const cdrv_ops &o, uint8_t *b) {
             return o.cdrv_fill_memory(0, cdrv_space_x, 2, 0, huge, b); }},
        {"step -1", [](const cdrv_ops &o, uint8_t *) { return o.cdrv_step(0, -1); }},
        {"step INT32_MAX", [](const cdrv_ops &o, uint8_t *) { return o.cdrv_step(0, INT32_MAX); }},
        {"step 65537", [](const cdrv_ops &o, uint8_t *) { return o.cdrv_step(0, 65537); }},
        {"device 99", [](const cdrv_ops &o, uint8_t *b) {
             return o.cdrv_read_memory(99, cdrv_space_x, 2, 0, 2, b); }},
        {"step on device 99", [](const cdrv_ops &o, uint8_t *) { return o.cdrv_step(99, 1); }},
    };
    expect_refused(*ops, rows);
    // The last word of a space is still within it, and the driver serves on.
    uint8_t word[2] = {0x12, 0x34};
    EXPECT_EQ(ops->cdrv_read_memory(0, cdrv_space_y, 2, 0xFFFF, 2, word), relay_ok);
    EXPECT_EQ(ops->cdrv_write_memory(0, cdrv_space_x, 2, 0xFF00, 2, word), relay_ok);
    EXPECT_EQ(ops->cdrv_step(0, 1), relay_ok);
}

}  // namespace dt

namespace dct {

using DualHostileTest = DualTest;

TEST_F(DualHostileTest, UnknownDevicesAndCountsBeyondTheSpace)
{
    settle_mcu();
    const std::vector<hostile_call> dsp_rows = {
        {"state of device 99", [](const cdrv_ops &o, uint8_t *) {
             relay_core_mode m;
             return o.cdrv_get_state(99, &m); }},
        {"register of device 99", [](const cdrv_ops &o, uint8_t *) {
             uint32_t v;
             return o.cdrv_read_register(99, 0, &v); }},
        {"go on device 1", [](const cdrv_ops &o, uint8_t *) { return o.cdrv_go(1); }},
        {"attach device 1", [](const cdrv_ops &o, uint8_t *) { return o.cdrv_attach_device(1); }},
        {"read past $FFFF", [](const cdrv_ops &o, uint8_t *b) {
             return o.cdrv_read_memory(0, cdrv_space_x, 2, 0xFFFE, 2 * 4, b); }},
        {"step INT32_MAX", [](const cdrv_ops &o, uint8_t *) { return o.cdrv_step(0, INT32_MAX); }},
    };
    expect_refused(*dops, dsp_rows);
    mops->cdrv_select(0);
    const std::vector<hostile_call> mcu_rows = {
        {"state of device 99", [](const cdrv_ops &o, uint8_t *) {
             relay_core_mode m;
             return o.cdrv_get_state(99, &m); }},
        {"halt device 2", [](const cdrv_ops &o, uint8_t *) { return o.cdrv_halt(2); }},
        {"step -1", [](const cdrv_ops &o, uint8_t *) { return o.cdrv_step(0, -1); }},
        {"step INT32_MAX", [](const cdrv_ops &o, uint8_t *) { return o.cdrv_step(0, INT32_MAX); }},
        {"read past 2^32", [](const cdrv_ops &o, uint8_t *b) {
             return o.cdrv_read_memory(0, 0, 4, 0xFFFFFFF8u, 16, b); }},
        {"fill of 2^32-4 bytes", [](const cdrv_ops &o, uint8_t *b) {
             return o.cdrv_fill_memory(0, 0, 4, 0, huge - 2, b); }},
        {"write beyond a transfer", [](const cdrv_ops &o, uint8_t *b) {
             return o.cdrv_write_memory(0, 0, 1, 0, (1u << 20) + 1, b); }}, // above 1 MiB
    };
    expect_refused(*mops, mcu_rows);
    const std::vector<hostile_call> sync_rows = {
        {"step INT32_MAX", [](const cdrv_ops &o, uint8_t *) { return o.cdrv_step(0, INT32_MAX); }},
        {"go on device 99", [](const cdrv_ops &o, uint8_t *) { return o.cdrv_go(99); }},
        {"attach device 3", [](const cdrv_ops &o, uint8_t *) { return o.cdrv_attach_device(3); }},
    };
    expect_refused(*sync, sync_rows);
    // Both cores still answer.
    uint8_t bytes[4] = {};
    mops->cdrv_select(0);
    EXPECT_EQ(mops->cdrv_read_memory(0, 0, 4, 0xFFFFFFFCu, 4, bytes), relay_ok);
    relay_core_mode mode = relay_mode_undefined;
    EXPECT_EQ(dops->cdrv_get_state(0, &mode), relay_ok);
    EXPECT_EQ(mode, relay_mode_debug);
}

}  // namespace dct

namespace ct {

using CedarHostileTest = CedarTest;

TEST_F(CedarHostileTest, RunsBeyondTheAddressSpace)
{
    const std::vector<hostile_call> rows = {
        {"read past $FFFFFF", [](const cdrv_ops &o, uint8_t *b) {
             return o.cdrv_read_memory(0, cdrv_space_x, 3, 0xFFFFFF, 6, b); }},
        {"fill of 2^32-3 bytes", [](const cdrv_ops &o, uint8_t *b) {
             return o.cdrv_fill_memory(0, cdrv_space_p, 3, 0, 0xFFFFFFFDu, b); }},
        {"device 99", [](const cdrv_ops &o, uint8_t *b) {
             return o.cdrv_read_memory(99, cdrv_space_x, 3, 0, 3, b); }},
    };
    expect_refused(*ops, rows);
}

}  // namespace ct
