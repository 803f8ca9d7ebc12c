// The command converter commands against relaysim's converter model: what
// cdisplay and cchange read and write (seen on the wire and in relaysim's
// converter memory), single steps and runs of an Emport sequence, cforce,
// the converter's OMF text files, and a Relay without converter support.
#include "hw_session_fixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "fe/fe_output.h"
#include "hwtarget/hw_adapter.h"
#include "hwtarget/hw_cc.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "platform/headless.h"

namespace {

class HwCcTest : public HwSessionTest {
protected:
    void SetUp() override {
        open_session({}, "hw_cc_test");
    }

    void run(const std::string &line) {
        gui_last_error[0] = 0;
        cmd_run_line(cur_dev_num, line.c_str());
    }
    std::string error() {
        return gui_last_error;
    }
    // The session lines of a command, its echo left out (keys pushed for
    // it are kept).
    std::vector<std::string> output(const std::string &line) {
        size_t from = headless_transcript().size();
        run(line);
        std::vector<std::string> out;
        const std::vector<std::string> &t = headless_transcript();
        for (size_t i = from; i < t.size(); i++)
            if (t[i] != line && t[i].rfind("{", 0) != 0) out.push_back(t[i]);
        return out;
    }
    // Converter memory as relaysim holds it (space p, x or y).
    std::vector<uint32_t> cc_mem(char space, uint32_t address, uint32_t count) {
        char line[64];
        snprintf(line, sizeof line, "ccdump %c %X %X", space, address, count);
        std::istringstream in(ctl(line));
        std::vector<uint32_t> words;
        std::string w;
        while (in >> w)
            words.push_back(uint32_t(strtoul(w.c_str(), nullptr, 16)));
        return words;
    }
    // The requests of the trace that write converter memory.
    std::vector<std::string> cc_writes() {
        std::vector<std::string> out;
        for (const std::string &l : served())
            if ((l.rfind("write_memory", 0) == 0 || l.rfind("fill_memory", 0) == 0) &&
                (l.find(" w5=16 ") != std::string::npos || l.find(" w5=17 ") != std::string::npos ||
                 l.find(" w5=18 ") != std::string::npos))
                out.push_back(l);
        return out;
    }
    std::string write_file(const char *name, const std::string &text) {
        std::string path = std::string(dir) + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    std::string read_file(const char *name) {
        std::ifstream in(std::string(dir) + "/" + name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The sequence of kinds 10, 2, 4 and 1 at y:0 (the "p:" token), XPTR
    // and YPTR 0.
    void load_sequence() {
        run("cchange p:0 $a p:1 $2 p:2 $4 p:3 $77 p:4 $88 p:5 $101 xptr 0 yptr 0");
        ASSERT_EQ(error(), "");
        served();
    }
};

TEST_F(HwCcTest, DisplayPrintsFourWordsALineAndTheNamedWords) {
    run("cchange x:0..9 $123456 flag $abcdef xptr $4 yptr $22");
    ASSERT_EQ(error(), "");
    EXPECT_EQ(output("cdisplay x:0..9"),
              (std::vector<std::string>{
                  "Pod#0 Converter x:$0000 $abcdef $123456 $000022 $123456 ",
                  "Pod#0 Converter x:$0004 $000004 $123456 $123456 $123456 ",
                  "Pod#0 Converter x:$0008 $123456 $123456 "}));
    EXPECT_EQ(output("cdisplay flag xptr yptr"),
              (std::vector<std::string>{"Pod#0 Command Converter flag=$abcdef",
                                        "Pod#0 Command Converter xptr=$000004",
                                        "Pod#0 Command Converter yptr=$000022"}));
}

// The address tokens number the memories y: 0, x: 1, p: 2, which the
// converter's operations take as p, x and y.
TEST_F(HwCcTest, ChangeWritesABlockInOneRequestInTheTokensNumbering) {
    served();
    run("cchange y:$10..$1f 0.5");
    ASSERT_EQ(error(), "");
    std::vector<std::string> writes = cc_writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], "fill_memory 0/0/0 w5=16 w6=4 w7=16 w8=64 +4 -> 0");
    EXPECT_EQ(cc_mem('p', 0x0f, 18),
              (std::vector<uint32_t>{0, 0x400000, 0x400000, 0x400000, 0x400000, 0x400000,
                                     0x400000, 0x400000, 0x400000, 0x400000, 0x400000, 0x400000,
                                     0x400000, 0x400000, 0x400000, 0x400000, 0x400000, 0}));
}

TEST_F(HwCcTest, InteractiveFormsEditStepAndEnd) {
    // flag: a typed value is written and CR moves to xptr; ^N to yptr,
    // ^U back twice to flag and once more round to yptr, which takes a
    // value; Esc.
    headless_push_keys("$12\r");
    headless_push_key(14);
    headless_push_key(21);
    headless_push_key(21);
    headless_push_key(21);
    headless_push_keys("$7\r");
    headless_push_key(27);
    std::vector<std::string> out = output("cchange");
    EXPECT_EQ(out, (std::vector<std::string>{"cchange flag $12 ;Dec:18", "cchange yptr $7 ;Dec:7"}));
    EXPECT_EQ(cc_mem('x', 0, 3), (std::vector<uint32_t>{0x12, 0, 7}));

    // Memory: a bad expression stays on the word; CR moves on, ^U back.
    headless_push_keys("1+\r");
    headless_push_keys("\r");
    headless_push_keys("$55\r");
    headless_push_key(21);
    headless_push_key(21);
    headless_push_keys("$66\r");
    headless_push_key(27);
    out = output("cchange x:$ffff");
    EXPECT_EQ(out, (std::vector<std::string>{"cchange dv0 x:$0000 55 ", "cchange dv0 x:$ffff 66 "}));
    EXPECT_EQ(cc_mem('x', 0xffff, 1), (std::vector<uint32_t>{0x66}));
    EXPECT_EQ(cc_mem('x', 0, 1), (std::vector<uint32_t>{0x55}));
}

TEST_F(HwCcTest, StepsMoveThePointersByTheEntryKinds) {
    load_sequence();
    struct step {
        const char *xptr, *yptr;
    } steps[] = {{"$0", "$1"}, {"$2", "$2"}, {"$2", "$5"}};
    for (const step &s : steps) {
        std::vector<std::string> out = output("cstep");
        EXPECT_EQ(out, (std::vector<std::string>{std::string("Pod#0 Command Converter XPTR=") + s.xptr,
                                                 std::string("Pod#0 Command Converter YPTR=") + s.yptr}));
    }
    // The planted stops are gone again.
    EXPECT_EQ(cc_mem('y', 0, 6), (std::vector<uint32_t>{0xa, 2, 4, 0x77, 0x88, 0x101}));
    EXPECT_EQ(cc_mem('x', 2, 3), (std::vector<uint32_t>{5, 0, 2}));
    // At the end entry a step stays there.
    EXPECT_EQ(output("cstep").back(), "Pod#0 Command Converter YPTR=$5");

    run("cchange xptr 0 yptr 0");
    EXPECT_EQ(output("ctrace 3"),
              (std::vector<std::string>{
                  "Pod#0 Command Converter XPTR=$0", "Pod#0 Command Converter YPTR=$1",
                  "Pod#0 Command Converter XPTR=$2", "Pod#0 Command Converter YPTR=$2",
                  "Pod#0 Command Converter XPTR=$2", "Pod#0 Command Converter YPTR=$5"}));
    bool counts[3] = {};
    for (const std::string &l : headless_transcript())
        for (int n = 0; n < 3; n++)
            counts[n] |= l == "{Pod#0 CTRACE COUNT=" + std::to_string(n) + "}";
    EXPECT_TRUE(counts[0] && counts[1] && counts[2]);

    run("cchange xptr 0");
    EXPECT_EQ(output("cgo 0"),
              (std::vector<std::string>{"Emport sequence executed", "Pod#0 Command Converter XPTR=$2",
                                        "Pod#0 Command Converter YPTR=$5"}));
}

TEST_F(HwCcTest, StepAndRunFailuresAreReported) {
    // An entry of a kind the converter does not run.
    run("cchange p:0 $33 yptr 0");
    run("cstep");
    EXPECT_EQ(error(), "Error stepping Command Converter sequence");
    run("cgo");
    EXPECT_EQ(error(), "Error servicing Command Converter interrupt");
    run("ctrace 2");
    EXPECT_EQ(error(), "Error tracing Command Converter sequence");
}

// A sequence of kind-10 entries only never ends: cgo gives up waiting,
// cforce b stops it, and the converter then answers a wait at once.
TEST_F(HwCcTest, ForceBreakStopsARunningSequence) {
    run("cchange p:0..$ffff $a yptr 0");
    run("cgo");
    EXPECT_EQ(error(), "Error servicing Command Converter interrupt");
    served();
    run("cforce b");
    EXPECT_EQ(error(), "");
    std::vector<std::string> s = served();
    EXPECT_NE(std::find(s.begin(), s.end(), "cc_stop 0/0/0 -> 0"), s.end());
    EXPECT_EQ(hw_cc_wait(0, nullptr), hw_result_ok);
}

TEST_F(HwCcTest, ForceDebugAndUserModeSetTheRunningFlag) {
    run("cforce u");
    EXPECT_EQ(error(), "");
    EXPECT_EQ(cur_dev_debug->running, 1);
    EXPECT_EQ(cur_dev_debug->run_stop_mode, 0);
    EXPECT_STREQ(cmd_hint_current(), "");
    run("cforce d");
    EXPECT_EQ(error(), "");
    EXPECT_EQ(cur_dev_debug->running, 0);
    // Every type of this build has 16-bit data and 24-bit words: no mode
    // word is written.
    EXPECT_EQ(cc_mem('x', 1, 1), (std::vector<uint32_t>{0}));
}

TEST(HwCcRules, StepsAndModeWordByTypeFlags) {
    struct row {
        uint32_t flags;
        uint32_t xptr_step, long_step;
        bool mode_word;
    } rows[] = {
        {0x14000008, 2, 3, false},            // our types: 16-bit data, 24-bit words
        {0x10000008, 1, 2, true},             // 16-bit data words only
        {0x04000008, 2, 3, true},             // 24-bit words only
        {0x04000208, 2, 3, false},            // 24-bit addresses
        {0x05000008, 1, 2, false},            // another family's layout
    };
    for (const row &r : rows) {
        hw_cc_steps s = hw_cc_steps_of(r.flags);
        EXPECT_EQ(s.xptr_step, r.xptr_step) << std::hex << r.flags;
        EXPECT_EQ(s.long_step, r.long_step) << std::hex << r.flags;
        EXPECT_EQ(hw_cc_writes_mode_word(r.flags), r.mode_word) << std::hex << r.flags;
    }
}

TEST_F(HwCcTest, SaveAndLoadKeepTheMemory) {
    run("cchange p:0..7 $a0b0c0 p:3 $5");
    run("csave p:0..7 f");
    ASSERT_EQ(error(), "");
    EXPECT_EQ(read_file("f.lod"), "\n_DATA y 0\n a0b0c0 a0b0c0 a0b0c0 5 a0b0c0 a0b0c0 a0b0c0 a0b0c0\n\n_END \n");
    run("cchange p:0..7 0");
    served();
    std::vector<std::string> out = output(std::string("cload ") + dir + "/f");
    ASSERT_EQ(error(), "");
    std::vector<std::string> writes = cc_writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], "write_memory 0/0/0 w5=18 w6=4 w8=32 +32 -> 0");
    EXPECT_EQ(cc_mem('y', 0, 8), (std::vector<uint32_t>{0xa0b0c0, 0xa0b0c0, 0xa0b0c0, 5, 0xa0b0c0,
                                                         0xa0b0c0, 0xa0b0c0, 0xa0b0c0}));
}

