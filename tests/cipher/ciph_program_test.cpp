// A DSP program drives the cipher coprocessor in cycle-accurate simulation:
// its moves to the `enc` registers reach the model as bus cycles, as the
// core's bus port makes them.  The program enables the coprocessor, writes
// twelve operand words through encadr/encdtr, starts an encode with the
// interrupt enabled, waits out the operation and reads the fourteen result
// words back with read-ahead; they must be the reference codeword, and
// the request line must be low.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ciph_operation_fixture.h"
#include "commands/run_cmd.h"
#include "fire_reference.h"
#include "kernel/dev_access.h"
#include "kernel/interp_link.h"
#include "kernel/mem_space.h"

namespace {

struct program_case {
    const char *type;
    uint32_t base; // encr4; encen is base + 4
    uint32_t line; // the request line on bus word 18
};

const program_case program_cases[] = {
    {.type = "dogwood-g", .base = 0xffc8, .line = 7},
    {.type = "dogwood-q", .base = 0xffa8, .line = 5},
};

constexpr uint32_t result_at = 0x10; // x memory of the result words

// The program, one `asm` line at a time from p:$40 (numbers in hex).
struct program_text {
    std::vector<std::string> lines;
    uint32_t pc = 0x40;
    void line(const std::string &text, uint32_t words) {
        char head[32];
        snprintf(head, sizeof head, "asm p:$%x ", pc);
        lines.push_back(head + text);
        pc += words;
    }
    // A move of the bus, then time for the coprocessor's register-file
    // access (encwsr 2) before the next.
    void access(const std::string &move) {
        line(move, 2);
        line("rep #8", 1);
        line("nop", 1);
    }
};

std::string hex(uint32_t v) {
    char t[16];
    snprintf(t, sizeof t, "$%x", v);
    return t;
}

std::vector<uint32_t> operand_words() {
    std::vector<uint32_t> w;
    for (uint32_t i = 0; i < 12; i++)
        w.push_back(0x1111 * (i + 1) & 0xffff);
    return w;
}

program_text encode_program(uint32_t base) {
    const std::string en = "x:" + hex(base + 4), wsr = "x:" + hex(base + 5);
    const std::string dtr = "x:" + hex(base + 6), adr = "x:" + hex(base + 7);
    program_text p;
    p.access("movep #1," + en);
    p.access("movep #2," + wsr);
    p.access("movep #2," + adr);
    for (uint32_t w : operand_words())
        p.access("movep #" + hex(w) + "," + dtr);
    p.access("movep #0," + adr);
    // encode (operation 2), ascending bit order, interrupt enabled
    p.access("movep #" + hex(ctrl_irq | ctrl_start | 2) + "," + dtr);
    p.line("rep #$400", 1);
    p.line("nop", 1);
    p.access("movep #$8010," + adr);
    for (uint32_t i = 0; i < 14; i++)
        p.access("movep " + dtr + ",x:" + hex(result_at + i));
    p.line("jmp " + hex(p.pc), 2);
    return p;
}

class CiphProgram : public testing::TestWithParam<program_case> {
  protected:
    void SetUp() override { headless_install(false); }
    void TearDown() override { dev_delete_all(); }
};

TEST_P(CiphProgram, EncodeThroughTheRegistersGivesTheReferenceCodeword) {
    const program_case &c = GetParam();
    ASSERT_EQ(dev_create(0, c.type), 1);
    dev_select(0);
    cmd_run_line(0, "display off");
    ASSERT_EQ(cur_dev_state->sim->fast_mode, 0u);
    program_text p = encode_program(c.base);
    for (const std::string &l : p.lines)
        cmd_run_line(0, l.c_str());
    const uint32_t stop = p.pc - 2;
    cmd_run_line(0, "change pc $40");
    cmd_run_line(0, ("break p:" + hex(stop)).c_str());
    cmd_run_line(0, "go");
    run_poll_until_stopped();
    dev_make_current(0);

    std::vector<uint8_t> data(fire_data_bits);
    std::vector<uint32_t> ops = operand_words();
    for (size_t k = 0; k < data.size(); k++)
        data[k] = uint8_t((ops[k / 16] >> (k % 16)) & 1);
    std::vector<uint32_t> want = pack(reference_codeword(data), 14, false);
    std::vector<uint32_t> got;
    for (uint32_t i = 0; i < 14; i++) {
        uint32_t w[2] = {0, 0};
        ASSERT_EQ(dev_mem_read(0, space_x, result_at + i, w), 1);
        got.push_back(w[0]);
    }
    EXPECT_EQ(got, want);
    dev_make_current(0);
    EXPECT_EQ(cur_dev_state->bus_pins[18] & (1u << c.line), 0u) << "the request line is low";
}

// The debugger's view of the registers stays direct: a `change` of encwsr
// takes effect at once, with no bus cycle and whatever encen holds.
TEST_P(CiphProgram, DebuggerWritesReachTheRegistersDirectly) {
    const program_case &c = GetParam();
    ASSERT_EQ(dev_create(0, c.type), 1);
    dev_select(0);
    int g = -1, r = -1;
    ASSERT_EQ(dev_reg_find(0, "encwsr", &g, &r), 1);
    const uint32_t v[3] = {7, 0, 0};
    dev_reg_write(0, g, r, v);
    uint32_t out[3] = {};
    dev_reg_read(0, g, r, out);
    EXPECT_EQ(out[0], 7u);
    uint32_t w[2] = {3, 0};
    ASSERT_EQ(dev_mem_write(0, space_x, c.base + 5, w), 1);
    dev_reg_read(0, g, r, out);
    EXPECT_EQ(out[0], 3u);
}

INSTANTIATE_TEST_SUITE_P(Types, CiphProgram, testing::ValuesIn(program_cases),
                         [](const testing::TestParamInfo<program_case> &i) {
                             return std::string(i.param.type).substr(8);
                         });

} // namespace
