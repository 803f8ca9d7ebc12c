// portprobe's trace log, byte for byte, and what logging changes.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim_host.h"

namespace pt {
namespace {

namespace fs = std::filesystem;

// Runs each test in a temporary folder of its own, because the module creates portprobe.log in the
// current folder. SetUp leaves the port open, the TAP in Run-Test/Idle and the device in BYPASS,
// so a DR scan returns its out bits one place later.
class LogTest : public SimPortTest {
protected:
    fs::path home, dir;
    void SetUp() override
    {
        SimPortTest::SetUp();
        home = fs::current_path();
        // mkdtemp replaces the X characters in place, so this must be a writable array.
        char name[] = "/tmp/portprobe_log_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        fs::current_path(dir);
        ASSERT_NO_FATAL_FAILURE(open_in_idle());
        const uint8_t bypass = 0xF;
        module().scan_out(0, 4, &bypass, 1);
    }
    void TearDown() override
    {
        SimPortTest::TearDown();
        // The old folder is restored before the temporary one is deleted, so the process isn't
        // left in a folder that no longer exists.
        fs::current_path(home);
        fs::remove_all(dir);
    }
    std::string log_text()
    {
        // Binary mode keeps the bytes as written. A file that doesn't exist reads as empty text.
        std::ifstream in(dir / "portprobe.log", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(LogTest, MovesAndEachScanKindLogTheirLines)
{
    const api &m = module();
    m.jtag_logging_on();
    // The 0 doesn't mean that the move was left out: its four clocks are the first four lines of
    // the log, and the next move starts from state 2 as usual.
    EXPECT_EQ(m.state_move(2), 0);  // no batch while logging
    m.state_move(1);
    const uint8_t out[2] = {0x34, 0x0A};
    uint8_t in[2] = {};
    // BYPASS delays the bits by one, so 0x0A34 comes back as 0x1468 cut to 12 bits, which is the
    // 0x0468 in the log. The TDO column holds a level for the bits read and X elsewhere.
    m.scan_io(1, 12, out, in, 1);
    const uint8_t ir = 0x0F;
    m.scan_out(0, 4, &ir, 1);
    // Three ones go in and 0, 1, 1 come out, which is 0x06 with bit 0 first. End state 0 adds the
    // five clocks with TMS high after the last bit.
    m.scan_in(1, 3, in, 0);
    m.jtag_logging_off();
    // Logging is off again, so this move must leave no line behind the last scan.
    m.state_move(1);
    EXPECT_EQ(log_text(),
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=1 TDO=X TRST=1\n"
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=1 TDO=X TRST=1\n"
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=1 TDO=X TRST=1\n"
              "Jtag_ScanIO(DR,12,out,in,1)\n"
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=0 TDO=0 TRST=1\n"
              "TMS=0 TDI=0 TDO=0 TRST=1\n"
              "TMS=0 TDI=1 TDO=0 TRST=1\n"
              "TMS=0 TDI=0 TDO=1 TRST=1\n"
              "TMS=0 TDI=1 TDO=0 TRST=1\n"
              "TMS=0 TDI=1 TDO=1 TRST=1\n"
              "TMS=0 TDI=0 TDO=1 TRST=1\n"
              "TMS=0 TDI=0 TDO=0 TRST=1\n"
              "TMS=0 TDI=0 TDO=0 TRST=1\n"
              "TMS=0 TDI=1 TDO=0 TRST=1\n"
              "TMS=0 TDI=0 TDO=1 TRST=1\n"
              "TMS=1 TDI=1 TDO=0 TRST=1\n"
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=1 TDO=X TRST=1\n"
              "  out(TDI)=0x0A34\n"
              "   in(TDO)=0x0468\n"
              "\n"
              "Jtag_ScanOut(IR,4,out,1)\n"
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=1 TDO=X TRST=1\n"
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=1 TDO=X TRST=1\n"
              "  out(TDI)=0x0F\n"
              "\n"
              "Jtag_ScanIn(DR,3,i_data,0)\n"
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=1 TDO=X TRST=1\n"
              "TMS=0 TDI=1 TDO=0 TRST=1\n"
              "TMS=0 TDI=1 TDO=1 TRST=1\n"
              "TMS=1 TDI=1 TDO=1 TRST=1\n"
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "TMS=1 TDI=1 TDO=X TRST=1\n"
              "   in(TDO)=0x06\n"
              "\n");
    EXPECT_EQ(in[0], 0x06);
}

TEST_F(LogTest, WhileLoggingEveryAccessIsARequestOfItsOwn)
{
    const api &m = module();
    m.jtag_logging_on();
    uint64_t requests = lpt1.record.requests, writes = lpt1.record.data_writes;
    uint8_t in[2] = {};
    m.scan_in(1, 10, in, 1);
    // The plain 10 works without a starting value because the scan_out in SetUp reads no status.
    EXPECT_EQ(lpt1.record.status_reads, 10u);
    // The ten status reads and the single data writes add up to the requests, so nothing was sent
    // together.
    EXPECT_EQ(lpt1.record.requests - requests, lpt1.record.data_writes - writes + 10);
    EXPECT_EQ(lpt1.t.chain.state, jtag_run_test_idle);
}

TEST_F(LogTest, LongScansLogTheirWholeHexText)
{
    const api &m = module();
    // 625 bytes are exactly 5000 bits and give 1250 hex digits, a line far longer than the other
    // tests produce.
    std::vector<uint8_t> out(625);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = uint8_t(i * 7);
    m.jtag_logging_on();
    m.scan_out(1, 5000, out.data(), 1);
    m.jtag_logging_off();
    std::string hex;
    char two[3];
    // The log prints the last byte first, as one large number. The index is tested before it is
    // lowered, so the loop also handles byte 0 and then stops without wrapping.
    for (size_t i = out.size(); i-- > 0;) {
        snprintf(two, sizeof two, "%02X", out[i]);
        hex += two;
    }
    std::string text = log_text();
    // The line break before and the empty line behind are part of the search, so text cut short at
    // its end would not match.
    EXPECT_NE(text.find("\n  out(TDI)=0x" + hex + "\n\n"), std::string::npos);
}

TEST_F(LogTest, OpeningEmptiesTheFileAndALogThatCannotBeMadeStaysClosed)
{
    const api &m = module();
    std::ofstream(dir / "portprobe.log") << "old text\n";
    m.jtag_logging_on();
    m.jtag_logging_on();  // already open: not emptied again
    m.state_move(1);
    // This call comes after a logged line; if it emptied the file, the text checked below would be
    // gone.
    m.jtag_logging_on();
    m.jtag_logging_off();
    EXPECT_EQ(log_text(), "TMS=0 TDI=1 TDO=X TRST=1\n");

    fs::remove(dir / "portprobe.log");
    // A folder of the same name can't be opened for writing, which makes the log fail to open
    // whatever rights the test runs with.
    fs::create_directory(dir / "portprobe.log");
    m.jtag_logging_on();
    EXPECT_EQ(m.state_move(1), 1);  // batched: the log is not open
    m.jtag_logging_off();
}

}  // namespace
}  // namespace pt
