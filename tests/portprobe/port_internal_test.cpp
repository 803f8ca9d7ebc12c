// portprobe from inside (its objects linked into the test): the move table
// against the TAP model, the pins and batches, the failure texts of an
// opening, and the ppdev back end's lookup of a port.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "portprobe/pp_port.h"
#include "portprobe/pp_tap.h"
#include "sim_host.h"

namespace pt {
namespace {

namespace fs = std::filesystem;

// The TAP model's state for a move table code: where a move starts, and
// where it must end.
jtag_tap_state move_start(int code)
{
    // Codes 4 and 5 start in Exit1 although moves to them end in Shift: the last bit of a scan, or
    // an extra clock after a plain move, has already left Shift when the row is used. The code
    // must be 0 to 5, as it indexes the array directly.
    const jtag_tap_state s[] = {jtag_test_logic_reset, jtag_run_test_idle, jtag_pause_dr,
                                jtag_pause_ir, jtag_exit1_dr, jtag_exit1_ir};
    return s[code];
}

jtag_tap_state move_end(int code)
{
    const jtag_tap_state s[] = {jtag_test_logic_reset, jtag_run_test_idle, jtag_pause_dr,
                                jtag_pause_ir, jtag_shift_dr, jtag_shift_ir};
    return s[code];
}

TEST(PortprobeMoves, EveryMoveTakesTheTapFromItsStartToItsEnd)
{
    // The count guards against an emptied table, in which the loops would skip everything and
    // still pass.
    int moves = 0;
    for (int from = 0; from < 7; from++) {
        for (int to = 0; to < 7; to++) {
            const pp_move_entry &m = pp_tap_moves[from][to];
            if (m.count == 0)
                continue;
            // Code 6 has a row and a column in the table, but both must be empty. This check also
            // keeps the index within the arrays of move_start and move_end.
            ASSERT_TRUE(from < 6 && to < 6) << from << "->" << to;
            jtag_chain c;
            jtag_chain_goto(c, move_start(from));
            // The lowest bit of tms is clocked first. The row from 1 to 2, TMS 1, 0, 1, 0, is thus
            // stored as the value 5 with a count of 4.
            for (unsigned i = 0; i < m.count; i++)
                jtag_chain_clock(c, m.tms >> i & 1, true);
            EXPECT_EQ(c.state, move_end(to)) << from << "->" << to;
            moves++;
        }
    }
    // Six by six codes make 36 pairs; the four among 4 and 5 are empty, which leaves 32.
    EXPECT_EQ(moves, 32);  // all of 0-5 to 0-5 but shift to shift
}

// The simulated port 1 opened through the module's own objects.
class PortInside : public SimPortTest {
protected:
    void SetUp() override
    {
        SimPortTest::SetUp();
        // The repeat count is a global that outlasts a test, and the counts of writes below assume
        // one write per change.
        pp_repeat = 0;
        ASSERT_TRUE(pp_port_open(1));
        EXPECT_EQ(pp_last_error, "");
    }
    void TearDown() override
    {
        pp_port_close();
        SimPortTest::TearDown();
    }
};

TEST_F(PortInside, PinReadsFollowTheTableAndItsInversion)
{
    // The port inverts bit 7 of the status register, and the pin table inverts it back, so a high
    // TDO is reported as 1.
    lpt1.t.chain.tdo = true;  // status bit 7 reads 0
    EXPECT_EQ(pp_pin_read(pp_pin_tdo), 1);
    lpt1.t.chain.tdo = false;
    EXPECT_EQ(pp_pin_read(pp_pin_tdo), 0);
    // The index is the pin number less one, so 9 is pin 10.
    EXPECT_EQ(pp_pin_read(9), 0);  // pin 10: status bit 6, not inverted
    EXPECT_EQ(pp_pin_read(pp_pin_tms), -1);  // an output
    EXPECT_EQ(pp_pin_read(pp_pin_count), -1);
    // Three valid reads gave three accesses: the output pin and the index past the table are
    // refused before the port is touched.
    EXPECT_EQ(lpt1.record.status_reads, 3u);
}

TEST_F(PortInside, WritesChangingNothingAreSkipped)
{
    uint64_t writes = lpt1.record.data_writes;
    pp_pin_write(pp_pin_tms, true);
    // A write is sent when it changes the shadow copy of its register. TMS was low after opening,
    // so the first write goes out and the same one again doesn't.
    EXPECT_EQ(lpt1.record.data_writes, writes + 1);
    pp_pin_write(pp_pin_tms, true);
    pp_pin_write(pp_pin_count, true);
    pp_pin_write(pp_pin_tdo, false);  // an input
    EXPECT_EQ(lpt1.record.data_writes, writes + 1);
    uint8_t control = pp_shadow[pp_reg_control];
    pp_pin_write(0, true);  // pin 1: control bit 0, inverted
    // Because the pin is inverted, setting it high clears bit 0. The other control bits must keep
    // their values.
    EXPECT_EQ(pp_shadow[pp_reg_control], control & ~1);
    EXPECT_EQ(lpt1.record.control_writes, 1u);
    EXPECT_EQ(lpt1.record.control, control & ~1);
}

TEST_F(PortInside, ABatchQueuesRepeatPlusOneWritesAndOneRead)
{
    pp_repeat = 2;
    uint8_t in = 0xFF;
    pp_batch_begin(false);
    // Writing the opposite of the shadow's bit 3 makes sure that the write isn't skipped as
    // unchanged.
    pp_pin_write(pp_pin_tdi, !(pp_shadow[pp_reg_data] & 8));
    EXPECT_EQ(pp_batch.queued, 3u);
    lpt1.t.chain.tdo = true;
    // Inside a batch the level isn't known yet, so the read returns -1 and takes one place in the
    // queue, whatever the repeat count. Its result arrives with the flush.
    EXPECT_EQ(pp_pin_read(pp_pin_tdo), -1);
    EXPECT_EQ(pp_batch.queued, 4u);
    uint64_t requests = lpt1.record.requests;
    EXPECT_TRUE(pp_batch_flush_read(&in));
    EXPECT_EQ(lpt1.record.requests, requests + 1);
    // The byte started as 0xFF. Storing the first bit clears the other seven, so callers needn't
    // zero their buffer.
    EXPECT_EQ(in, 0x01);  // the byte is cleared at its bit 0
    EXPECT_FALSE(pp_batch_flush());  // no batch open
    pp_batch_begin(true);  // logging: no batch
    EXPECT_FALSE(pp_batch.on);
}

TEST_F(PortInside, AFullBatchGoesOutInPartsAndItsReadsKeepCounting)
{
    // 100,000 writes and reads: more than one batch holds.  Every read
    // lands at its own bit (TDO is high), and no byte past them is touched.
    const size_t total = 100000;
    // The reads fill 12500 bytes, and the one behind them is a guard.
    std::vector<uint8_t> in(total / 8 + 1, 0xAA);
    uint64_t requests = lpt1.record.requests;
    pp_batch_begin(false);
    for (size_t i = 0; i < total; i++) {
        pp_pin_write(pp_pin_tck, i % 2);
        pp_pin_read(pp_pin_tdo);
    }
    // One request has already gone out by itself because the batch was full; the flush then sends
    // the remainder as the second.
    EXPECT_EQ(lpt1.record.requests - requests, 1u);
    // The buffer is handed over here for the first time, so the results of the part sent earlier
    // had to be kept until now.
    EXPECT_TRUE(pp_batch_flush_read(in.data()));
    EXPECT_EQ(lpt1.record.requests - requests, 2u);
    // The read count runs on across the parts. If it started again with the second, those bits
    // would land on top of the first ones.
    EXPECT_EQ(pp_batch.reads_done, total);
    EXPECT_EQ(lpt1.record.status_reads, total);
    for (size_t i = 0; i < total / 8; i++)
        ASSERT_EQ(in[i], 0xFF) << i;
    EXPECT_EQ(in[total / 8], 0xAA);
}

struct open_failure {
    uint32_t n;
    const char *text;
};

void expect_open_failures(std::initializer_list<open_failure> cases)
{
    for (const open_failure &c : cases) {
        // The list runs through one case after another, so an error text left from the previous
        // case would be noticed if the next failure didn't replace it.
        EXPECT_FALSE(pp_port_open(c.n)) << c.n;
        EXPECT_EQ(pp_last_error, c.text) << c.n;
        EXPECT_FALSE(pp_port_is_open()) << c.n;
    }
}

TEST(PortprobeOpen, FailureTextsOfTheSimulatedPort)
{
    setenv(PP_SIM_PORT_ENV, "yes", 1);
    offered_ports().clear();
    sim_port old;
    old.record.version = 0;
    offered_ports()[4] = &old;
    // The message gives the number in decimal, so 0x379 appears as 889.
    expect_open_failures({{.n = 4, .text = "Incorrect WinDriver version\n"},
                          {.n = 3, .text = "LPT:3 does not exist.\n"},
                          {.n = 0x379, .text = "LPT:889 does not exist.\n"}});
    // The map holds the address of a local port, which must not stay there once this test returns.
    offered_ports().clear();
}

TEST(PortprobeOpen, FailureTextsOfPpdevWithoutAPort)
{
    // LPT 3 is /dev/parport2, so that device must be absent for the first case to fail.
    if (access("/dev/parport2", F_OK) == 0)
        GTEST_SKIP() << "this machine has a parallel port";
    unsetenv(PP_SIM_PORT_ENV);
    expect_open_failures({{.n = 3, .text = "LPT:3 does not exist.\n"},
                          {.n = 0x379, .text = "LPT:889 does not exist.\n"},
                          {.n = 0, .text = "LPT:0 does not exist.\n"}});
}

// A /proc/sys/dev/parport and a /dev of the test's own.
class PpdevTree : public ::testing::Test {
protected:
    fs::path root;
    std::string proc, dev;
    void SetUp() override
    {
        char name[] = "/tmp/portprobe_ppdev_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        proc = (root / "proc").string();
        dev = (root / "dev").string();
        // This folder has no base-addr file; the search for a base must pass over it.
        fs::create_directories(root / "proc" / "default");
        fs::create_directories(root / "dev");
        // The first number is the base in decimal: 888 is 0x378, and 632 below is 0x278.
        parport("parport0", "888\t1912\n");
        parport("parport1", "632\t1656\n");
        // A folder whose base can't be read as a number must not stop the search or match a port.
        parport("parport2", "junk\n");
        parport("parportx", "956\t0\n");
        // This is the one device file in the tree, and it is a plain file. It exists, but it can't
        // be claimed as a parallel port.
        std::ofstream(root / "dev" / "parport1") << "";
    }
    void TearDown() override { fs::remove_all(root); }
    void parport(const char *name, const char *base)
    {
        fs::create_directories(root / "proc" / name);
        std::ofstream(root / "proc" / name / "base-addr") << base;
    }
};

struct resolve_case {
    uint32_t n;
    const char *path;   // null: refused
    const char *error;
};

TEST_F(PpdevTree, PortNumbersAndBaseAddressesNameParportDevices)
{
    // LPT n becomes parport n - 1, without a look at the folders: 4 gives parport3, which the tree
    // doesn't have. Base addresses do need a matching folder.
    const resolve_case cases[] = {
        {.n = 1, .path = "/dev/parport0"},
        {.n = 4, .path = "/dev/parport3"},
        {.n = 0x378, .path = "/dev/parport0"},
        {.n = 0x278, .path = "/dev/parport1"},
        {.n = 0x3BC, .error = "LPT:956 does not exist.\n"},  // only in a badly named folder
        {.n = 0x379, .error = "LPT:889 does not exist.\n"},
        {.n = 5, .error = "LPT:5 does not exist.\n"},
        {.n = 0, .error = "LPT:0 does not exist.\n"},
    };
    for (const resolve_case &c : cases) {
        std::string path, error;
        bool ok = pp_ppdev_resolve(c.n, proc, dev, path, error);
        EXPECT_EQ(ok, c.path != nullptr) << c.n;
        // The table's paths start with "/dev"; skipping those four characters and putting the
        // test's own folder in front gives the expected path.
        if (c.path)
            EXPECT_EQ(path, dev + (c.path + 4)) << c.n;
        else
            EXPECT_EQ(error, c.error) << c.n;
    }
    std::string path, error;
    // A missing folder means that no ports are known, so the port itself is reported as missing. A
    // path that leads to a file is a different failure and has its own text.
    EXPECT_FALSE(pp_ppdev_resolve(0x378, proc + "/none", dev, path, error));
    EXPECT_EQ(error, "LPT:888 does not exist.\n");
    EXPECT_FALSE(pp_ppdev_resolve(0x378, proc + "/parport0/base-addr", dev, path, error));
    EXPECT_EQ(error, "Failed locking BIOS.\n");
}

TEST_F(PpdevTree, OpeningNeedsADeviceThatCanBeClaimed)
{
    void *handle = nullptr;
    std::string error;
    // The proc tree lists parport0, but its device file is missing, so resolving works and opening
    // fails.
    EXPECT_FALSE(pp_ppdev_open_at(&handle, 1, proc, dev, error));
    EXPECT_EQ(error, "LPT:1 does not exist.\n");
    EXPECT_FALSE(pp_ppdev_open_at(&handle, 0x278, proc, dev, error));  // a plain file
    EXPECT_EQ(error, "Failed locking LPT:632.\n");
    // After both failures the handle is still null, so there is nothing for the caller to close.
    EXPECT_EQ(handle, nullptr);
}

}  // namespace
}  // namespace pt