TEST_F(HwCcTest, LoadChecksTheWholeFileBeforeWriting) {
    const char *bad[] = {
        "_DATA Y 0 1 2\n_END 0\n",                     // upper-case space name
        "_DATA x 0 1 2\n_DATA x 10 1 zz\n",            // a word that is no number
        "_DATA x 0 1\n_BLOCKDATA x fff0 11 5\n",       // a block past $ffff
        "_DATA x fffe 1 2 3\n",                        // words past $ffff
        "_DATA x 0 1000000\n",                         // a word over 24 bits
        "_DATA x 0 1\n_BLOCKDATA x 0 1\n",             // a record cut short
        "_DATA x 0 1\n_SECTION x 0 1\n",               // an unknown keyword
        "DATA x 0 1\n",                                // no record first
        "",                                            // empty
    };
    for (const char *text : bad) {
        std::string path = write_file("bad.lod", text);
        served();
        run("cload " + path);
        EXPECT_EQ(error(), "Error reading input file") << text;
        EXPECT_TRUE(cc_writes().empty()) << text;
    }
    std::string path = write_file("good.lod",
                                  "_START seq 0 0\n_COMMENT a b c\n_BLOCKDATA p 10 4 abc\n"
                                  "_data x 2 5 0 3\n_SYMBOL x\nname I 0\n_END 0\n");
    run("cload " + path);
    EXPECT_EQ(error(), "");
    EXPECT_EQ(cc_mem('p', 0x10, 5), (std::vector<uint32_t>{0xabc, 0xabc, 0xabc, 0xabc, 0}));
    EXPECT_EQ(cc_mem('x', 2, 3), (std::vector<uint32_t>{5, 0, 3}));
}

