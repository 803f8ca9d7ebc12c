// Output files on a device: pin lines with repeat counts and time stamps,
// memory, port, peripheral and register values by radix, the trace and
// its event lines, terminal output, the first write error, and files that
// read back as input files.
#include "kernel/display_state.h"
#include "test_iof_fixture.h"

namespace {

// Opens output files by command line, feeds the writers pin levels, port values, memory writes and
// trace rows, then looks at the text they left. Pin writers run from iof_put_outputs(), once per
// simulated cycle, while memory, port and trace values are handed over by direct iof_put_ calls,
// with the cycle count set by hand where a time stamp or repeat count matters. Files are closed
// with "output off" before they are read, so that their text is complete. The read-back tests then
// open the same file as input and expect the original values again.
class IofWrite : public IofDevice {
  protected:
    void set_pin(const char *name, int level) {
        pin_group &g = pins_of(name);
        uint32_t m = mask_of(name);
        // The pin must be marked known as well: a pin that is not known is written as x, whatever
        // its level bit says.
        g.known |= m;
        g.levels = level ? g.levels | m : g.levels & ~m;
    }
    // One cycle: the writers, then the previous records take the current.
    void cycle() {
        // The writers go first because a pin change shows as a difference between the current and
        // the previous records, which end_cycle() makes equal. It also advances the cycle count,
        // so a line carries the number of the cycle it describes.
        iof_put_outputs();
        end_cycle();
    }
    int port(const char *name) {
        for (int i = 0; i < cur_dev_type->port_count; i++)
            if (std::string(cur_dev_type->ports[i].name) == name) return i;
        return -1;
    }
    void put_port(const char *name, uint32_t v) { iof_put_port(port(name), &v, -1); }
    uint32_t mem(uint32_t addr) {
        uint32_t w[2] = {};
        dev_mem_read(0, 1, addr, w);
        current();
        return w[0];
    }
    // Region number that iof_put_mem_write() expects, taken from the first memory file, untimed
    // list before timed. Port and pin files are passed over by their kind, but the memory space is
    // not checked, so this suits tests whose memory files share one region. Returns -1 if there is
    // none.
    int x_region() {
        for (iof_file *l : {cur_dev_debug->iof_out_untimed, cur_dev_debug->iof_out_timed})
            for (iof_file *f = l; f; f = f->next)
                if (f->kind == iof_mem) return int(f->a);
        return -1;
    }
};

TEST_F(IofWrite, UntimedPinRepeatCounts) {
    set_pin("tio0", 1);
    end_cycle();
    run("output tio0 p");
    current();
    cycle();
    for (int i = 0; i < 4; i++)
        cycle();
    set_pin("tio0", 0);
    cycle();
    cycle();
    run("output off");
    // Five cycles at 1 give "1#5". The two cycles at 0 leave a bare "0", because a count is added
    // only when another value follows; a reader holds the last value anyway.
    EXPECT_EQ(read("p.io"), "\n1#5\n0");
}

TEST_F(IofWrite, TimedPinRangeLines) {
    set_pin("pd1", 1);
    set_pin("pd0", 0);
    end_cycle();
    run("output t pd1..pd0 r");
    current();
    cycle(); // no change: no line
    set_pin("pd0", 1);
    cycle();
    pins_of("pd1").known &= ~mask_of("pd1");
    cycle();
    run("output off");
    // The fixture's end_cycle() has already moved the count to 1, so the silent cycle is 1, pd0
    // rises in 2 and pd1 becomes unknown in 3. Characters follow the order of the range, pd1
    // first.
    EXPECT_EQ(read("r.tio"), "2 11\n3 x1\n");
}

TEST_F(IofWrite, TimedAnalogPinWritesFirstValueAndChanges) {
    uint32_t m = mask_of("tio1");
    // Analog values are indexed by bit number, so the pin's mask is turned into one: a mask of 0x8
    // has 28 leading zeros and gives bit 3.
    int bit = 31 - __builtin_clz(m);
    pins_of("tio1").analog[bit] = 0.5f;
    end_cycle();
    run("output t tio1 a -rf");
    current();
    cycle();
    cycle();
    pins_of("tio1").analog[bit] = 0.25f;
    cycle();
    run("output off");
    // Unlike a digital pin, an analog pin gets a line in the first cycle although nothing changed.
    // Cycle 2 repeats 0.5 and writes nothing; cycle 3 has the new value.
    EXPECT_EQ(read("a.tio"), "1 0.500000\n3 0.250000\n");
}

TEST_F(IofWrite, MemoryRangeAndSingleAddress) {
    run("output x:$10..$1f m");
    run("output t x:$5 s -rd");
    current();
    // Both files lie on the same region, so this number, taken from the untimed one, also reaches
    // the timed file at address 5.
    int region = int(cur_dev_debug->iof_out_untimed->a);
    iof_put_mem_write(region, 0x1f, 0xab);
    cur_dev_state->cycle_count = 7;
    iof_put_mem_write(region, 5, 0xffff);
    iof_put_mem_write(region, 6, 1); // no file
    run("output off");
    // A range needs the address in front of each value. A single address leaves it out, so the
    // timed file holds only the stamp and the value, here 0xffff as a signed 16-bit -1 padded to
    // four digits.
    EXPECT_EQ(read("m.io"), "1f 00ab\n");
    EXPECT_EQ(read("s.tio"), "7 -0001\n");
}

struct radix_case {
    const char *option;
    uint32_t value;
    const char *text;
};

// The decimal radixes take all 32 bits of the value: 0xfffffffe is 4294967294 unsigned and -2
// signed. The fraction is scaled by 0x8000, so 0x4000 gives 0.5.
TEST_F(IofWrite, PortValuesByRadix) {
    // clang-format off
    const radix_case cases[] = {
        {"-rh", 0xfffe,     "\nfffe"},
        {"-ru", 0xfffffffe, "\n4294967294"},
        {"-rd", 0xfffffffe, "\n-2"},
        {"-rb", 0x5,        "\n0000000000000101"},
        {"-rf", 0x4000,     "\n0.5000000"},
    };
    // clang-format on
    for (const auto &c : cases) {
        // Every pass opens the same pb.io, and the comparison below holds only if each one starts
        // with an empty file.
        run(std::string("output abus pb ") + c.option + " -o");
        current();
        put_port("abus", c.value);
        run("output off");
        EXPECT_EQ(read("pb.io"), c.text) << c.option;
    }
}

TEST_F(IofWrite, PortRepeatsAndTimedLines) {
    run("output abus u");
    run("output t abus t");
    current();
    put_port("abus", 1);
    cur_dev_state->cycle_count = 4;
    put_port("abus", 2);
    uint32_t v = 3;
    iof_put_port(port("abus"), &v, 0);
    run("output off");
    // The count comes from the cycles between two puts: 1 stood from cycle 0 to 4, hence "1#4".
    // The values 2 and 3 both arrive in cycle 4, so 2 gets no count, yet neither is dropped.
    EXPECT_EQ(read("u.io"), "\n1#4\n2\n3");
    EXPECT_EQ(read("t.tio"), "0 1\n4 2\n4 3\n");
}

TEST_F(IofWrite, TerminalOutputHasNoRepeatLines) {
    run("output x:$0 term");
    run("output abus term");
    current();
    iof_put_mem_write(x_region(), 0, 9);
    put_port("abus", 1);
    cur_dev_state->cycle_count = 9;
    put_port("abus", 2);
    std::string s = session_text();
    EXPECT_NE(s.find("x:$0 cyc=0:0009 "), std::string::npos) << s;
    EXPECT_NE(s.find("abus cyc=9: 2"), std::string::npos) << s;
    // The value 1 stood for nine cycles, which a file would record as a repeat count; on the
    // terminal the cyc= stamp gives the time instead.
    EXPECT_EQ(s.find("#"), std::string::npos) << s;
}

TEST_F(IofWrite, FirstWriteErrorIsReportedOnce) {
    run("output x:$0 e");
    current();
    iof_file *f = cur_dev_debug->iof_out_untimed;
    fclose(f->stream);
    // On Linux /dev/full can be opened, but writing data to it fails with "no space left", which
    // gives a real stream error without filling a disk.
    f->stream = fopen("/dev/full", "w");
    ASSERT_TRUE(f->stream);
    // Drops the echo of the output command, so that only lines caused by the two writes are
    // counted.
    headless_clear();
    iof_put_mem_write(int(f->a), 0, 1);
    iof_put_mem_write(int(f->a), 0, 2);
    int reports = 0;
    for (const auto &l : session())
        reports += l.find("Error writing output file") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(IofWrite, TraceAndEvents) {
    run("output history h1");
    run("output ehistory h2"); // newer: at the head, it gets the lines
    current();
    cur_dev_debug->hist[3][0] = 0x10;
    cur_dev_debug->hist[3][1] = 0; // nop
    iof_put_history(3);
    EXPECT_EQ(iof_put_pipe_event("stall"), 1);
    run("output off");
    EXPECT_EQ(read("h1.io"), "");
    std::string h2 = read("h2.io");
    // rfind() with position 0 can match only at the start, so this is a prefix test: the address
    // in hist[3][0] must open the line.
    EXPECT_EQ(h2.rfind("\nP:$0010 ", 0), 0u) << h2;
    EXPECT_NE(h2.find("= "), std::string::npos) << h2;
    EXPECT_NE(h2.find("\n*** stall"), std::string::npos) << h2;
    run("output t history h3");
    current();
    EXPECT_EQ(iof_put_pipe_event("ws"), 0); // plain history takes no events
}

// Files that the writers produce read back as input files of the same
// target and radix.
TEST_F(IofWrite, MemoryOutputReadsBack) {
    for (const char *radix : {"-rh", "-rd", "-ru", "-rb", "-rf"}) {
        run(std::string("output x:$0 rt ") + radix + " -o");
        current();
        int region = x_region();
        // 0xfffe is negative in the signed and fraction radixes, and 7 is only 7/32768, about
        // 0.0002136, so the text must keep enough digits to round back to the same word.
        const uint32_t values[] = {3, 0xfffe, 0x4000, 7};
        for (uint32_t v : values)
            iof_put_mem_write(region, 0, v);
        run("output off");
        run(std::string("input x:$0 rt ") + radix);
        current();
        iof_file *f = cur_dev_debug->iof_in_untimed;
        ASSERT_TRUE(f) << radix;
        for (uint32_t v : values) {
            uint32_t got = 0;
            iof_get_mem(int(f->a), 0, &got);
            EXPECT_EQ(got & 0xffff, v) << radix << " " << read("rt.io");
        }
        run("input off");
    }
}

TEST_F(IofWrite, PortOutputReadsBackWithRepeats) {
    for (const char *radix : {"-rh", "-rd", "-ru", "-rb"}) {
        run(std::string("output abus pt ") + radix + " -o");
        current();
        std::vector<uint32_t> want;
        uint32_t v = 0;
        for (uint32_t c = 0; c < 12; c++) {
            // Puts happen only when the value changes, so the cycles between them must survive as
            // repeat counts: 0 for three cycles, 0x3333 for one, 0x4444 for five, then 0x9999. The
            // reader holds that last value through cycle 11.
            if (c == 0 || c == 3 || c == 4 || c == 9) {
                v = (c * 0x1111) & 0xffff;
                cur_dev_state->cycle_count = c;
                put_port("abus", v);
            }
            want.push_back(v);
        }
        run("output off");
        run(std::string("input abus pt ") + radix);
        current();
        const port_row &row = cur_dev_type->ports[port("abus")];
        std::vector<uint32_t> got;
        for (uint32_t c = 0; c < 12; c++) {
            iof_step_inputs();
            got.push_back(dev_pins_edit(cur_dev_state)[row.group].cur.levels & row.mask);
        }
        EXPECT_EQ(got, want) << radix << " " << read("pt.io");
        run("input off");
    }
}

TEST_F(IofWrite, TimedPinOutputReadsBack) {
    run("output t tio0 tp");
    current();
    std::vector<int> levels = {1, 1, 0, 0, 0, 1, 0, 1, 1, 1};
    for (size_t c = 0; c < levels.size(); c++) {
        set_pin("tio0", levels[c]);
        iof_put_outputs();
        end_cycle();
    }
    run("output off");
    current();
    // The stamps are absolute cycle numbers, so the replay has to start from 0 again. The pin is
    // set low so that the high level of the first cycle can come only from the file.
    cur_dev_state->cycle_count = 0;
    set_pin("tio0", 0);
    run("input t tio0 tp");
    current();
    std::vector<int> got;
    for (size_t c = 0; c < levels.size(); c++) {
        iof_step_inputs();
        got.push_back((pins_of("tio0").levels & mask_of("tio0")) ? 1 : 0);
        cur_dev_state->cycle_count++;
    }
    EXPECT_EQ(got, levels) << read("tp.tio");
}

TEST_F(IofWrite, UntimedPinOutputReadsBack) {
    std::vector<int> levels = {1, 1, 0, 0, 0, 1, 0, 1, 1, 1};
    // The first level is already in both records before the file is opened, so the writer must
    // record it without seeing a change.
    set_pin("tio0", levels[0]);
    end_cycle();
    run("output tio0 up");
    current();
    for (size_t c = 0; c < levels.size(); c++) {
        set_pin("tio0", levels[c]);
        iof_put_outputs();
        end_cycle();
    }
    run("output off");
    run("input tio0 up");
    current();
    std::vector<int> got;
    // An untimed file gives one value per step, so the cycle count needs no reset here.
    for (size_t c = 0; c < levels.size(); c++) {
        iof_step_inputs();
        got.push_back((pins_of("tio0").levels & mask_of("tio0")) ? 1 : 0);
    }
    EXPECT_EQ(got, levels) << read("up.io");
}

} // namespace

namespace {

TEST_F(IofWrite, UntimedAndTimedOutputsShareAnAddress) {
    run("output x:$0 u");
    run("output t x:$0 t");
    current();
    int region = x_region();
    iof_put_mem_write(region, 0, 1);
    run("output t x:$0 off"); // the untimed file gets the address back
    current();
    iof_put_mem_write(region, 0, 2);
    run("output off");
    // The first write reached both files, the second only the untimed one, as closing the timed
    // file left the other attached. Memory files get one line per write and no repeat counts.
    EXPECT_EQ(read("u.io"), "0001\n0002\n");
    EXPECT_EQ(read("t.tio"), "0 0001\n");
}

} // namespace
