// A DSP program drives the cipher coprocessor in cycle-accurate simulation:
// its moves to the `enc` registers reach the model as bus cycles, as the
// core's bus port makes them.  The program enables the coprocessor, writes
// twelve operand words through encadr/encdtr, starts an encode with the
// interrupt enabled, waits for the interrupt and reads the fourteen result
// words back with read-ahead; they must be the reference codeword.  The
// completion reaches the program as an interrupt: the request line, the
// vector cycle, the handler at the peripheral's vector.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ciph_operation_fixture.h"
#include "cipher/ciph_instance.h"
#include "kernel/run_cmd.h"
#include "core/core_pins.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/group_ops.h"
#include "fire_reference.h"
#include "program_fixture.h"
#include "kernel/dev_access.h"
#include "kernel/interp_link.h"
#include "kernel/mem_space.h"

namespace {

using namespace program_fixture;

struct program_case {
    const char *type;
    uint32_t base;   // encr4; encen is base + 4
    uint32_t line;   // the request line on bus word 18
    uint32_t vector; // the interrupt's vector address
};

const program_case program_cases[] = {
    {.type = "dogwood-g", .base = 0xffc8, .line = 7, .vector = 0x4e},
    {.type = "dogwood-q", .base = 0xffa8, .line = 5, .vector = 0x28},
};

constexpr uint32_t result_at = 0x10; // x memory of the result words
constexpr uint32_t flag_at = 0x30;   // x memory: bit 0 set by the handler
constexpr uint32_t program_at = 0x100;

// The program, one `asm` line at a time from p:$100 (numbers in hex).
struct program_text {
    std::vector<std::string> lines;
    uint32_t pc = program_at;
    uint32_t enable_wait = 0, operation_wait = 0; // the loops waiting for the handler
    uint32_t stop = 0;                            // the jump to itself at the end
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

std::vector<uint32_t> operand_words(uint32_t step = 0x1111) {
    std::vector<uint32_t> w;
    for (uint32_t i = 0; i < 12; i++)
        w.push_back(step * (i + 1) & 0xffff);
    return w;
}

// The fourteen result words of the encode: the data bits again, then the
// parity, as libosmocoding computes it.
std::vector<uint32_t> reference_words(const std::vector<uint32_t> &ops) {
    std::vector<uint8_t> data(fire_data_bits);
    for (size_t k = 0; k < data.size(); k++)
        data[k] = uint8_t((ops[k / 16] >> (k % 16)) & 1);
    return pack(reference_codeword(data), 14, false);
}

// The request line's level 3 in iprp (two bits per bus line).
uint32_t line_level(uint32_t line) {
    return 3u << (2 * line);
}

// The handler at the vector, a fast interrupt: the flag and a count in r7.
// The program enables the coprocessor with interrupts unmasked: the
// completion pulse that no reset cleared while encen was 0 requests at
// once, and the handler answers it before the operands go in.  Then the
// encode (operation 2, ascending bit order, interrupt enabled); the
// program waits for the handler and reads the fourteen result words back.
program_text encode_program(const program_case &c,
                            const std::vector<uint32_t> &operands = operand_words()) {
    const uint32_t base = c.base;
    const std::string en = "x:" + hex(base + 4), wsr = "x:" + hex(base + 5);
    const std::string dtr = "x:" + hex(base + 6), adr = "x:" + hex(base + 7);
    program_text p;
    p.line("movep #" + hex(line_level(c.line)) + ",x:$fffe", 2);
    p.line("move #0,r7", 1);
    p.line("bclr #0,x:" + hex(flag_at), 1);
    p.line("andi #$fc,mr", 1);
    p.access("movep #1," + en);
    p.access("movep #2," + wsr);
    p.enable_wait = p.pc;
    p.line("jclr #0,x:" + hex(flag_at) + "," + hex(p.pc), 2);
    p.line("bclr #0,x:" + hex(flag_at), 1);
    p.access("movep #2," + adr);
    for (uint32_t w : operands)
        p.access("movep #" + hex(w) + "," + dtr);
    p.access("movep #0," + adr);
    p.access("movep #" + hex(ctrl_irq | ctrl_start | 2) + "," + dtr);
    p.operation_wait = p.pc;
    p.line("jclr #0,x:" + hex(flag_at) + "," + hex(p.pc), 2);
    p.access("movep #$8010," + adr);
    for (uint32_t i = 0; i < 14; i++)
        p.access("movep " + dtr + ",x:" + hex(result_at + i));
    p.stop = p.pc;
    p.line("jmp " + hex(p.pc), 2);
    // the handler
    char head[32];
    snprintf(head, sizeof head, "asm p:$%x ", c.vector);
    p.lines.push_back(head + ("bset #0,x:" + hex(flag_at)));
    snprintf(head, sizeof head, "asm p:$%x ", c.vector + 1);
    p.lines.push_back(head + std::string("move (r7)+"));
    return p;
}

class CiphProgram : public testing::TestWithParam<program_case> {
  protected:
    void SetUp() override { headless_install(false); }
    void TearDown() override { dev_delete_all(); }

