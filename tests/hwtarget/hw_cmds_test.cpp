// The chip-management and memory commands of the hardware debuggers
// against relaysim: what device, display, host and force do to the device
// records and send to the Relay, copy and disassemble on the chip's own
// words, the byte-wide load, and the block-wise loads and saves of program
// files (request sizes and progress lines seen on the wire, memory read
// back from relaysim, not through the debugger).
#include "hw_session_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "commands/src_view.h"
#include "fe/fe_output.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "hwtarget/hw_load.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "kernel/mem_space.h"
#include "platform/headless.h"

namespace {

// Filled by note_progress while a load or save runs. It sits at namespace scope because the
// observer is a free function that has no fixture to reach.
std::vector<std::string> progress_lines;

// Copies the text into a string of its own, so a line stays valid after the caller reuses its
// buffer.
void note_progress(const char *text) {
    progress_lines.push_back(text);
}

// A memory request of the trace in short: "read 0:100 #256" (Relay space,
// address, words).
struct mem_request {
    std::string op;
    // Relay space 0 is p memory. The address is in memory words, and words is a count of words,
    // not bytes.
    uint32_t space, address, words;
    // EXPECT_EQ needs this to compare whole vectors of requests, so a test fixes the order, size
    // and address of the requests as well as their number.
    bool operator==(const mem_request &o) const {
        return op == o.op && space == o.space && address == o.address && words == o.words;
    }
};

// Used for the text of a failed comparison. The stream goes back to decimal after the address;
// otherwise the word count and whatever is printed next would come out in hex.
std::ostream &operator<<(std::ostream &os, const mem_request &r) {
    return os << r.op << " " << r.space << ":" << std::hex << r.address << std::dec << " #"
              << r.words;
}

// Parses the decimal number after the key. The key carries its leading blank and the "=", so "
// w5=" cannot match inside a longer name. A missing key gives 0, which mem_requests relies on: a
// request at address 0 may carry no w7.
uint32_t field(const std::string &line, const char *key) {
    size_t at = line.find(key);
    return at == std::string::npos ? 0 : uint32_t(strtoul(line.c_str() + at + strlen(key), nullptr, 10));
}

// Runs command lines as a user would and checks three things independently: the error text and
// transcript, the requests the Relay served, and the chip's memory as relaysim holds it.
class HwCmdTest : public HwSessionTest {
protected:
    void SetUp() override {
        open_session({}, "hw_cmds_test");
        // The hook is a global that outlives the test. It is set once the session is open, and the
        // clear after it drops whatever an earlier test collected.
        hw_progress_observer = note_progress;
        progress_lines.clear();
    }
    void TearDown() override {
        // Unhooked before the session closes, so nothing done while closing reaches the list, and
        // a later fixture in the same process starts without an observer.
        hw_progress_observer = nullptr;
        HwSessionTest::TearDown();
    }

