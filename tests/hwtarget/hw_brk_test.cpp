// Hardware breakpoints and address-bound I/O files against relaysim: what
// the break command makes, what install and removal leave in the chip's
// memory and debug port (read from relaysim, not through the debugger),
// stepping off a planted word, and the request services after a stop at a
// bound address.
#include "hw_session_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "fe/fe_output.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"
#include "platform/tcp_link.h"

namespace {

class HwBrkTest : public HwSessionTest {
protected:
    // The debugger's files land in a directory of the test's own.
    void SetUp() override { open_session({}, "hw_brk_test"); }

    void run(const char *line) {
        ASSERT_TRUE(hw_dispatch_command(0, line)) << line;
    }
    bool printed(const std::string &text) {
        for (const std::string &l : headless_transcript())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> writes() {
        std::vector<std::string> out;
        for (const std::string &l : served())
            if (l.rfind("write_memory", 0) == 0) out.push_back(l);
        return out;
    }
    void set_reg(const char *name, uint32_t value) {
        ASSERT_EQ(hw_reg_set(0, name, nullptr, value), 1) << name;
    }
    // Runs from `at` to the next stop and re-reads the registers.
    void run_to_stop(uint32_t at) {
        set_reg("pc", at);
        ASSERT_EQ(hw_go(0), 1);
        ASSERT_TRUE(wait_stop());
        ASSERT_EQ(hw_check_registers(0), 1);
    }
    hw_brk_point *point(int n) {
        return hw_brk_find(n);
    }
    std::string write_file(const char *name, const char *text) {
        std::string path = std::string(dir) + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
};

constexpr uint32_t move_x0 = 0x44F400; // move #imm,x0: the immediate follows

TEST_F(HwBrkTest, BreakCommandMakesTheRecordsKinds) {
    struct row {
        const char *line;
        uint32_t kind;
        uint32_t addr1, addr2;
        uint32_t insn;
    };
    // Access, relation, access 2 and relation 2 sit at bits 10-17 of a
    // hardware kind (relation 2 is "==" when no second address is given).
    const row rows[] = {
        {"break p:$100", hw_kind_pa | 2u << 10 | 1u << 12 | 1u << 16, 0x100, 0, hw_op_debug},
        {"break x:$20", hw_kind_xa | 3u << 10 | 1u << 12 | 1u << 16, 0x20, 0, hw_op_debug},
        {"break w ya < y:$30", hw_kind_ya | 1u << 10 | 2u << 12 | 1u << 16, 0x30, 0, hw_op_debug},
        {"break r p:$10 then rw > p:$40", hw_kind_pa | 2u << 10 | 1u << 12 | 3u << 14 | 3u << 16,
         0x10, 0x40, hw_op_debug},
        {"break al p:$100", hw_kind_software, 0x100, 0, hw_op_debug},
        {"break eq p:$100", hw_kind_software + 4, 0x100, 0, hw_op_debugcc + 10},
        {"break nn p:$100", hw_kind_software + 16, 0x100, 0, hw_op_debugcc + 4},
        {"break cc p:$100..$120", hw_kind_software + 1, 0x100, 0, hw_op_debugcc + 0},
        {"break eof #2", hw_kind_eof, 0, 0, hw_op_debug},
    };
    for (const row &r : rows) {
        run("break off");
        run(r.line);
        hw_brk_point *bp = point(1);
        ASSERT_NE(bp, nullptr) << r.line;
        EXPECT_EQ(bp->kind, r.kind) << r.line;
        EXPECT_EQ(bp->addr1, r.addr1) << r.line;
        EXPECT_EQ(bp->addr2, r.addr2) << r.line;
        EXPECT_EQ(bp->debug_insn, r.insn) << r.line;
    }
    EXPECT_EQ(point(1)->file_number, 2);

    run("break off");
    run("break al p:$5 t(r0==$7) 4 x display r0 ; as typed");
    hw_brk_point *bp = point(1);
    ASSERT_NE(bp, nullptr);
    EXPECT_STREQ(bp->cond, "r0==$7");
    EXPECT_EQ(bp->count, 4);
    EXPECT_EQ(bp->action, 7);
    EXPECT_STREQ(bp->command, "display r0");

    headless_clear();
    run("break p:$1 and p:$2 and p:$3");
    EXPECT_TRUE(printed("Too many addresses for hardware breakpoint"));
    EXPECT_EQ(point(2), nullptr);
    // A modification that is refused leaves the record as it was.
    run("break #1 p:$1 and p:$2 and p:$3");
    ASSERT_NE(point(1), nullptr);
    EXPECT_EQ(point(1)->addr1, 5u);
    run("break #1 eq p:$9");
    EXPECT_EQ(point(1)->addr1, 9u);
    EXPECT_EQ(point(1)->command[0], 0);
}

TEST_F(HwBrkTest, CommandsRefuseARunningDeviceButList) {
    run("break al p:$10");
    dev_debugs[0]->running = 1;
    for (const char *line : {"break al p:$20", "break #1 al p:$30", "break off", "break e", "break d"}) {
        headless_clear();
        run(line);
        EXPECT_TRUE(printed("Device is not in debug mode")) << line;
    }
    ASSERT_NE(point(1), nullptr);
    EXPECT_EQ(point(1)->addr1, 0x10u);
    EXPECT_EQ(point(1)->enabled, 1);
    headless_clear();
    run("break");
    EXPECT_TRUE(printed("Break #1 al p:$10"));
    dev_debugs[0]->running = 0;
}

TEST_F(HwBrkTest, InstallPlantsAndRemovalRestores) {
    poke('p', 0x100, {move_x0, 0x000005, insn_nop});
    poke('p', 0x140, {insn_nop, insn_nop, insn_nop});
    set_reg("pc", 0x1C0);
    run("break al p:$100");
    run("break ne p:$140");
    served();
    ASSERT_EQ(hw_brk_install_all(0), 0);
    EXPECT_EQ(chip_mem('p', 0x100, 2), (std::vector<uint32_t>{hw_op_debug, 0x000005}));
    EXPECT_EQ(chip_mem('p', 0x140, 1), std::vector<uint32_t>{hw_op_debugcc + 2});
    EXPECT_EQ(point(1)->saved_word, move_x0);
    ASSERT_EQ(hw_brk_remove_all(0), 0);
    EXPECT_EQ(chip_mem('p', 0x100, 2), (std::vector<uint32_t>{move_x0, 0x000005}));
    EXPECT_EQ(chip_mem('p', 0x140, 1), std::vector<uint32_t>{insn_nop});
    // Nothing planted any more: a second removal writes no program word.
    served();
    ASSERT_EQ(hw_brk_remove_all(0), 0);
    for (const std::string &w : writes())
        EXPECT_EQ(w.find(" w5=0 "), std::string::npos) << w;
    EXPECT_EQ(chip_mem('p', 0x100, 1), std::vector<uint32_t>{move_x0});
}

TEST_F(HwBrkTest, BreakpointsAtOneAddressShareTheProgramWord) {
    poke('p', 0x100, {move_x0, 0x000005, insn_nop});
    set_reg("pc", 0x1C0);
    run("break al p:$100");
    run("break al p:$100");
    // Another condition over the same word: planted over the first.
    run("break eq p:$100");
    ASSERT_EQ(hw_brk_install_all(0), 0);
    EXPECT_EQ(chip_mem('p', 0x100, 1), std::vector<uint32_t>{hw_op_debugcc + 10});
    EXPECT_EQ(point(2)->saved_word, move_x0);
    ASSERT_EQ(hw_brk_remove_all(0), 0);
    EXPECT_EQ(chip_mem('p', 0x100, 1), std::vector<uint32_t>{move_x0});

    // A word that the program overwrote meanwhile is its own.
    ASSERT_EQ(hw_brk_install_all(0), 0);
    poke('p', 0x100, {0x123456});
    ASSERT_EQ(hw_brk_remove_all(0), 0);
    EXPECT_EQ(chip_mem('p', 0x100, 1), std::vector<uint32_t>{0x123456});
}

TEST_F(HwBrkTest, InstallOnThePcStepsOffAndKeepsTheWordPlanted) {
    poke('p', 0x100, {move_x0, 0x000005, insn_nop, insn_nop});
    set_reg("x0", 0);
    set_reg("pc", 0x100);
    run("break al p:$100");
    ASSERT_EQ(hw_brk_install_all(0), 0);
    EXPECT_EQ(chip_reg("pc"), 0x102u);
    EXPECT_EQ(chip_reg("x0"), 5u);
    EXPECT_EQ(chip_mem('p', 0x100, 1), std::vector<uint32_t>{hw_op_debug});
    // Another device stays the kernel's working device meanwhile.
    ASSERT_TRUE(hw_create_device(1, "dogwood-b"));
    dev_make_current(1);
    ASSERT_EQ(hw_brk_remove_all(0), 0);
    EXPECT_EQ(cur_dev_state->dev_num, 1);
    EXPECT_EQ(chip_mem('p', 0x100, 1), std::vector<uint32_t>{move_x0});
}

TEST_F(HwBrkTest, AWordThatDoesNotDecodeUndoesTheInstall) {
    poke('p', 0x100, {move_x0, 0x000005, insn_nop});
    poke('p', 0x140, {0xFFFFFF, insn_nop, insn_nop});
    set_reg("pc", 0x1C0);
    run("break al p:$100");
    run("break al p:$140");
    headless_clear();
    EXPECT_EQ(hw_brk_install_all(0), -1);
    EXPECT_TRUE(printed("Unable to install breakpoint #2"));
    EXPECT_EQ(chip_mem('p', 0x100, 1), std::vector<uint32_t>{move_x0});
    EXPECT_EQ(chip_mem('p', 0x140, 1), std::vector<uint32_t>{0xFFFFFFu});
}

TEST_F(HwBrkTest, HardwareBreakpointProgramsTheComparators) {
    set_reg("pc", 0x1C0);
    run("break r p:$10 then rw > p:$40 3");
    ASSERT_EQ(hw_brk_install_all(0), 0);
    uint32_t v = 0;
    // Read back from the chip's debug port after a fresh read of the block.
    ASSERT_EQ(hw_emport_block_read(0, 0), 0);
    struct expect {
        const char *name;
        uint32_t value;
    };
    // obcr: space 1, access 2, relation 1, access 3, relation 3, then (2).
    const expect regs[] = {{"omlr0", 0x10}, {"omlr1", 0x40}, {"ombc", 2},
                           {"obcr", 1 | 2 << 2 | 1 << 4 | 3 << 6 | 3 << 8 | 2 << 10}};
    for (const expect &e : regs) {
        ASSERT_EQ(hw_reg_get(0, e.name, nullptr, &v), 1) << e.name;
        EXPECT_EQ(v, e.value) << e.name;
    }
    EXPECT_EQ(point(1)->remaining, 0);
    ASSERT_EQ(hw_brk_remove_all(0), 0);
    ASSERT_EQ(hw_emport_block_read(0, 0), 0);
    ASSERT_EQ(hw_reg_get(0, "obcr", nullptr, &v), 1);
    EXPECT_EQ(v, 0u);

    // The one unit stops the chip at the program address, before the word
    // there runs.
    poke('p', 0x40, {insn_nop, insn_nop, insn_nop, insn_nop, insn_nop, insn_nop});
    run("break off");
    run("break p:$42");
    set_reg("pc", 0x40);
    ASSERT_EQ(hw_brk_install_all(0), 0);
    ASSERT_EQ(hw_go(0), 1);
    ASSERT_TRUE(wait_stop());
    EXPECT_EQ(chip_reg("pc"), 0x42u);
}

TEST_F(HwBrkTest, TemporaryBreakpointAndHostIoPair) {
    poke('p', 0x100, {move_x0, 0x000005, insn_nop});
    poke('p', 0x140, {insn_nop, insn_nop, insn_nop});
    poke('p', 0x150, {insn_jmp, 0x000200, insn_nop});
    dev_debugs[0]->hio.send_entry = 0x140;
    dev_debugs[0]->hio.recv_entry = 0x150;
    set_reg("pc", 0x1C0);
    ASSERT_EQ(hw_brk_set_temp(0, 0x100), 0);
    EXPECT_EQ(chip_mem('p', 0x100, 1), std::vector<uint32_t>{hw_op_debug});
    EXPECT_EQ(chip_mem('p', 0x140, 1), std::vector<uint32_t>{hw_op_debug});
    EXPECT_EQ(chip_mem('p', 0x150, 1), std::vector<uint32_t>{hw_op_debug});
    ASSERT_EQ(hw_brk_clear_temp(0), 0);
    EXPECT_EQ(chip_mem('p', 0x100, 1), std::vector<uint32_t>{move_x0});
    EXPECT_EQ(chip_mem('p', 0x140, 1), std::vector<uint32_t>{insn_nop});
    EXPECT_EQ(chip_mem('p', 0x150, 1), std::vector<uint32_t>{insn_jmp});

    // A pair that cannot be planted undoes the temporary breakpoint too.
    poke('p', 0x150, {0xFFFFFF});
    headless_clear();
    EXPECT_EQ(hw_brk_set_temp(0, 0x100), -1);
    EXPECT_TRUE(printed("Unable to initialize Host IO"));
    EXPECT_EQ(chip_mem('p', 0x100, 1), std::vector<uint32_t>{move_x0});
    EXPECT_EQ(chip_mem('p', 0x140, 1), std::vector<uint32_t>{insn_nop});
}

TEST_F(HwBrkTest, AsmWritesTheAssembledWordsIntoTheChip) {
    struct row {
        const char *line;
        const char *insn;
        uint32_t at;
    };
    const row rows[] = {
        {"asm p:$10 move #5,x0", "move #5,x0", 0x10},
        {"asm p:$11 jmp $1234", "jmp $1234", 0x11},
        {"asm p:$20 move #$123456,a", "move #$123456,a", 0x20},
    };
    for (const row &r : rows) {
        run(r.line);
        // The simulator's assembler is the reference for the words.
        asm_assemble_line(r.insn, r.at);
        ASSERT_GT(asm_result.status, 0) << r.insn;
        const uint32_t words[3] = {asm_result.word0, asm_result.word1, asm_result.word2};
        EXPECT_EQ(chip_mem('p', r.at, uint32_t(asm_result.status)),
                  std::vector<uint32_t>(words, words + asm_result.status))
            << r.line;
    }
    // Without an address the words go to the pc.
    set_reg("pc", 0x30);
    run("asm move #7,x0");
    asm_assemble_line("move #7,x0", 0x30);
    EXPECT_EQ(chip_mem('p', 0x30, 1), std::vector<uint32_t>{asm_result.word0});

    // A write that the Relay cannot carry is reported.
    ctl("close");
    headless_clear();
    run("asm p:$10 nop");
    EXPECT_TRUE(printed("Error writing memory"));
}

// The services after the program stopped on a DEBUG at the bound address.
class HwIofTest : public HwBrkTest {
protected:
    // A program at $100 whose DEBUG at $101 asks for `request` with the
    // buffer x:$40.
    void stop_with_request(uint32_t request) {
        poke('p', 0x100, {insn_nop, insn_debug, insn_nop});
        set_reg("x0", request);
        set_reg("r0", 0x40);
        set_reg("r1", 1);
        run_to_stop(0x100);
    }
};

TEST_F(HwIofTest, InputRequestReadsValuesRepeatsAndTheEnd) {
    write_file("vals.io", "; values\n5 # 3\n7\n$10\n");
    run("input p:$101 vals");
    poke('x', 0x40, {0, 0, 0, 0, 0, 0});
    int handled = 0;

    stop_with_request(0x0104); // file 1, 4 words
    ASSERT_EQ(hw_input_request(0, &handled), 0);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(chip_mem('x', 0x40, 5), (std::vector<uint32_t>{5, 5, 5, 7, 0}));

    // Count 0 moves nothing; an unbound file number is not handled.
    poke('x', 0x40, {0, 0});
    served();
    stop_with_request(0x0100);
    ASSERT_EQ(hw_input_request(0, &handled), 0);
    EXPECT_EQ(handled, 1);
    stop_with_request(0x0301);
    ASSERT_EQ(hw_input_request(0, &handled), 0);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(chip_mem('x', 0x40, 1), std::vector<uint32_t>{0});

    // The last value, then the end: message and carry.
    set_reg("sr", 0);
    headless_clear();
    stop_with_request(0x0103);
    ASSERT_EQ(hw_input_request(0, &handled), 0);
    EXPECT_EQ(chip_mem('x', 0x40, 2), (std::vector<uint32_t>{0x10, 0}));
    EXPECT_TRUE(printed("{Pod#0 End of input file #1}"));
    EXPECT_EQ(chip_reg("sr") & 1, 1u);
}

TEST_F(HwIofTest, OutputRequestWritesInTheFilesRadix) {
    run("output p:$101 outd -rd");
    run("output p:$101 outh");
    poke('x', 0x40, {1, 2, 0xFFFFFF});
    int handled = 0;
    stop_with_request(0x0103);
    ASSERT_EQ(hw_output_request(0, &handled), 0);
    EXPECT_EQ(handled, 1);
    stop_with_request(0x0202);
    ASSERT_EQ(hw_output_request(0, &handled), 0);
    auto lines = [&](const char *name) {
        std::ifstream in(std::string(dir) + "/" + name);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    };
    // As the display shows x memory of this type: 16-bit words.
    EXPECT_EQ(lines("outd.io"), (std::vector<std::string>{"00001", "00002", "-0001"}));
    EXPECT_EQ(lines("outh.io"), (std::vector<std::string>{"0001", "0002"}));

    // A space selector beyond l fails the request.
    set_reg("r1", 4);
    ASSERT_EQ(hw_check_registers(0), 1);
    EXPECT_EQ(hw_output_request(0, &handled), -1);
}

TEST_F(HwIofTest, AssignmentsNumbersAndFailures) {
    write_file("in.io", "1\n");
    run("output p:$10 a");
    run("output p:$20 b");
    run("output #5 p:$30 term");
    run("output #2 off");
    run("output p:$40 c");
    headless_clear();
    run("output");
    EXPECT_TRUE(printed("#2. Output file: "));
    EXPECT_TRUE(printed("c.io at address p:$40"));
    EXPECT_TRUE(printed("#5. Output file: term at address p:$30"));

    // A file that cannot be opened is reported and assigns nothing.
    headless_clear();
    run("output p:$50 nodir/x");
    EXPECT_TRUE(printed("{Error opening:"));
    run("input p:$50 missing");
    EXPECT_TRUE(printed("missing.io}"));
    headless_clear();
    run("input");
    EXPECT_TRUE(headless_transcript().size() <= 1);
    run("output");
    EXPECT_FALSE(printed("$50"));
}

} // namespace
