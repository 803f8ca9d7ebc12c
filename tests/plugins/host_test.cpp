// The plug-in host: its callbacks on the chain model, directly and through
// libportprobe.so on its simulated port, what it counts and records, and
// the text of its traces.
#include "cedar_fixture.h"

namespace ct {
namespace {

// The record is built on the first call and then kept, so the reference stays valid for the whole
// run. The callbacks take no host argument: they act on whichever host relay_host_activate() was
// last given.
const cdrv_host &callbacks()
{
    static const cdrv_host h = relay_host_record();
    return h;
}

// The first bit scanned out of the chain is bit 0 of byte 0, so bytes 01 B0 BB 0B make 0x0BBBB001.
// Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 would
// overflow a signed int.
uint32_t le32(const uint8_t *b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// One host with a one-device chain at position 1 and another at position 2; position 0 stays
// empty. The two ID codes differ, so the code read back tells which chain a scan reached.
struct HostTest : ::testing::Test {
    relay_host host;
    jtag_chain a, b;
    void SetUp() override
    {
        jtag_chain_add(a, {.name = "a", .ir_length = 4, .idcode = 0x0AAAA001,
                           .idcode_instruction = 2});
        jtag_chain_add(b, {.name = "b", .ir_length = 4, .idcode = 0x0BBBB001,
                           .idcode_instruction = 2});
        relay_host_place(host, 1, &a);
        relay_host_place(host, 2, &b);
        relay_host_activate(&host);
        // Recording starts last, so a trace holds only what the test itself calls.
        host.recording = true;
    }
    void TearDown() override
    {
        // The active host is shared by the whole process, so it is cleared before this one is
        // closed and destroyed; otherwise the callbacks would keep a dangling pointer.
        relay_host_activate(nullptr);
        relay_host_close(host);
    }
    // Loads instruction 2, the IDCODE of both chains, then captures 32 data bits. The first
    // argument picks the register (0 instruction, 1 data) and the last the end state, where 1 is
    // Run-Test/Idle. It leaves two lines in the trace.
    uint32_t read_idcode()
    {
        uint8_t ir = 2, in[4] = {};
        callbacks().host_scan_out(0, 4, &ir, 1);
        callbacks().host_scan_in(1, 32, in, 1);
        return le32(in);
    }
};

TEST_F(HostTest, SelectPicksTheChainTheScansReach)
{
    EXPECT_EQ(a.state, jtag_run_test_idle);
    callbacks().host_select(2);
    EXPECT_EQ(read_idcode(), 0x0BBBB001u);
    callbacks().host_select(1);
    EXPECT_EQ(read_idcode(), 0x0AAAA001u);
    callbacks().host_select(0);   // nothing there: all ones
    EXPECT_EQ(read_idcode(), 0xFFFFFFFFu);
    callbacks().host_select(7);
    EXPECT_EQ(read_idcode(), 0xFFFFFFFFu);
    // Selecting a position with no chain counts as a select too.
    EXPECT_EQ(host.selects, 4u);
    EXPECT_EQ(relay_host_take_trace(host),
              (lines{"select 2", "IR4 2", "DR32 -> 0BBBB001", "select 1", "IR4 2",
                     "DR32 -> 0AAAA001", "select 0", "IR4 2", "DR32 -> FFFFFFFF", "select 7",
                     "IR4 2", "DR32 -> FFFFFFFF"}));
}

TEST_F(HostTest, SyncScanReachesEveryChainAndKeepsTheSelection)
{
    callbacks().host_select(1);
    // Four one bits are BYPASS in a 4-bit instruction register, different from the IDCODE
    // instruction 2, so a chain the scan missed would show.
    uint8_t bypass = 0xF;
    callbacks().host_sync_scan_out(0, 4, &bypass, 1);
    EXPECT_EQ(a.devices[0].instruction, 0xFu);
    EXPECT_EQ(b.devices[0].instruction, 0xFu);
    EXPECT_EQ(host.selected, 1u);
    EXPECT_EQ(relay_host_take_trace(host), (lines{"select 1", "sync IR4 F"}));
}

TEST_F(HostTest, MovesRecoverAndYield)
{
    struct hooks {
        int recovers = 0, yields = 0;
    } seen;
    host.hook_ctx = &seen;
    host.on_recover = [](void *c) { static_cast<hooks *>(c)->recovers++; };
    host.on_yield = [](void *c) { static_cast<hooks *>(c)->yields++; };
    callbacks().host_select(1);
    // The trace gives the target state as a number: 2 for tap_pause_dr, 5 for tap_shift_ir.
    callbacks().host_tap_move(tap_pause_dr);
    EXPECT_EQ(a.state, jtag_pause_dr);
    callbacks().host_tap_move(tap_shift_ir);
    EXPECT_EQ(a.state, jtag_shift_ir);
    // A recover resets the TAP (the instruction is IDCODE again) and ends
    // where it was asked to.
    a.devices[0].instruction = 6;
    callbacks().host_recover(1, 1);
    EXPECT_EQ(a.state, jtag_run_test_idle);
    EXPECT_EQ(a.devices[0].instruction, 2u);
    callbacks().host_recover(0, 2);
    EXPECT_EQ(a.state, jtag_pause_dr);
    callbacks().host_yield();
    EXPECT_EQ(host.recovers, 2u);
    EXPECT_EQ(host.yields, 1u);
    EXPECT_EQ(seen.recovers, 2);
    EXPECT_EQ(seen.yields, 1);
    EXPECT_EQ(b.state, jtag_run_test_idle);   // the other chain saw nothing
    EXPECT_EQ(relay_host_take_trace(host), (lines{"select 1", "move 2", "move 5", "recover 1 1",
                                                  "recover 0 2", "yield"}));
}

TEST_F(HostTest, WithoutAnActiveHostScansCaptureOnes)
{
    relay_host_activate(nullptr);
    uint8_t in[2] = {0, 0};
    callbacks().host_scan_in(1, 12, in, 1);
    EXPECT_EQ(in[0], 0xFF);
    // Twelve bits fill the first byte and the low half of the second; the four bits beyond the
    // scan stay 0.
    EXPECT_EQ(in[1], 0x0F);
    callbacks().host_yield();
    EXPECT_EQ(host.yields, 0u);
}

TEST(RelayHostText, CallsAsTraceLines)
{
    struct row {
        relay_call call;
        const char *text;
    };
    // Fields left out are zero, so a scan without .dr is an instruction scan. Values print high
    // byte first, in as many hex digits as the bits need: 25 bits of 01 02 03 01 give the seven
    // digits 1030201, and 12 bits of FF FF are cut to FFF. End state 1 is not printed, another one
    // is, as in "@2".
    const row rows[] = {
        {{.kind = relay_call_scan_io, .bits = 4, .end = 1, .out = {6}, .in = {0xD}},
         "IR4 6 -> D"},
        {{.kind = relay_call_scan_in, .dr = true, .bits = 25, .end = 1,
          .in = {0x01, 0x02, 0x03, 0x01}},
         "DR25 -> 1030201"},
        {{.kind = relay_call_scan_out, .dr = true, .bits = 8, .end = 2, .out = {0x4A}},
         "DR8 4A @2"},
        {{.kind = relay_call_scan_out, .dr = true, .bits = 12, .end = 1, .out = {0xFF, 0xFF}},
         "DR12 FFF"},
        {{.kind = relay_call_sync_scan_out, .bits = 4, .end = 1, .out = {3}}, "sync IR4 3"},
        {{.kind = relay_call_tap_move, .arg = 2}, "move 2"},
        {{.kind = relay_call_select, .arg = 1}, "select 1"},
        {{.kind = relay_call_recover, .arg = 1, .arg2 = 1}, "recover 1 1"},
        {{.kind = relay_call_yield}, "yield"},
    };
    for (const row &r : rows)
        EXPECT_EQ(relay_call_text(r.call), r.text);
}

// The same driver session on two cedar chips, one reached directly and one
// through libportprobe.so: the same results, the same scans.
lines session(const cdrv_ops &ops, cedar_chip &chip, relay_host &host)
{
    lines all;
    auto take = [&] {
        lines t = relay_host_take_trace(host);
        all.insert(all.end(), t.begin(), t.end());
    };
    relay_core_mode mode;
    uint32_t v = 0;
    // Both sessions must start from the same core mode, or their scans could not match.
    chip.mode = cedar_mode_execute;
    EXPECT_EQ(ops.cdrv_get_state(0, &mode), relay_ok);
    EXPECT_EQ(ops.cdrv_halt(0), relay_ok);
    EXPECT_EQ(ops.cdrv_write_register(0, 37, 0x00ABCD), relay_ok);
    EXPECT_EQ(ops.cdrv_read_register(0, 37, &v), relay_ok);
    EXPECT_EQ(v, 0x00ABCDu);
    const uint8_t words[6] = {1, 2, 3, 4, 5, 6};
    uint8_t back[6] = {};
    // A width of 3 and a length of 6 bytes make two 24-bit words.
    EXPECT_EQ(ops.cdrv_write_memory(0, 3, 6, 0x000010, 6, words), relay_ok);
    EXPECT_EQ(ops.cdrv_read_memory(0, 3, 6, 0x000010, 6, back), relay_ok);
    EXPECT_EQ(memcmp(words, back, 6), 0);
    EXPECT_EQ(ops.cdrv_step(0, 2), relay_ok);
    EXPECT_EQ(ops.cdrv_read_register(0, 79, &v), relay_ok);
    EXPECT_EQ(v, cedar_chip_idcode);
    take();
    // The message is evaluated only when the check fails, so faults[0] is never read from an empty
    // list.
    EXPECT_TRUE(chip.faults.empty()) << chip.faults[0];
    return all;
}

TEST_F(CedarTest, PortprobePathGivesTheSameSessionAsTheDirectOne)
{
    lines direct = session(*ops, chip, host);

    relay_host pp_host;
    jtag_chain pp_chain;
    cedar_chip pp_chip;
    cedar_chip_attach(pp_chain, pp_chip);
    relay_host_place(pp_host, 0, &pp_chain);
    std::string error;
    ASSERT_TRUE(relay_host_use_portprobe(pp_host, DSP_PLUGIN_DIR "/libportprobe.so", &error))
        << error;
    relay_host_activate(&pp_host);
    // The driver is bound and attached again, now with the second host active, so that it works on
    // the second chip.
    ops->cdrv_bind_host(relay_host_record());
    ASSERT_EQ(ops->cdrv_attach_device(0), relay_ok);
    // Attaching is left out of the recording, so that only the session's own scans are compared.
    pp_host.recording = true;
    uint64_t requests = pp_host.pp.port.requests;
    lines through_port = session(*ops, pp_chip, pp_host);
    EXPECT_EQ(through_port, direct);
    // Two empty traces would also be equal; this makes sure that there was something to compare.
    EXPECT_GT(through_port.size(), 100u);
    // One port request per scan.
    EXPECT_EQ(pp_host.pp.port.requests - requests, pp_host.scans);
    relay_host_close(pp_host);
    // pp_host ends with this test, so the fixture's host must be made active again before it goes.
    relay_host_activate(&host);
}

// The first module loads but lacks the entry point; the second cannot be loaded at all, and there
// only the start of the message is checked. After both refusals the host is still on its direct
// path.
TEST(RelayHostPortprobe, AModuleThatIsNoPortprobeIsRefused)
{
    relay_host h;
    std::string error;
    EXPECT_FALSE(relay_host_use_portprobe(h, DSP_PLUGIN_DIR "/libcedarcore.so", &error));
    EXPECT_EQ(error, DSP_PLUGIN_DIR "/libcedarcore.so does not export JtagDrv_Open");
    EXPECT_FALSE(relay_host_use_portprobe(h, DSP_PLUGIN_DIR "/missing.so", &error));
    EXPECT_EQ(error.rfind("cannot load " DSP_PLUGIN_DIR "/missing.so: ", 0), 0u) << error;
    EXPECT_EQ(h.path, relay_jtag_direct);
}

}  // namespace
}  // namespace ct