    // The error text is emptied first, so a test that reads gui_last_error afterwards sees the
    // outcome of this line and not of an earlier one. The device is taken at the time of the call,
    // so the lines after "device dv2" run on device 2.
    void run(const char *line) {
        gui_last_error[0] = 0;
        cmd_run_line(cur_dev_num, line);
    }
    // The line is refused by the check that runs before every command.
    bool refused(const char *line) {
        return cmd_dispatch(line, 1) == nullptr;
    }
    // Looks for a substring anywhere in the transcript gathered so far. A test that expects text
    // to be absent, or to be printed anew, has to call headless_clear first.
    bool printed(const std::string &text) {
        for (const std::string &l : headless_transcript())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // Takes the trace through served(), which hands out a request once. Call served() before a
    // command to drop older requests, and call this once per command, since a second call finds
    // nothing left.
    std::vector<mem_request> mem_requests() {
        std::vector<mem_request> out;
        for (const std::string &l : served()) {
            std::string op = l.substr(0, l.find(' '));
            if (op != "read_memory" && op != "write_memory" && op != "fill_memory") continue;
            // w6 is the size of a word in bytes and w8 the length in bytes: w6=4 with w8=1024
            // gives 256 words. A request without w6 counts as 0 words instead of dividing by zero.
            uint32_t per = field(l, " w6=");
            out.push_back({op.substr(0, op.find('_')), field(l, " w5="), field(l, " w7="),
                           per ? field(l, " w8=") / per : 0});
        }
        return out;
    }
    // Matches by prefix, so "reset" counts reset_debug too. Like mem_requests it uses up the
    // trace, so the two cannot both look at the same command.
    int requests_named(const char *op) {
        int n = 0;
        for (const std::string &l : served())
            if (l.rfind(op, 0) == 0) n++;
        return n;
    }
    std::string write_file(const char *name, const std::string &text) {
        std::string path = std::string(dir) + "/" + name;
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before a command opens the file. An existing file of that name is replaced.
        std::ofstream(path) << text;
        return path;
    }
    // Splits a long block into poke lines of at most 64 words, with the start address moved on by
    // the words already sent. 1000 words at $8100 make 16 lines, the last one with 40 words at
    // $84C0.
    void poke_run(char space, uint32_t address, const std::vector<uint32_t> &words) {
        for (size_t i = 0; i < words.size(); i += 64) {
            char cmd[32];
            snprintf(cmd, sizeof cmd, "poke %c %X", space, unsigned(address + i));
            std::string line = cmd;
            for (size_t k = i; k < words.size() && k < i + 64; k++) {
                snprintf(cmd, sizeof cmd, " %X", words[k]);
                line += cmd;
            }
            ctl(line);
        }
    }
    // Gives the pc as the debugger reports it for device 0, through the register table, where
    // chip_reg would ask relaysim.
    uint32_t pc() {
        int g, r;
        uint32_t v[3] = {};
        EXPECT_TRUE(dev_reg_find(0, "pc", &g, &r));
        dev_reg_read(0, g, r, v);
        return v[0];
    }
};

// Makes 24-bit words that differ from one another, because the step is odd: base $100000 gives
// $100000, $110203, $120406. A block that lands at the wrong offset therefore cannot compare
// equal.
std::vector<uint32_t> pattern(uint32_t n, uint32_t base) {
    std::vector<uint32_t> w;
    for (uint32_t i = 0; i < n; i++)
        w.push_back((base + i * 0x010203) & 0xFFFFFF);
    return w;
}

// The packed methods read and write the chip, not a local image: words
// put on the chip behind the debugger's back are what they answer.
TEST_F(HwCmdTest, PackedMethodsReachTheChip) {
    const mem_methods *m = cur_dev_type->methods;
    // The chip is filled through relaysim, low part first. The x words $3456 and $0012 make
    // $123456, the byte-wide p words $78, $56 and $34 make $345678, and at l:$60 the X half goes
    // above the Y half.
    poke('x', 0x40, {0x3456, 0x0012});
    poke('p', 0x50, {0x000078, 0x000056, 0x000034});
    poke('y', 0x60, {0x1111});
    poke('x', 0x60, {0x0022});
    struct row {
        int32_t space;
        uint32_t addr;
        int byte_flag;
        uint32_t value;
        // The number of addresses the value takes up: two data words, three byte-wide words, or
        // one l address that covers both halves.
        int units;
    };
    const row rows[] = {
        {space_x, 0x40, 0, 0x123456, 2}, // 16 + 8 bits over two data words
        {space_p, 0x50, 1, 0x345678, 3}, // byte-wide program memory
        {space_l, 0x60, 0, 0x221111, 1}, // the Y and X halves of an L word
    };
    for (const row &r : rows) {
        uint32_t v = 0;
        EXPECT_EQ(m->read_packed(r.space, r.addr, &v, r.byte_flag), r.units) << r.addr;
        EXPECT_EQ(v, r.value) << r.addr;
    }
    // Writing splits the value the same way round: $ABCDEF becomes $EF, $CD, $AB in byte-wide
    // memory, and $654321 becomes $4321 and $65 in 16-bit words. The return value is again the
    // number of addresses used.
    EXPECT_EQ(m->write_packed(space_p, 0x70, 0xABCDEF, 1), 3);
    EXPECT_EQ(chip_mem('p', 0x70, 3), (std::vector<uint32_t>{0xEF, 0xCD, 0xAB}));
    EXPECT_EQ(m->write_packed(space_y, 0x80, 0x654321, 0), 2);
    EXPECT_EQ(chip_mem('y', 0x80, 2), (std::vector<uint32_t>{0x4321, 0x65}));

    // disassemble lists the chip's words.
    poke('p', 0x20, {0x0AF080, 0x001234});
    // A count of one still lists two words, because the instruction's first word takes the second
    // as its extension.
    run("disassemble p:$20#1");
    EXPECT_TRUE(printed("0af080 001234")) << "the listing shows the chip's words";
}

// (The simulated chip's program RAM is p:0-$1FF and p:$8000-$FFFF.)
// A row of the disassembly view is one block read of eight words.
TEST_F(HwCmdTest, DisassemblyViewReadsARowInOneBlock) {
    poke('p', 0x8100, {0x0AF080, 0x001234, 0x000000, 0x44F400, 0x000055, 1, 2, 3, 4});
    served();
    // Two slots more than a row holds. The chip has 4 as its ninth word, so a read that went past
    // eight words would show up in words[8], which must stay 0.
    uint32_t words[10] = {};
    src_view_read_failed = false;
    EXPECT_EQ(src_view_read_insn_words(space_p, 0x8100, 0xffff, words), 1u);
    EXPECT_FALSE(src_view_read_failed);
    EXPECT_EQ(mem_requests(), (std::vector<mem_request>{{"read", 0, 0x8100, 8}}));
    EXPECT_EQ(std::vector<uint32_t>(words, words + 10),
              (std::vector<uint32_t>{0x0AF080, 0x001234, 0, 0x44F400, 0x55, 1, 2, 3, 0, 0}));
    // The short timeout keeps the unanswered read from holding up the test. Answers are switched
    // on again before the check, so that the rest of the session works, and the flag is cleared
    // because it is a global.
    hw_set_host_timeout(1);
    ctl("silent on");
    src_view_read_insn_words(space_p, 0x8100, 0xffff, words);
    ctl("silent off");
    EXPECT_TRUE(src_view_read_failed);
    src_view_read_failed = false;
}

// Source $8000-$81FF and destination $8100-$82FF overlap. Copying the lower block first would
// overwrite $8100-$81FF before it was read, so the upper block has to go first.
TEST_F(HwCmdTest, CopyMovesBlocksOf256BackwardsWhenTheDestinationIsAbove) {
    std::vector<uint32_t> words = pattern(0x200, 0x100000);
    poke_run('p', 0x8000, words);
    served();
    run("copy p:$8000..$81ff p:$8100");
    EXPECT_EQ(gui_last_error[0], 0) << gui_last_error;
    EXPECT_EQ(mem_requests(), (std::vector<mem_request>{{"read", 0, 0x8100, 256},
                                                        {"write", 0, 0x8200, 256},
                                                        {"read", 0, 0x8000, 256},
                                                        {"write", 0, 0x8100, 256}}));
    // As a word-by-word copy leaves it: the old block shifted up by $100.
    EXPECT_EQ(chip_mem('p', 0x8100, 0x200), words);
    EXPECT_EQ(chip_mem('p', 0x8000, 0x100), std::vector<uint32_t>(words.begin(), words.begin() + 0x100));

    // Downwards it goes forwards.
    run("copy p:$8100..$81ff p:$8080");
    // The 256 words fit one block, so there is one read and one write. The block is read whole
    // before it is written, and the overlap with $8080 does no harm. After the first copy $8100
    // holds the start of the pattern, hence words.begin() below.
    std::vector<mem_request> r = mem_requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (mem_request{"read", 0, 0x8100, 256}));
    EXPECT_EQ(chip_mem('p', 0x8080, 0x100), std::vector<uint32_t>(words.begin(), words.begin() + 0x100));
}

TEST_F(HwCmdTest, CopyBetweenLongAndOneWordSpaces) {
    poke('y', 0x10, {0x1111, 0x2222});
    poke('x', 0x10, {0xAAAA, 0xBBBB});
    // Set to $FFFF beforehand, so that the zeros expected in the X halves can come only from the
    // copy.
    poke('x', 0x40, {0xFFFF, 0xFFFF});
    run("copy l:$10..$11 y:$30");
    EXPECT_EQ(chip_mem('y', 0x30, 2), (std::vector<uint32_t>{0x1111, 0x2222})) << "the Y halves";
    poke('y', 0x20, {0x0123, 0x0456});
    run("copy y:$20..$21 l:$40");
    EXPECT_EQ(chip_mem('y', 0x40, 2), (std::vector<uint32_t>{0x0123, 0x0456}));
    EXPECT_EQ(chip_mem('x', 0x40, 2), (std::vector<uint32_t>{0, 0})) << "X filled with 0";
}

// The byte-wide load: each file word spread over b = 2 memory words, least
// significant byte first; a file that is not valid writes nothing.
TEST_F(HwCmdTest, ByteWideLoad) {
    // The offset is added to the file's address, and address is where the expected words start. A
    // row with an error text expects the load to be refused.
    struct row {
        const char *what;
        const char *text;
        uint32_t offset;
        char space;
        uint32_t address;
        std::vector<uint32_t> words;
        const char *error; // null: loads
    };
    // In the first row $123456 becomes $56, $34: two bytes are kept and the top one is dropped.
    // The next value follows two addresses on, while the start address itself is not doubled, as
    // the block at $10 shows.
    const row rows[] = {
        {"data", "_DATA p 0 123456 789ABC\n_END\n", 0x8000, 'p', 0x8000, {0x56, 0x34, 0xBC, 0x9A}, nullptr},
        {"blockdata", "_BLOCKDATA p 10 3 ABCD\n", 0, 'p', 0x10, {0xCD, 0xAB, 0xCD, 0xAB, 0xCD, 0xAB}, nullptr},
        {"space in any case", "_DATA X 8 0102\n", 0, 'x', 0x8, {0x02, 0x01}, nullptr},
        {"comments skipped", "_COMMENT a b c\n_DATA p 4 0A0B\n_SYMBOL P\nfoo I 0\n", 0, 'p', 4, {0x0B, 0x0A}, nullptr},
        {"long values: high then low word, X bytes",
         "_DATA l 20 0012 0034\n", 0, 'x', 0x20, {0x12, 0x00, 0x34, 0x00}, nullptr},
        {"no keyword first", "DATA p 0 1\n", 0, 'p', 0x200, {0}, "Error reading input file"},
        {"bad value after good ones", "_DATA p 200 11 22 XYZ\n", 0, 'p', 0x200, {0, 0, 0, 0}, "Error reading input file"},
        {"unknown space", "_DATA q 200 11\n", 0, 'p', 0x200, {0}, "Error reading input file"},
        {"unknown keyword", "_DATA p 200 11\n_FOO\n", 0, 'p', 0x200, {0, 0}, "Error reading input file"},
        {"beyond the space", "_BLOCKDATA p FFFF 2 1\n", 0, 'p', 0xFFFF, {0}, "Error reading input file"},
        {"missing count", "_BLOCKDATA p 200\n", 0, 'p', 0x200, {0}, "Error reading input file"},
    };
    for (const row &r : rows) {
        write_file("bw.lod", r.text);
        served();
        char line[64];
        snprintf(line, sizeof line, "load b $%x bw", r.offset);
        run(line);
        if (r.error) {
            EXPECT_STREQ(gui_last_error, r.error) << r.what;
            // The trace has to be checked as well, since the zeros expected in memory could not
            // tell a write of zeros from no write.
            EXPECT_EQ(requests_named("write_memory"), 0) << r.what;
        } else {
            EXPECT_EQ(gui_last_error[0], 0) << r.what << ": " << gui_last_error;
        }
        EXPECT_EQ(chip_mem(r.space, r.address, uint32_t(r.words.size())), r.words) << r.what;
    }
    EXPECT_TRUE(printed("Loading bytewide with offset 8000 file:"));
    // The Y halves of the long values are 0.
    EXPECT_EQ(chip_mem('y', 0x20, 4), (std::vector<uint32_t>{0, 0, 0, 0}));
}

TEST_F(HwCmdTest, ByteWideLoadFlushesEvery256WordsAndSetsThePc) {
    std::string text = "_DATA p 0";
    // Value i is its last digit, a 0 and the digit again: the last one, i = 299, is 909, which
    // loads as the bytes $09 and $09.
    for (int i = 0; i < 300; i++)
        text += " " + std::to_string(i % 10) + "0" + std::to_string(i % 10);
    text += "\n_END 40\n";
    write_file("big.lod", text);
    run("load b $8000 big");
    EXPECT_EQ(gui_last_error[0], 0) << gui_last_error;
    // Progress counts file words. 256 of them fill 512 addresses, so the second line says $8200.
    // The 600 memory words in all go out as requests of 256, 256 and 88.
    EXPECT_EQ(progress_lines, (std::vector<std::string>{"Byte Loading Dv#0 at p:$8000\t",
                                                         "Byte Loading Dv#0 at p:$8200\t"}));
    std::vector<mem_request> r = mem_requests();
    EXPECT_EQ(r, (std::vector<mem_request>{{"write", 0, 0x8000, 256}, {"write", 0, 0x8100, 256},
                                           {"write", 0, 0x8200, 88}}));
    EXPECT_EQ(chip_mem('p', 0x8000 + 2 * 299, 2), (std::vector<uint32_t>{0x09, 0x09}));
    // The start address of the _END record is taken as it stands, without the load offset of
    // $8000.
    EXPECT_EQ(pc(), 0x40u);
}

// A program file goes to the chip in blocks of 256 words with a progress
// line each; a save reads it back the same way, and the saved file holds
// the chip's words.
TEST_F(HwCmdTest, CoffLoadAndSaveMoveBlocksOf256) {
    std::vector<uint32_t> words = pattern(1000, 0x200000);
    poke_run('p', 0x8100, words);
    served();
    // The range includes both ends: $8100..$84e7 is 1000 words, three blocks of 256 and one of
    // 232.
    run("save p:$8100..$84e7 prog.cld");
    EXPECT_EQ(gui_last_error[0], 0) << gui_last_error;
    std::vector<mem_request> r = mem_requests();
    EXPECT_EQ(r, (std::vector<mem_request>{{"read", 0, 0x8100, 256},
                                           {"read", 0, 0x8200, 256},
                                           {"read", 0, 0x8300, 256},
                                           {"read", 0, 0x8400, 232}}));
    EXPECT_EQ(progress_lines.size(), 4u);
    EXPECT_EQ(progress_lines[0], "Saving Dv#0 from p:$8100\t");

    // Wiped so that the comparison after the load can succeed only if the load wrote the words
    // back. The save's progress lines and requests are dropped too.
    poke_run('p', 0x8100, std::vector<uint32_t>(1000, 0));
    progress_lines.clear();
    served();
    run("load prog.cld");
    EXPECT_EQ(gui_last_error[0], 0) << gui_last_error;
    // Keeps the writes alone, so reads that the load may make do not matter here.
    r.clear();
    for (const mem_request &m : mem_requests())
        if (m.op == "write") r.push_back(m);
    EXPECT_EQ(r, (std::vector<mem_request>{{"write", 0, 0x8100, 256},
                                           {"write", 0, 0x8200, 256},
                                           {"write", 0, 0x8300, 256},
                                           {"write", 0, 0x8400, 232}}));
    EXPECT_EQ(progress_lines, (std::vector<std::string>{"Loading Dv#0 at p:$8100\t",
                                                         "Loading Dv#0 at p:$8200\t",
                                                         "Loading Dv#0 at p:$8300\t",
                                                         "Loading Dv#0 at p:$8400\t"}));
    EXPECT_EQ(chip_mem('p', 0x8100, 1000), words);
    EXPECT_EQ(pc(), 0x8100u) << "the entry point";
    // The pending memory-block list holds what was written.
    uint32_t w = 0;
    // Looks up the last of the 1000 words, which lies in the short final block.
    ASSERT_EQ(hw_memblock_lookup(0, space_p, 0x8100 + 999, &w), 1);
    EXPECT_EQ(w, words[999]);
}

TEST_F(HwCmdTest, SaveFailsWhenTheChipCannotBeRead) {
    hw_set_host_timeout(1);
    ctl("silent on");
    run("save p:0..$10 dead.cld");
    // Relaysim answers again before the checks, so a failed one does not leave the session mute.
    ctl("silent off");
    EXPECT_STREQ(gui_last_error, "Error reading memory");
    EXPECT_NE(access((std::string(dir) + "/dead.cld").c_str(), F_OK), 0) << "no file is left";
}

TEST_F(HwCmdTest, DeviceCommandCreatesRetypesAndSwitches) {
    run("device dv3 cc1 dogwood-b");
    ASSERT_NE(dev_states[3], nullptr);
    EXPECT_STREQ(dev_types[dev_states[3]->type_index]->name, "dogwood-b");
    EXPECT_EQ(cur_dev_num, 0) << "the current device stays";
    run("device dv3 cc1");
    EXPECT_EQ(dev_states[3]->type_index, 0) << "no type: the first type";
    // Positions count from 0 and this chain has one device, so pos1 is refused. The listing
    // further down still shows dv3 at pos0.
    run("device dv3 pos1");
    EXPECT_STREQ(gui_last_error, "Requested TMS chain position exceeds number of devices on the chain");

    run("device dv0,3 off");
    EXPECT_TRUE(dev_states[0]->run_flags & run_switched_off);
    EXPECT_TRUE(dev_states[3]->run_flags & run_switched_off);
    // The pointer is kept to show that off and on change just a flag: the same record must still
    // be there afterwards.
    dev_state *kept = dev_states[3];
    run("device dv0,3 on");
    EXPECT_FALSE(dev_states[0]->run_flags & run_switched_off);
    EXPECT_EQ(dev_states[3], kept) << "switched on, not re-created";

    headless_clear();
    run("device");
    const std::vector<std::string> &t = headless_transcript();
    int rows = 0, converters = 0;
    for (const std::string &l : t) {
        // Devices are listed whether in use or not, so 32 rows are expected. The echoed command
        // "device" does not begin with "dv" and is not counted.
        if (l.rfind("dv", 0) == 0) rows++;
        if (l.rfind("cc0", 0) == 0 && l.find("chain length 1") != std::string::npos) converters++;
    }
    EXPECT_EQ(rows, 32);
    EXPECT_EQ(converters, 8);
    EXPECT_TRUE(printed("dv03   on     dogwood-a     cc00   tms0   pos0"));
    EXPECT_TRUE(printed("dv04   unused"));

    run("device dv2");
    EXPECT_EQ(cur_dev_num, 2);
    // Unlike off, x deletes the record. Device 2 was the current one, so another has to take its
    // place; 0 and 3 are left, and 0 comes first.
    run("device dv2 x");
    EXPECT_EQ(dev_states[2], nullptr);
    EXPECT_EQ(cur_dev_num, 0) << "the first other device takes over";
}

TEST_F(HwCmdTest, HostClockAndTimeout) {
    run("host clock 16");
    std::vector<std::string> sent = served();
    bool clock = false;
    for (const std::string &l : sent)
        if (l.rfind("set_clock", 0) == 0 && field(l, " w8=") == 4)
            clock = true;
    EXPECT_TRUE(clock) << "16 kHz goes to the Relay as 4";
    headless_clear();
    run("host");
    EXPECT_TRUE(printed("Target Clock Frequency = 16 kHz"));
    EXPECT_TRUE(printed("Host timeout = 30"));
    run("host timeout 2");
    headless_clear();
    run("host");
    EXPECT_TRUE(printed("Host timeout = 2"));
    EXPECT_TRUE(refused("host speed 3"));
    EXPECT_TRUE(refused("host timeout 0"));
}

TEST_F(HwCmdTest, ForceResets) {
    // Gives device 1 a session of its own. Device 0 is then made current again in both cur_dev_num
    // and the kernel's state, so the later check shows that force keeps it.
    ASSERT_TRUE(hw_select_device(1));
    cur_dev_num = 0;
    dev_make_current(0);
    served();
    run("force dv0,1 s");
    int converter = 0, targets = 0;
    // set_clock stands for the reset of the converter and reset_debug for that of a target. Both
    // devices hang on converter 0, so a reset per device would count two converters.
    for (const std::string &l : served()) {
        if (l.rfind("set_clock", 0) == 0) converter++;
        if (l.rfind("reset_debug", 0) == 0) targets++;
    }
    EXPECT_EQ(converter, 1) << "converter 0 is reset once";
    EXPECT_EQ(targets, 2) << "each target once";
    EXPECT_EQ(cur_dev_num, 0);
    EXPECT_EQ(dev_debugs[0]->running, 0);

    for (const char *line : {"force l", "force j"}) {
        run(line);
        EXPECT_EQ(requests_named("reset"), 0) << line;
        EXPECT_EQ(gui_last_error[0], 0) << line;
    }
    EXPECT_TRUE(refused("force q"));
    EXPECT_TRUE(refused("force dv0 r b"));
}

TEST_F(HwCmdTest, DisplayStatusAndVersion) {
    ASSERT_TRUE(hw_select_device(1));
    cur_dev_num = 0;
    dev_make_current(0);
    // Switched off but still on record, so the status display has to leave it out by its flag.
    run("device dv1 off");
    headless_clear();
    run("display w");
    EXPECT_TRUE(printed("Dv0 is in debug mode"));
    EXPECT_FALSE(printed("Dv1 ")) << "a switched-off device is not reported";
    EXPECT_TRUE(refused("display w r0")) << "w takes no items";
    headless_clear();
    run("display v");
    EXPECT_TRUE(printed("software version"));
    EXPECT_TRUE(printed("QUILLON DOGCOREF Testbed: VERSION 6.4.0 02-26-2002"));
}

} // namespace