TEST_F(HwCcTest, SaveAppendsBeforeTheEndRecordOrAtTheEnd) {
    run("cchange x:0..1 $7");
    struct row {
        const char *old, *expect;
    } rows[] = {
        {"_DATA x 10 1 2\n_END 10 \n_DATA x 20 3\n",
         "_DATA x 10 1 2\n\n_DATA x 0\n 7 7\n_END 10 \n"},
        {"_DATA x 10 1 2\n", "_DATA x 10 1 2\n\n_DATA x 0\n 7 7\n_END \n"},
    };
    for (const row &r : rows) {
        write_file("a.lod", r.old);
        run("csave x:0..1 a -a");
        EXPECT_EQ(error(), "");
        EXPECT_EQ(read_file("a.lod"), r.expect) << r.old;
    }
}

class HwCcNoConverterTest : public HwSessionTest {
protected:
    void SetUp() override {
        open_session({"--converter", "off"}, "hw_cc_off");
    }
};

TEST_F(HwCcNoConverterTest, EachCommandReportsItsOwnError) {
    struct row {
        const char *line, *message;
    } rows[] = {
        {"cdisplay flag", "Error reading Command Converter memory"},
        {"cdisplay x:0", "Error reading Command Converter memory"},
        {"cchange flag 1", "Error writing Command Converter memory"},
        {"cgo", "Error executing Command Converter sequence"},
        {"cstep", "Error stepping Command Converter sequence"},
        {"cforce b", "Unable to stop Command Converter"},
    };
    for (const row &r : rows) {
        gui_last_error[0] = 0;
        cmd_run_line(cur_dev_num, r.line);
        EXPECT_STREQ(gui_last_error, r.message) << r.line;
    }
}

} // namespace