    // A new device of the case's type with the program in place, its
    // pc at the start.
    void make(int dev, const program_text &p) {
        new_device(dev, GetParam().type);
        for (const std::string &l : p.lines)
            cmd_run_line(dev, l.c_str());
        cmd_run_line(dev, ("change pc " + hex(program_at)).c_str());
    }
    static std::vector<uint32_t> results(int dev) {
        std::vector<uint32_t> got;
        for (uint32_t i = 0; i < 14; i++)
            got.push_back(word(dev, space_x, result_at + i));
        return got;
    }
    // The `enc` group of a device.
    static int ciph_group(int dev) { return group_of(dev, "encen"); }
};

TEST_P(CiphProgram, EncodeThroughTheRegistersGivesTheReferenceCodeword) {
    const program_case &c = GetParam();
    program_text p = encode_program(c);
    make(0, p);
    ASSERT_EQ(state(0)->sim->fast_mode, 0u);
    go_to(p.stop);
    ASSERT_EQ(state(0)->pc, p.stop);
    EXPECT_EQ(results(0), reference_words(operand_words()));
    // Two requests, each taken once through the vector cycle: the vector
    // number the model drove, the acknowledge that raised the line again.
    EXPECT_EQ(reg(0, "r7"), 2u) << "the handler ran once for each request";
    const uint32_t *bus = state(0)->bus_pins;
    EXPECT_EQ(bus[22] & 0x7f, c.vector / 2);
    EXPECT_NE(bus[18] & (1u << c.line), 0u) << "the request line is high again";
    EXPECT_EQ(bus[20], 0u);
    EXPECT_EQ(bus[21], 0u);
}

// The coprocessor runs on the DSP's clock: every cycle of the device, also
// those of a multi-cycle instruction that the instruction-level step adds
// in one go, clocks the model 100 time units, parked or not.
TEST_P(CiphProgram, EveryDeviceCycleClocksTheModel) {
    program_text p = encode_program(GetParam());
    for (int parking : {1, 0}) {
        SCOPED_TRACE(parking ? "edges may park" : "every edge evaluated");
        const int saved = core_pins_park_enabled;
        core_pins_park_enabled = parking;
        make(0, p);
        const int g = ciph_group(0);
        const uint32_t time0 = state(0)->reg_blocks[g][ciph_state_b];
        const uint32_t cycles0 = state(0)->cycle_count;
        go_to(p.stop);
        dev_state *st = state(0);
        EXPECT_EQ(results(0), reference_words(operand_words()));
        EXPECT_EQ(st->reg_blocks[g][ciph_state_b] - time0, 100 * (st->cycle_count - cycles0));
        core_pins_park_enabled = saved;
        dev_delete_all();
    }
}

// The state file holds the operation under way: saved half-way through
// it, the session goes on to the end; read back into a new session (new
// devices, the bus words as a new device has them) it ends alike.
TEST_P(CiphProgram, StateSavedInTheMiddleOfTheOperationEndsAlike) {
    const program_case &c = GetParam();
    program_text p = encode_program(c);
    make(0, p);
    go_to(p.operation_wait);
    cmd_run_line(0, "break off");
    constexpr int b_busy_count = 107;
    auto count = [] {
        return state(0)->reg_blocks[ciph_group(0)][ciph_state_b + b_busy_count] & 0x3ff;
    };
    for (int i = 0; i < 2000 && count() < 250; i++)
        dev_step_cycle(0);
    EXPECT_GE(count(), 250u);
    EXPECT_LT(count(), 556u) << "saved while the operation runs";

    char dir_name[] = "/tmp/ciph_program_XXXXXX";
    ASSERT_NE(mkdtemp(dir_name), nullptr);
    const std::string file = std::string(dir_name) + "/mid";
    cmd_run_line(0, ("save s " + file).c_str());
    go_to(p.stop);
    const std::vector<uint32_t> straight = results(0);
    EXPECT_EQ(straight, reference_words(operand_words()));
    EXPECT_EQ(reg(0, "r7"), 2u);

    dev_delete_all();
    cmd_run_line(0, ("load s " + file).c_str());
    ASSERT_NE(dev_states[0], nullptr);
    dev_select(0);
    EXPECT_EQ(results(0), std::vector<uint32_t>(14, 0)) << "the results were not read yet";
    go_to(p.stop);
    EXPECT_EQ(state(0)->pc, p.stop);
    EXPECT_EQ(results(0), straight);
    EXPECT_EQ(reg(0, "r7"), 2u);
    std::filesystem::remove_all(dir_name);
}

// In instruction-level simulation the program's moves reach only the
// register views: the coprocessor stands still, takes no command and
// raises no request, so the program waits for its handler for ever.
TEST_P(CiphProgram, FastModeLeavesTheCoprocessorFrozen) {
    const program_case &c = GetParam();
    program_text p = encode_program(c);
    make(0, p);
    cmd_run_line(0, "change fast_mode 1");
    ASSERT_EQ(state(0)->sim->fast_mode, 1u);
    const int g = ciph_group(0);
    const uint32_t *s = state(0)->reg_blocks[g];
    const std::vector<uint32_t> model(s + ciph_state_b, s + ciph_state_words);
    for (int i = 0; i < 5000; i++)
        dev_step_cycle(0);
    dev_state *st = state(0);
    s = st->reg_blocks[g];
    EXPECT_EQ(std::vector<uint32_t>(s + ciph_state_b, s + ciph_state_words), model)
        << "the model's blocks moved";
    EXPECT_EQ(s[4] & 1, 1u) << "the program's encen reached the register view";
    EXPECT_EQ(st->pc, p.enable_wait) << "no request: the program still waits";
    EXPECT_EQ(reg(0, "r7"), 0u);
    EXPECT_NE(st->bus_pins[18] & (1u << c.line), 0u);
    EXPECT_EQ(results(0), std::vector<uint32_t>(14, 0));
}

// Two devices, each with its coprocessor, run their programs cycle by
// cycle side by side and end as each does alone.
TEST_P(CiphProgram, TwoDevicesSideBySideAsAlone) {
    const program_case &c = GetParam();
    const std::vector<uint32_t> ops[2] = {operand_words(0x1111), operand_words(0x2d4b)};
    program_text p[2] = {encode_program(c, ops[0]), encode_program(c, ops[1])};
    const uint32_t stops[2] = {p[0].stop, p[1].stop};
    auto run = [&](const std::vector<int> &devs) { return step_to_stops(devs, stops, 20000); };
    std::vector<uint32_t> alone[2];
    uint64_t cycles[2];
    for (int d = 0; d < 2; d++) {
        make(d, p[d]);
        ASSERT_TRUE(run({d}));
        alone[d] = results(d);
        cycles[d] = state(d)->cycle_count;
        EXPECT_EQ(alone[d], reference_words(ops[d])) << "device " << d << " alone";
        dev_delete_all();
    }
    for (int d = 0; d < 2; d++)
        make(d, p[d]);
    ASSERT_TRUE(run({0, 1}));
    for (int d = 0; d < 2; d++) {
        EXPECT_EQ(results(d), alone[d]) << "device " << d;
        EXPECT_EQ(reg(d, "r7"), 2u) << "device " << d;
        EXPECT_EQ(state(d)->cycle_count, cycles[d]) << "device " << d;
    }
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

// A peripheral's transfer reads the registers after the cycle's edges,
// where the bus stands in its t0 phase.  Its select must wait for the next
// t1 half: low in a t0 half, the model would take it for a write of
// whatever the data bus holds.
TEST_P(CiphProgram, TransferReadSelectsInTheT1HalfOnly) {
    const program_case &c = GetParam();
    ASSERT_EQ(dev_create(0, c.type), 1);
    int g = -1, r = -1;
    ASSERT_EQ(dev_reg_find(0, "encwsr", &g, &r), 1);
    dev_make_current(0);
    const periph_ops *ops = cur_dev_type->groups[g].ops;
    uint32_t *bus = cur_dev_state->bus_pins;
    auto cycles = [](int n) {
        for (int i = 0; i < n; i++)
            dev_step_cycle(0);
        dev_make_current(0);
    };
    cycles(10);
    ops->write_x(g, c.base + 4, 1, core_pins_bus_flag);
    cycles(4);
    ops->write_x(g, c.base + 5, 2, core_pins_bus_flag);
    cycles(6);
    uint32_t out[2] = {0, 0};
    ops->read_x(g, c.base + 5, out, core_pins_bus_flag);
    EXPECT_EQ(out[0], 2u);
    ASSERT_EQ(bus[26], 0u);
    bus[5] = 0x7; // what the data bus last carried
    EXPECT_EQ(bus[1], 1u) << "no select in the t0 half";
    cycles(1);
    EXPECT_EQ(bus[5] & 0xffff, 0x7u) << "the read is sampled at the end of the cycle";
    cycles(1);
    EXPECT_EQ(bus[5] & 0xffff, 2u) << "the model drove the register in the next t1 half";
    EXPECT_EQ(bus[1], 1u);
    cycles(6);
    uint32_t v[3] = {};
    dev_reg_read(0, g, r, v);
    EXPECT_EQ(v[0], 2u) << "no write of the stale data";
}

// A state saved at the end of a write's address cycle, when its data
// stands on the data bus for the model's next t0 half: the state file holds
// the bus words with the register groups, and the write still lands after
// `load s` in a new session.
TEST_P(CiphProgram, StateSavedWithAWritesDataOnTheBusKeepsTheWrite) {
    const program_case &c = GetParam();
    ASSERT_EQ(dev_create(0, c.type), 1);
    dev_select(0);
    const int g = ciph_group(0);
    auto write = [&](uint32_t offset, uint32_t value) {
        dev_make_current(0);
        cur_dev_type->groups[g].ops->write_x(g, c.base + offset, value, core_pins_bus_flag);
    };
    auto cycles = [](int n) {
        for (int i = 0; i < n; i++)
            dev_step_cycle(0);
    };
    cycles(10);
    write(4, 1);
    cycles(4);
    write(5, 2);
    cycles(6);
    ASSERT_EQ(reg(0, "encwsr"), 2u);
    write(5, 9);
    cycles(1);
    ASSERT_EQ(state(0)->bus_pins[5] & 0xffff, 9u) << "the data on the bus, not yet taken";

    char dir_name[] = "/tmp/ciph_program_XXXXXX";
    ASSERT_NE(mkdtemp(dir_name), nullptr);
    const std::string file = std::string(dir_name) + "/data";
    cmd_run_line(0, ("save s " + file).c_str());
    dev_delete_all();
    cmd_run_line(0, ("load s " + file).c_str());
    ASSERT_NE(dev_states[0], nullptr);
    EXPECT_EQ(state(0)->bus_pins[5] & 0xffff, 9u) << "the bus as it was saved";
    cycles(6);
    EXPECT_EQ(reg(0, "encwsr"), 9u);
    std::filesystem::remove_all(dir_name);
}

INSTANTIATE_TEST_SUITE_P(Types, CiphProgram, testing::ValuesIn(program_cases),
                         [](const testing::TestParamInfo<program_case> &i) {
                             return std::string(i.param.type).substr(8);
                         });

} // namespace