// `change ssh` replaces the words of the level sp names: sp, sc and the
// levels around it stay as they were, on an empty, a middle and a full
// stack; an empty stack takes nothing.
TEST_F(HwCmdTest, ChangeSshReplacesTheTopLevel) {
    struct Case {
        uint32_t sp;
    } cases[] = {{0}, {1}, {7}, {15}};
    // The whole stack is filled again for each case, which also removes the $4321 of the case
    // before.
    for (const Case &c : cases) {
        SCOPED_TRACE("sp " + std::to_string(c.sp));
        char cmd[64];
        // ssh and ssl name the words of the level in sp, so sp is moved first. Each level gets
        // words of its own: level 7 holds $107 and $207. The loop ends with sp at 15, so sp is set
        // again below.
        for (int level = 1; level < 16; level++) {
            snprintf(cmd, sizeof cmd, "set sp %X", level);
            ctl(cmd);
            snprintf(cmd, sizeof cmd, "set ssh %X", 0x100 + level);
            ctl(cmd);
            snprintf(cmd, sizeof cmd, "set ssl %X", 0x200 + level);
            ctl(cmd);
        }
        snprintf(cmd, sizeof cmd, "set sp %X", c.sp);
        ctl(cmd);
        ctl("set sc 3");
        // The registers were changed behind the debugger's back, so it has to read them again
        // before the command works on them.
        ASSERT_EQ(hw_check_registers(0), 1);
        run("change ssh $4321");
        EXPECT_STREQ(gui_last_error, "");
        // sp is checked here because the walk below moves it.
        EXPECT_EQ(chip_reg("sp"), c.sp);
        EXPECT_EQ(chip_reg("sc"), 3u);
        for (uint32_t level = 1; level < 16; level++) {
            snprintf(cmd, sizeof cmd, "set sp %X", level);
            ctl(cmd);
            // One level at most may hold the new word. With sp 0 no level matches, so the old
            // words are expected throughout.
            uint32_t hi = level == c.sp ? 0x4321 : 0x100 + level;
            EXPECT_EQ(chip_reg("ssh"), hi) << "level " << level;
            EXPECT_EQ(chip_reg("ssl"), 0x200 + level) << "level " << level;
        }
        // The walk left sp at 15. It is put back so that the debugger's ssh below is the one of
        // the tested level.
        snprintf(cmd, sizeof cmd, "set sp %X", c.sp);
        ctl(cmd);
        // The debugger shows what the chip holds.
        ASSERT_EQ(hw_check_registers(0), 1);
        int g, r;
        ASSERT_TRUE(dev_reg_find(0, "ssh", &g, &r));
        uint32_t v[3] = {};
        ASSERT_EQ(dev_reg_read(0, g, r, v), 1);
        // On an empty stack ssh names no level, and the value shown is $FFFF, not the $4321 that
        // was asked for.
        EXPECT_EQ(v[0], c.sp ? 0x4321u : 0xFFFFu);
    }
}
