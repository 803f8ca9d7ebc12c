// DSP programs drive the Viterbi accelerator in cycle-accurate simulation:
// their moves to the `viac` registers reach the model as bus cycles.  The
// programs are the ones the end-to-end cases run (tests/e2e/viterbi_irq_g
// and _q, made by examples/make_viterbi_g.cmd and _q.cmd): run, vptr, vmr
// (EDM, DMA, PMI, PCIE), vdiba, vdoba and vtcr, start, the path metrics of
// a known start state, DMA input on; the interrupt of processing complete
// through the vector cycle; then a traceback in DSP code whose bits, packed
// sixteen to a word in Y memory, must be the message.  The blocks are made
// here: IT++ encodes a random message with its zero tail, noise from a
// fixed seed is added, and IT++'s decoder must agree with the program.
#include <itpp/comm/convcode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/run_cmd.h"
#include "core/core_pins.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/group_ops.h"
#include "kernel/interp_link.h"
#include "kernel/mem_space.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/pipe_atlas.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/sim_mode.h"
#include "platform/headless.h"
#include "program_fixture.h"
#include "viac_decode_ref.h"
#include "verilog/viac_model.h"
#include "verilog/viac_signals.h"

namespace {

using namespace program_fixture;

const std::string e2e_dir = std::string(DSP_SOURCE_DIR) + "/tests/e2e/";

// -- The blocks ---------------------------------------------------------------

struct block_case {
    const char *name;
    int k;
    int octal[2]; // IT++'s generators (coefficient of D^0 in the top bit)
    int data_bits;
    double sigma;
    unsigned seed;
};

// Both blocks have 193 steps (vtcr 193).
const block_case k5 = {.name = "k5", .k = 5, .octal = {023, 033}, .data_bits = 189, .sigma = 0.55, .seed = 5};
const block_case k7 = {.name = "k7", .k = 7, .octal = {0133, 0171}, .data_bits = 187, .sigma = 0.6, .seed = 7};

// The program's fixed places: parameters x:$0..$9, the handler's flag
// x:$30, the branch metric values, the decision words and the result.
constexpr uint32_t in_base = 0x800, out_base = 0x400, result_at = 0x100, flag_at = 0x30;
constexpr uint32_t param_count = 10;

struct block {
    std::vector<uint32_t> params; // x:$0..$9
    std::vector<uint32_t> inputs; // y:in_base...
    std::vector<int> message;
    std::vector<int> itpp_bits; // IT++'s decode of the noisy block
    size_t steps = 0;
};

// The result words: bit t of the block (message, then the zero tail) in
// bit t mod 16 of word t / 16.
std::vector<uint32_t> packed(const std::vector<int> &bits, size_t steps) {
    std::vector<uint32_t> w((steps + 15) / 16, 0);
    for (size_t t = 0; t < bits.size(); t++)
        w[t / 16] |= uint32_t(bits[t] & 1) << (t % 16);
    return w;
}

block make_block(const block_case &c) {
    itpp::Convolutional_Code cc;
    itpp::ivec gen(2);
    gen(0) = c.octal[0];
    gen(1) = c.octal[1];
    cc.set_generator_polynomials(gen, c.k);
    std::mt19937 rng(c.seed);
    itpp::bvec msg(c.data_bits);
    block b;
    for (int i = 0; i < c.data_bits; i++) {
        msg(i) = itpp::bin(int(rng() & 1));
        b.message.push_back(int(msg(i)));
    }
    itpp::bvec coded;
    cc.encode_tail(msg, coded);
    std::normal_distribution<double> noise(0.0, c.sigma);
    itpp::vec rx(coded.size());
    b.steps = size_t(coded.size() / 2);
    for (int i = 0; i < coded.size(); i += 2) {
        int y[2];
        for (int j = 0; j < 2; j++) {
            double v = (coded(i + j) == 0 ? 1.0 : -1.0) + noise(rng);
            y[j] = std::clamp(int(std::lround(v * 1500.0)), -5000, 5000) | 1;
            rx(i + j) = y[j];
        }
        b.inputs.push_back(uint32_t(y[0] + y[1]) & 0xffff);
        b.inputs.push_back(uint32_t(y[0] - y[1]) & 0xffff);
    }
    itpp::bvec want;
    cc.decode_tail(rx, want);
    for (int i = 0; i < want.size(); i++)
        b.itpp_bits.push_back(int(want(i)));

    const viac_code code = {c.name, c.k, 2,
                            {ref_whole_polynomial(c.octal[0], c.k), ref_whole_polynomial(c.octal[1], c.k), 0}};
    const uint32_t states = 1u << (c.k - 1), wps = states / 16;
    const uint32_t vmr = 1u << 0 | 1u << 5 | 1u << 6 | 1u << 7 | (c.k == 7 ? 1u << 1 : 0);
    b.params = {ref_vptr(code),
                vmr,
                uint32_t(b.steps),
                in_base,
                out_base,
                states - 1,
                wps,
                1u << (c.k - 2),
                out_base + uint32_t(b.steps - 1) * wps,
                uint32_t((b.steps + 15) / 16)};
    return b;
}

// -- The programs -------------------------------------------------------------

struct program_case {
    const char *type;
    const char *program; // the program's load file in tests/e2e
    uint32_t base;       // the register block
    uint32_t line;       // the request line on bus word 18
    uint32_t vector;     // processing complete
    const block_case *code;
};

// The program's places (examples/make_viterbi_g.cmd, _q.cmd).
constexpr uint32_t wait_pc = 0xc7, stop_pc = 0xfb;

const program_case program_cases[] = {
    {.type = "dogwood-g", .program = "viterbi_irq_g", .base = 0xff90, .line = 6, .vector = 0x1c, .code = &k5},
    {.type = "dogwood-q", .program = "viterbi_irq_q", .base = 0xffb0, .line = 4, .vector = 0x70, .code = &k5},
    {.type = "dogwood-g", .program = "viterbi_irq_g", .base = 0xff90, .line = 6, .vector = 0x1c, .code = &k7},
    {.type = "dogwood-q", .program = "viterbi_irq_q", .base = 0xffb0, .line = 4, .vector = 0x70, .code = &k7},
};

void put(int dev, int space, uint32_t addr, const std::vector<uint32_t> &v) {
    for (size_t i = 0; i < v.size(); i++) {
        uint32_t w[2] = {v[i], 0};
        dev_mem_write(dev, space, addr + uint32_t(i), w);
    }
}

std::vector<uint32_t> words(int dev, int space, uint32_t addr, size_t n) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < n; i++)
        out.push_back(word(dev, space, addr + uint32_t(i)));
    return out;
}

int viac_group(int dev) {
    return group_of(dev, "vptr");
}

// A new device of the type with the program loaded, the block in memory
// and its pc at the start.
void make(int dev, const char *type, const char *program, const block &b) {
    new_device(dev, type);
    cmd_run_line(dev, ("load " + e2e_dir + program + ".lod").c_str());
    put(dev, space_x, 0, b.params);
    put(dev, space_y, in_base, b.inputs);
    cmd_run_line(dev, "change pc $a0");
}

class ViacProgram : public testing::TestWithParam<program_case> {
  protected:
    void SetUp() override { headless_install(false); }
    void TearDown() override {
        core_pins_trace_fn = nullptr;
        dev_delete_all();
    }
    const block &blk() {
        if (b_.steps == 0) b_ = make_block(*GetParam().code);
        return b_;
    }
    std::vector<uint32_t> result(int dev) { return words(dev, space_y, result_at, blk().params[9]); }
    std::vector<uint32_t> message_words() { return packed(blk().message, blk().steps); }
    block b_;
};

TEST_P(ViacProgram, TheProgramDecodesTheBlockAsItppDoes) {
    const program_case &c = GetParam();
    ASSERT_EQ(blk().itpp_bits, blk().message) << "the block's noise must leave it decodable";
    make(0, c.type, c.program, blk());
    ASSERT_EQ(state(0)->sim->fast_mode, 0u);
    go_to(stop_pc);
    ASSERT_EQ(state(0)->pc, stop_pc);
    EXPECT_EQ(result(0), packed(blk().itpp_bits, blk().steps));
    EXPECT_EQ(result(0), message_words());
    EXPECT_EQ(reg(0, "r7"), 1u) << "one interrupt of processing complete";
    // The output channel stored every step's decisions and stopped.
    const uint32_t wps = blk().params[6];
    EXPECT_EQ(reg(0, "vdoca"), out_base + uint32_t(blk().steps) * wps);
    // The request was taken through the vector cycle with the model's
    // vector number, and the handler's vtcr write released the line.
    const uint32_t *bus = state(0)->bus_pins;
    EXPECT_EQ(bus[22] & 0x7f, c.vector / 2);
    EXPECT_NE(bus[18] & (1u << c.line), 0u);
}

// The accelerator runs on the DSP's clock whether its edges park or not,
// and parking gives the same run to the cycle.
TEST_P(ViacProgram, ParkedEdgesGiveTheSameRun) {
    const program_case &c = GetParam();
    uint64_t cycles[2] = {};
    for (int parking : {1, 0}) {
        SCOPED_TRACE(parking ? "edges may park" : "every edge evaluated");
        const int saved = core_pins_park_enabled;
        core_pins_park_enabled = parking;
        make(0, c.type, c.program, blk());
        const int g = viac_group(0);
        const uint32_t time0 = state(0)->reg_blocks[g][viac_state_b];
        const uint64_t cycles0 = state(0)->cycle_count;
        go_to(stop_pc);
        dev_state *st = state(0);
        cycles[parking] = st->cycle_count;
        EXPECT_EQ(result(0), message_words());
        EXPECT_EQ(st->reg_blocks[g][viac_state_b] - time0, uint32_t(100 * (st->cycle_count - cycles0)));
        core_pins_park_enabled = saved;
        dev_delete_all();
    }
    EXPECT_EQ(cycles[0], cycles[1]);
}

// In instruction-level simulation the program's moves reach only the
// register views: the accelerator takes no command (it stays stopped
// after its power-on reset), stores nothing and raises no request, so
// the program waits for its handler for ever.
TEST_P(ViacProgram, FastModeTakesNoCommand) {
    const program_case &c = GetParam();
    make(0, c.type, c.program, blk());
    cmd_run_line(0, "change fast_mode 1");
    ASSERT_EQ(state(0)->sim->fast_mode, 1u);
    for (int i = 0; i < 20000; i++)
        dev_step_cycle(0);
    dev_state *st = state(0);
    EXPECT_EQ(st->pc, wait_pc) << "no request: the program still waits";
    EXPECT_EQ(reg(0, "r7"), 0u);
    EXPECT_EQ(reg(0, "vptr"), blk().params[0]) << "the program's vptr reached the register view";
    EXPECT_EQ(reg(0, "vtcr"), blk().params[2]);
    EXPECT_EQ((reg(0, "vcsr") >> 6) & 3, 0u) << "STAT: stopped";
    EXPECT_EQ(words(0, space_y, out_base, 8), std::vector<uint32_t>(8, 0)) << "no decision stored";
    EXPECT_NE(st->bus_pins[18] & (1u << c.line), 0u);
}

// Saves the session in a state file of a new temporary directory; its
// name ("" when the directory could not be made).
std::string save_state_aside() {
    char dir_name[] = "/tmp/viac_program_XXXXXX";
    if (!mkdtemp(dir_name)) return {};
    const std::string file = std::string(dir_name) + "/mid";
    cmd_run_line(0, ("save s " + file).c_str());
    return file;
}

// A new session read from a state file, with no device left of the one
// before it; the file's directory is removed.
bool load_in_new_session(const std::string &file) {
    dev_delete_all();
    cmd_run_line(0, ("load s " + file).c_str());
    std::filesystem::remove_all(std::filesystem::path(file).parent_path());
    if (!dev_states[0]) return false;
    dev_select(0);
    return true;
}

// The state file holds the run under way and the accesses in flight:
// saved half-way through the block, the session goes on to the end; read
// back into a new session it ends alike.
TEST_P(ViacProgram, StateSavedInTheMiddleOfTheRunEndsAlike) {
    const program_case &c = GetParam();
    make(0, c.type, c.program, blk());
    go_to(wait_pc);
    cmd_run_line(0, "break off");
    const uint32_t half = out_base + uint32_t(blk().steps / 2) * blk().params[6];
    for (int i = 0; i < 40000 && reg(0, "vdoca") < half; i++)
        dev_step_cycle(0);
    ASSERT_GE(reg(0, "vdoca"), half);
    ASSERT_EQ(state(0)->pc, wait_pc) << "saved while the run goes on";

    const std::string file = save_state_aside();
    ASSERT_FALSE(file.empty());
    go_to(stop_pc);
    const std::vector<uint32_t> straight = result(0);
    const uint64_t cycles = state(0)->cycle_count;
    EXPECT_EQ(straight, message_words());

    ASSERT_TRUE(load_in_new_session(file));
    EXPECT_EQ(result(0), std::vector<uint32_t>(straight.size(), 0)) << "no traceback yet";
    go_to(stop_pc);
    EXPECT_EQ(state(0)->pc, stop_pc);
    EXPECT_EQ(result(0), straight);
    EXPECT_EQ(reg(0, "r7"), 1u);
    EXPECT_EQ(state(0)->cycle_count, cycles);
}

// The cycle model's pipeline runs the program as it stands (as dspsim in
// mode 0): the request comes in behind the one-instruction bit-test loop
// the program waits in, and the traceback's loop, which ends in a conditional
// jump to its last word not taken whenever the decision bit is 1, goes
// back to the loop's start on each such turn.
TEST_P(ViacProgram, TheCycleModelDecodesTheBlockAsItppDoes) {
    const program_case &c = GetParam();
    const int present = pipe_cycle_model_present;
    pipe_cycle_model_present = 1;
    make(0, c.type, c.program, blk());
    ASSERT_FALSE(sim_runs_fast(state(0)->sim));
    cmd_run_line(0, "change pc $a0");
    const uint32_t stops[2] = {stop_pc, stop_pc};
    const bool ended = step_to_stops({0}, stops, 60000);
    pipe_cycle_model_present = present;
    ASSERT_TRUE(ended);
    EXPECT_EQ(result(0), packed(blk().itpp_bits, blk().steps));
    EXPECT_EQ(result(0), message_words());
    EXPECT_EQ(reg(0, "r7"), 1u) << "one interrupt of processing complete";
    const uint32_t *bus = state(0)->bus_pins;
    EXPECT_EQ(bus[22] & 0x7f, c.vector / 2);
    EXPECT_NE(bus[18] & (1u << c.line), 0u);
}

// The same through the cycle model's pipeline: a state saved while the
// accelerator runs and read back into a new session (no device left)
// ends with the words, the interrupt count and the cycle count of the
// session that went on.
TEST_P(ViacProgram, TheCycleModelRunsOnFromAStateSavedMidRun) {
    const int present = pipe_cycle_model_present;
    pipe_cycle_model_present = 1;
    make(0, GetParam().type, GetParam().program, blk());
    ASSERT_FALSE(sim_runs_fast(state(0)->sim));
    const uint32_t half = out_base + uint32_t(blk().steps / 2) * blk().params[6];
    for (int i = 0; i < 60000 && reg(0, "vdoca") < half; i++)
        dev_step_cycle(0);
    ASSERT_GE(reg(0, "vdoca"), half);
    const std::string file = save_state_aside();
    ASSERT_FALSE(file.empty());
    const uint32_t stops[2] = {stop_pc, stop_pc};
    ASSERT_TRUE(step_to_stops({0}, stops, 60000));
    const std::vector<uint32_t> straight = result(0);
    const uint64_t cycles = state(0)->cycle_count;
    EXPECT_EQ(straight, message_words());

    ASSERT_TRUE(load_in_new_session(file));
    ASSERT_FALSE(sim_runs_fast(state(0)->sim));
    EXPECT_EQ(result(0), std::vector<uint32_t>(straight.size(), 0)) << "no traceback yet";
    const bool ended = step_to_stops({0}, stops, 60000);
    pipe_cycle_model_present = present;
    ASSERT_TRUE(ended);
    EXPECT_EQ(result(0), straight);
    EXPECT_EQ(reg(0, "r7"), 1u);
    EXPECT_EQ(state(0)->cycle_count, cycles);
}

INSTANTIATE_TEST_SUITE_P(Types, ViacProgram, testing::ValuesIn(program_cases),
                         [](const testing::TestParamInfo<program_case> &i) {
                             return std::string(i.param.type).substr(8) + "_" + i.param.code->name;
                         });

// -- Two devices ----------------------------------------------------------------

// One device's program: its load file, its memory set-up, its end and
// where its results lie.
struct job {
    const char *program;
    const block_case *code; // a Viterbi block, or null for the cipher's
    uint32_t stop;
    int space;
    uint32_t at;
    size_t count;
};

// The cipher program's decode input (the codeword of cipher_irq_g with a
// 12-bit burst); its results are x:$10..$1d, the status x:$3f and the
// decoded words x:$40..$4d.
const std::vector<uint32_t> cipher_decode_input = {0x1111, 0xddd2, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777,
                                                   0x8888, 0x9999, 0xaaaa, 0xbbbb, 0x4dcc, 0x65e3, 0x835f};

void make_job(int dev, const job &j) {
    if (j.code) {
        make(dev, "dogwood-g", j.program, make_block(*j.code));
        return;
    }
    new_device(dev, "dogwood-g");
    cmd_run_line(dev, ("load " + e2e_dir + j.program + ".lod").c_str());
    put(dev, space_x, 0x20, cipher_decode_input);
    cmd_run_line(dev, "change pc $a0");
}

class ViacTwoPrograms : public testing::Test {
  protected:
    void SetUp() override { headless_install(false); }
    void TearDown() override { dev_delete_all(); }
};

// Two dogwood-g devices, cycle by cycle side by side, end as each does
// alone: the Viterbi program beside the cipher program, and the two
// Viterbi blocks beside each other.
TEST_F(ViacTwoPrograms, SideBySideAsAlone) {
    const job viterbi5 = {"viterbi_irq_g", &k5, stop_pc, space_y, result_at, 13};
    const job viterbi7 = {"viterbi_irq_g", &k7, stop_pc, space_y, result_at, 13};
    const job cipher = {"cipher_irq_g", nullptr, 0x1b6, space_x, 0x10, 0x3e};
    const job pairs[][2] = {{viterbi5, cipher}, {viterbi7, viterbi5}};
    for (const auto &pair : pairs) {
        SCOPED_TRACE(std::string(pair[0].program) + " beside " + pair[1].program);
        const uint32_t stops[2] = {pair[0].stop, pair[1].stop};
        auto run = [&](const std::vector<int> &devs) { return step_to_stops(devs, stops, 200000); };
        std::vector<uint32_t> alone[2];
        uint64_t cycles[2];
        for (int d = 0; d < 2; d++) {
            make_job(d, pair[d]);
            ASSERT_TRUE(run({d}));
            alone[d] = words(d, pair[d].space, pair[d].at, pair[d].count);
            cycles[d] = state(d)->cycle_count;
            dev_delete_all();
        }
        EXPECT_EQ(alone[0], packed(make_block(*pair[0].code).message, 193));
        for (int d = 0; d < 2; d++)
            make_job(d, pair[d]);
        ASSERT_TRUE(run({0, 1}));
        for (int d = 0; d < 2; d++) {
            EXPECT_EQ(words(d, pair[d].space, pair[d].at, pair[d].count), alone[d]) << "device " << d;
            EXPECT_EQ(state(d)->cycle_count, cycles[d]) << "device " << d;
        }
        dev_delete_all();
    }
}

// -- Bus timing -----------------------------------------------------------------

// The bus words after every clock edge (core_pins_trace), a cycle
// beginning with each t0 rising edge.  The select and address a model
// sampled: the accelerator's from its own decode (psel_n and pa of block
// B, taken at slots 48 and 98), the cipher coprocessor's from the copies
// its pin map made for the edge (words 34 and 33: it runs after the
// accelerator, whose bus record may release the select within the edge).
struct bus_row {
    uint32_t w[40];
    uint32_t viac_psel_n, viac_pa;
};

struct bus_trace {
    int viac_group = -1;
    std::vector<std::array<bus_row, 4>> cycles;
    static void record(void *ctx, const uint32_t *bus, const char *name) {
        auto *t = static_cast<bus_trace *>(ctx);
        static const std::string names[4] = {"t0_pos_edge", "t0_neg_edge", "t1_pos_edge", "t1_neg_edge"};
        int e = int(std::find(names, names + 4, name) - names) & 3;
        if (e == 0 || t->cycles.empty()) t->cycles.emplace_back();
        bus_row &r = t->cycles.back()[size_t(e)];
        std::copy(bus, bus + 40, r.w);
        const uint32_t *b = cur_dev_state->reg_blocks[t->viac_group] + viac_state_b;
        r.viac_psel_n = b[vs_psel_n];
        r.viac_pa = b[vs_pa];
    }
    // The cycles whose edge e took a select low with address bits 0-6 of
    // `addr` in the accelerator's block ($ff90-$ff9f) or the cipher's.
    std::vector<size_t> selected(int e, uint32_t addr) const {
        const bool viac = (addr & 0xfff0) == 0xff90;
        std::vector<size_t> out;
        for (size_t n = 0; n < cycles.size(); n++) {
            const bus_row &r = cycles[n][size_t(e)];
            const uint32_t sel = viac ? r.viac_psel_n : r.w[34], pa = viac ? r.viac_pa : r.w[33];
            if (sel == 0 && (pa & 0x7f) == (addr & 0x7f)) out.push_back(n);
        }
        return out;
    }
};

class ViacBusTiming : public testing::Test {
  protected:
    void SetUp() override {
        headless_install(false);
        saved_park_ = core_pins_park_enabled;
        core_pins_park_enabled = 0;
        core_pins_trace_ctx = &trace_;
        core_pins_trace_fn = bus_trace::record;
    }
    void TearDown() override {
        core_pins_trace_fn = nullptr;
        core_pins_trace_ctx = nullptr;
        core_pins_park_enabled = saved_park_;
        dev_delete_all();
    }
    bus_trace trace_;
    int saved_park_ = 1;
};

// A program writes and reads registers of both blocks of a dogwood-g (the
// accelerator's at x:$ff90, the cipher coprocessor's at x:$ffc8), run by
// the instruction-level step and by the cycle model's pipeline.  Each
// access meets the sampling points the models take it at:
//
//   write  address and select for the t0 falling edge (slot 48) of cycle
//          n and for no other edge; its data on word 5 from the end of
//          cycle n through the t0 half of n+1
//   read   address and select for the t1 falling edge (slot 98) of cycle
//          n only, never in a t0 half; the register's data on word 5 after
//          the t1 rising edge (slot 51) of n+1, in the accelerator's read
//          form (vmr written $ffff reads back $07f3)
//
// Neither inhibits a read (word 8): no read follows an external write.
void accesses_meet_the_sampling_points(bus_trace &trace) {
    struct access {
        bool read;
        uint32_t addr, value; // a read: the value the program must get
        uint32_t dest;        // a read: x memory it goes to
    };
    const access accesses[] = {
        {false, 0xff94, 0x3000, 0}, // vcsr: command 3
        {false, 0xff92, 0x1234, 0}, // vptr
        {true, 0xff92, 0x1234, 0x20},
        {false, 0xff95, 0xffff, 0}, // vmr
        {true, 0xff95, 0x07f3, 0x21},
        {false, 0xff96, 0x00c1, 0}, // vtcr
        {true, 0xff96, 0x00c1, 0x22},
        {false, 0xffcc, 0x0001, 0}, // encen
        {false, 0xffcd, 0x0002, 0}, // encwsr
        {true, 0xffcd, 0x0002, 0x23},
    };
    ASSERT_EQ(dev_create(0, "dogwood-g"), 1);
    dev_select(0);
    trace.viac_group = viac_group(0);
    cmd_run_line(0, "display off");
    uint32_t pc = 0xa0;
    auto line = [&](const std::string &text, uint32_t words) {
        cmd_run_line(0, ("asm p:" + hex(pc) + " " + text).c_str());
        pc += words;
    };
    line("rep #16", 1);
    line("nop", 1);
    for (const access &a : accesses) {
        if (a.read)
            line("movep x:" + hex(a.addr) + ",x:" + hex(a.dest), 2);
        else
            line("movep #" + hex(a.value) + ",x:" + hex(a.addr), 2);
        line("rep #8", 1);
        line("nop", 1);
    }
    const uint32_t stop = pc;
    line("jmp " + hex(stop), 2);
    cmd_run_line(0, "change pc $a0");
    go_to(stop);
    ASSERT_EQ(state(0)->pc, stop);

    for (const access &a : accesses) {
        SCOPED_TRACE((a.read ? "read of " : "write of ") + hex(a.addr));
        const std::vector<size_t> t0 = trace.selected(1, a.addr), t1 = trace.selected(3, a.addr);
        // Each address is written and read at most once: a select for a
        // t0 falling edge is the write's, one for a t1 falling edge the
        // read's, and there are no others.
        size_t writes = 0, reads = 0;
        for (const access &b : accesses)
            if (b.addr == a.addr) (b.read ? reads : writes)++;
        EXPECT_EQ(t0.size(), writes) << "selects in t0 halves";
        EXPECT_EQ(t1.size(), reads) << "selects in t1 halves";
        if (!a.read) {
            ASSERT_EQ(t0.size(), 1u) << "one address cycle";
            const size_t n = t0[0];
            ASSERT_LT(n + 1, trace.cycles.size());
            EXPECT_EQ(trace.cycles[n][3].w[5] & 0xffff, a.value) << "data at the end of cycle n";
            EXPECT_EQ(trace.cycles[n + 1][0].w[5] & 0xffff, a.value) << "data in the t0 half of n+1";
            EXPECT_EQ(trace.cycles[n + 1][1].w[5] & 0xffff, a.value) << "data at slot 48 of n+1";
            continue;
        }
        ASSERT_EQ(t1.size(), 1u) << "one address cycle";
        const size_t n = t1[0];
        ASSERT_LT(n + 1, trace.cycles.size());
        EXPECT_EQ(trace.cycles[n + 1][2].w[5] & 0xffff, a.value) << "the data on word 5 in the t1 half of n+1";
        EXPECT_EQ(word(0, space_x, a.dest), a.value) << "what the program got";
    }
    // The debugger's view is not the bus read form.
    EXPECT_EQ(reg(0, "vmr"), 0xffffu);
    EXPECT_EQ(reg(0, "vptr"), 0x1234u);
    EXPECT_EQ(reg(0, "encwsr"), 2u);
    for (const auto &cycle : trace.cycles)
        for (const bus_row &r : cycle)
            ASSERT_EQ(r.w[8], 0u);
}

TEST_F(ViacBusTiming, AccessesOfBothBlocksMeetTheSamplingPoints) {
    accesses_meet_the_sampling_points(trace_);
}

// The cycle model's run of the program: its bus port hands the accesses to the groups in their address cycles.
class ViacPipelineBusTiming : public ViacBusTiming {
  protected:
    void SetUp() override {
        ViacBusTiming::SetUp();
        saved_present_ = pipe_cycle_model_present;
        pipe_cycle_model_present = 1;
    }
    void TearDown() override {
        ViacBusTiming::TearDown();
        pipe_cycle_model_present = saved_present_;
    }
    int saved_present_ = 0;
};

TEST_F(ViacPipelineBusTiming, AccessesOfBothBlocksMeetTheSamplingPoints) {
    ASSERT_EQ(dev_create(0, "dogwood-g"), 1);
    ASSERT_FALSE(sim_runs_fast(state(0)->sim));
    dev_delete_all();
    accesses_meet_the_sampling_points(trace_);
    // The models' power-on reset ended after the first eight cycles: the
    // pipeline drives the reset word itself.
    ASSERT_GT(trace_.cycles.size(), 9u);
    EXPECT_EQ(trace_.cycles[2][1].w[30], 1u);
    EXPECT_EQ(trace_.cycles[9][1].w[30], 0u);
    EXPECT_EQ(trace_.cycles.back()[3].w[30], 0u);
}

// The models' power-on reset (word 30) holds for the edges of the first
// eight cycles and no more, whether the pipeline runs the core or the
// instruction-level step does, which counts a repeat's cycles before
// their edges run.  A write to encen inside the pulse is lost on both
// paths, and so is encwsr's behind it (the block is not enabled).
TEST_F(ViacPipelineBusTiming, ThePowerOnPulseLastsEightCyclesOfEdges) {
    for (int present : {1, 0}) {
        SCOPED_TRACE(present ? "pipeline" : "instruction-level step");
        pipe_cycle_model_present = present;
        trace_.cycles.clear();
        new_device(0, "dogwood-g");
        ASSERT_EQ(sim_runs_fast(state(0)->sim), present == 0);
        trace_.viac_group = viac_group(0);
        const char *lines[] = {"p:$a0 movep #1,x:$ffcc", "p:$a2 rep #8", "p:$a3 nop", "p:$a4 movep #2,x:$ffcd",
                               "p:$a6 rep #8",           "p:$a7 nop",    "p:$a8 jmp $a8"};
        assemble(lines);
        cmd_run_line(0, "change pc $a0");
        go_to(0xa8);
        ASSERT_EQ(state(0)->pc, 0xa8u);
        ASSERT_GT(trace_.cycles.size(), 10u);
        for (size_t n = 0; n < 10; n++)
            for (int e = 0; e < 4; e++)
                EXPECT_EQ(trace_.cycles[n][size_t(e)].w[30], n < 8 ? 1u : 0u) << "cycle " << n << " edge " << e;
        EXPECT_EQ(trace_.selected(1, 0xffcc).size(), 1u) << "encen's address cycle";
        EXPECT_EQ(reg(0, "encen"), 0u);
        EXPECT_EQ(reg(0, "encwsr"), 0u);
        dev_delete_all();
    }
}

// The read inhibit (word 8, mrdinh) is the or of two matches, X and Y: a
// read, made by the port in a t1 half, at the claimed address the port
// wrote in that cycle's t0 half.  The model would drive the register in
// the next t1 half before the write's data landed, so the inhibit keeps it
// off the bus; the matches last until the next t1 half, so the first half
// between drives them on the pin.  A program never makes such a pair (a
// read comes a cycle after the write at the earliest: the test above and
// every program here keep word 8 at 0), so the port's accesses are made
// here by hand, in the phases in which the pipeline makes them.
TEST_F(ViacPipelineBusTiming, TheReadInhibitMatchesAReadOfThePendingWrite) {
    struct access_case {
        const char *what;
        int write_space;
        uint32_t write_addr;
        int read_space;
        uint32_t read_addr;
        uint8_t match_x, match_y;
    };
    const access_case cases[] = {
        {"the written register", space_x, 0xffcd, space_x, 0xffcd, 1, 0},
        {"another register of the block", space_x, 0xffcd, space_x, 0xffcc, 0, 0},
        {"the other block", space_x, 0xff92, space_x, 0xffcd, 0, 0},
        {"the same address in Y (not claimed)", space_x, 0xffcd, space_y, 0xffcd, 0, 0},
        {"no write in the cycle", -1, 0, space_x, 0xffcd, 0, 0},
    };
    new_device(0, "dogwood-g");
    trace_.viac_group = viac_group(0);
    const char *lines[] = {"p:$a0 rep #16",          "p:$a1 nop",
                           "p:$a2 movep #1,x:$ffcc", "p:$a4 rep #8",
                           "p:$a5 nop",              "p:$a6 movep #$1234,x:$ff92",
                           "p:$a8 movep x:$ff92,x:$23", "p:$aa rep #8",
                           "p:$ab nop",              "p:$ac jmp $ac"};
    assemble(lines);
    cmd_run_line(0, "change pc $a0");
    go_to(0xac);
    ASSERT_EQ(reg(0, "encen"), 1u);
    // A read right behind a write (vptr): a cycle later, so no inhibit,
    // and the model drives the new value.
    EXPECT_EQ(word(0, space_x, 0x23), 0x1234u);
    for (const auto &cycle : trace_.cycles)
        for (const bus_row &r : cycle)
            ASSERT_EQ(r.w[8], 0u);
    cycle_ctx *c = cycle_ctx_of(state(0)->reg_blocks[0]);
    for (const access_case &k : cases) {
        SCOPED_TRACE(k.what);
        c->port_write_pend = 0;
        c->sig.dp.t_mrd_match_a = c->sig.dp.t_mrd_match_b = 0;
        if (k.write_space >= 0) {
            c->phase = phase_1100;
            uint32_t v = 2;
            pipe_write_memory(c, k.write_space, k.write_addr, &v);
        }
        c->phase = phase_10200;
        uint32_t out = 0;
        pipe_read_memory(c, k.read_space, k.read_addr, &out);
        EXPECT_EQ(c->sig.dp.t_mrd_match_a, k.match_x);
        EXPECT_EQ(c->sig.dp.t_mrd_match_b, k.match_y);
    }
    // The next cycle starts with no write and its second half with no match.
    dev_step_cycle(0);
    EXPECT_EQ(c->port_write_pend, 0u);
    EXPECT_EQ(c->sig.dp.t_mrd_match_a, 0);
}

// The word at $aa runs through the stages between the pipeline's write of
// 2 to encwsr and its read at $ae, and makes the reads and writes the
// instruction-level step makes (the reference: that step in mode 0 of a
// program without the cycle model, the bus driven cycle by cycle); encwsr
// holds what fast mode leaves.  The bit test at a field of register 1 and
// vsl at a long address carry the extension word $ffcd through the
// decoders, which would address it: neither reads or writes it.
TEST_F(ViacPipelineBusTiming, WordsAtAPeripheralMakeFastModesAccessesOnly) {
    struct row {
        const char *what;
        const char *line;             // assembled at $aa, or
        std::vector<uint32_t> words;  // these words there
        size_t reads, writes;         // of $ffcd, the program's own included
    };
    const row rows[] = {
        {"movep x:$ffcd,y:>$24", "p:$aa movep x:$ffcd,y:>$24", {}, 2, 1},
        {"movep #3,x:$ffcd", "p:$aa movep #3,x:$ffcd", {}, 1, 2},
        {"bit test at a field of register 1, $ffcd", nullptr, {0x0b7120, 0xffcd}, 1, 1},
        {"vsl with the extension $ffcd", nullptr, {0x0af1c0, 0xffcd}, 1, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        size_t reads[2], writes[2];
        uint32_t wsr[2], got[2], y24[2];
        for (int fast = 0; fast < 2; fast++) {
            // The reference: the instruction-level step in mode 0, the bus
            // driven cycle by cycle.
            pipe_cycle_model_present = !fast;
            new_device(0, "dogwood-g");
            trace_.cycles.clear();
            trace_.viac_group = viac_group(0);
            ASSERT_EQ(sim_runs_fast(state(0)->sim), fast == 1);
            const char *lines[] = {"p:$a0 rep #16",          "p:$a1 nop",
                                   "p:$a2 movep #1,x:$ffcc", "p:$a4 rep #8",
                                   "p:$a5 nop",              "p:$a6 movep #2,x:$ffcd",
                                   "p:$a8 rep #8",           "p:$a9 nop",
                                   "p:$ac rep #8",           "p:$ad nop",
                                   "p:$ae movep x:$ffcd,x:$23", "p:$b0 rep #8",
                                   "p:$b1 nop",              "p:$b2 jmp $b2"};
            assemble(lines);
            if (r.line)
                cmd_run_line(0, (std::string("asm ") + r.line).c_str());
            else
                put(0, space_p, 0xaa, r.words);
            ASSERT_EQ(word(0, space_p, 0xac) >> 8, 0x0608u) << "the word at $aa is two words";
            cmd_run_line(0, "change pc $a0");
            go_to(0xb2);
            ASSERT_EQ(state(0)->pc, 0xb2u);
            reads[fast] = trace_.selected(3, 0xffcd).size();
            writes[fast] = trace_.selected(1, 0xffcd).size();
            wsr[fast] = reg(0, "encwsr");
            got[fast] = word(0, space_x, 0x23);
            y24[fast] = word(0, space_y, 0x24);
            pipe_cycle_model_present = 1;
        }
        EXPECT_EQ(reads[0], reads[1]) << "reads of encwsr";
        EXPECT_EQ(writes[0], writes[1]) << "writes of encwsr";
        EXPECT_EQ(reads[0], r.reads);
        EXPECT_EQ(writes[0], r.writes);
        EXPECT_EQ(wsr[0], wsr[1]) << "encwsr after";
        EXPECT_EQ(got[0], got[1]) << "what the program read at $ae";
        EXPECT_EQ(y24[0], y24[1]);
    }
}

// The cipher coprocessor's request (line 7, bit 7 of word 18) that enabling
// raises, taken by the pipeline while the program waits in a loop with a
// step at which the fetch may turn to the vector: the vector strobe (word
// 20) beside the acknowledge select (bit 7 of word 23), the model's
// vector number $4E / 2 on word 22 in that cycle, then the acknowledge
// strobe (word 21), which drops the request.  The handler counts in r7.
TEST_F(ViacPipelineBusTiming, TheCipherRequestTakesTheVectorCycle) {
    new_device(0, "dogwood-g");
    trace_.viac_group = viac_group(0);
    const char *lines[] = {"p:$a0 movep #$c000,x:$fffe", "p:$a2 move #0,r7",
                           "p:$a3 bclr #0,x:$30",        "p:$a4 andi #$fc,mr",
                           "p:$a5 movep #1,x:$ffcc",     "p:$a7 rep #8",
                           "p:$a8 nop",                  "p:$a9 movep #2,x:$ffcd",
                           "p:$ab nop",                  "p:$ac jclr #0,x:$30,$ab",
                           "p:$ae jmp $ae",              "p:$4e bset #0,x:$30",
                           "p:$4f move (r7)+"};
    assemble(lines);
    cmd_run_line(0, "change pc $a0");
    go_to(0xae);
    ASSERT_EQ(state(0)->pc, 0xaeu);
    EXPECT_EQ(reg(0, "r7"), 1u) << "one interrupt";
    EXPECT_EQ(reg(0, "encen"), 1u);
    EXPECT_EQ(reg(0, "encwsr"), 2u);
    const auto &cycles = trace_.cycles;
    size_t vector_cycle = 0;
    for (size_t n = 1; n < cycles.size() && !vector_cycle; n++) {
        const uint32_t *w = cycles[n][1].w;
        if (w[20] == 1 && (w[23] & 0x80)) vector_cycle = n;
    }
    ASSERT_NE(vector_cycle, 0u) << "no vector cycle";
    const size_t n = vector_cycle;
    EXPECT_EQ(cycles[n - 1][3].w[18] & 0x80, 0u) << "the line requested before the vector cycle";
    EXPECT_EQ(cycles[n][1].w[22] & 0x7f, 0x4eu / 2) << "the model's vector number";
    size_t ack = 0;
    for (size_t m = n; m < cycles.size() && !ack; m++)
        for (const bus_row &r : cycles[m])
            if (r.w[21] == 1) ack = m;
    ASSERT_NE(ack, 0u) << "no acknowledge strobe";
    size_t high = 0;
    for (size_t m = ack; m < cycles.size() && m < ack + 4 && !high; m++)
        if (cycles[m][3].w[18] & 0x80) high = m;
    EXPECT_NE(high, 0u) << "the acknowledge drops the request";
}

// The request of processing complete on bit 6 of word 18 (dogwood-g) is
// taken through a vector cycle: the vector strobe (word 20) with the
// acknowledge select on bit 6 of word 23, the accelerator's vector number
// on word 22 after that cycle's edges, then the acknowledge strobe (word
// 21) for one cycle; the handler's vtcr write raises the line again.
TEST_F(ViacBusTiming, TheInterruptTakesTheVectorCycle) {
    const block b = make_block(k5);
    make(0, "dogwood-g", "viterbi_irq_g", b);
    trace_.viac_group = viac_group(0);
    go_to(stop_pc);
    ASSERT_EQ(state(0)->pc, stop_pc);
    ASSERT_EQ(words(0, space_y, result_at, 13), packed(b.message, b.steps));
    const auto &cycles = trace_.cycles;
    size_t vector_cycle = 0;
    for (size_t n = 1; n < cycles.size() && !vector_cycle; n++) {
        const uint32_t *w = cycles[n][3].w;
        if (w[20] == 1 && (w[23] & 0x40)) vector_cycle = n;
    }
    ASSERT_NE(vector_cycle, 0u) << "no vector cycle";
    const size_t n = vector_cycle;
    EXPECT_EQ(cycles[n - 1][3].w[18] & 0x40, 0u) << "the line requested before the vector cycle";
    EXPECT_EQ(cycles[n][3].w[22] & 0x7f, 0x1cu / 2) << "the accelerator's vector number";
    size_t ack = 0;
    for (size_t m = n; m < cycles.size() && m < n + 8; m++)
        if (cycles[m][3].w[21] == 1) {
            ack = m;
            break;
        }
    ASSERT_NE(ack, 0u) << "no acknowledge strobe";
    EXPECT_EQ(cycles[ack][3].w[20], 0u) << "the vector strobe ends with it";
    size_t released = 0;
    for (size_t m = ack; m < cycles.size() && m < ack + 16 && !released; m++)
        if (cycles[m][3].w[21] == 0) released = m;
    EXPECT_NE(released, 0u) << "the next arbitration releases the acknowledge strobe";
    // Between the vector cycle and the end the line rose again and stayed.
    size_t high = 0;
    for (size_t m = n; m < cycles.size() && !high; m++)
        if (cycles[m][3].w[18] & 0x40) high = m;
    ASSERT_NE(high, 0u);
    for (size_t m = high; m < cycles.size(); m++)
        ASSERT_NE(cycles[m][3].w[18] & 0x40, 0u) << "cycle " << m;
}

// -- The end-to-end cases' files -----------------------------------------------

// The blocks of the end-to-end cases are the ones made here, and the
// words their sessions show at y:$100 are the messages.  With
// DSP_WRITE_BLOCKS set in the environment the block files are written
// anew from the generator (the session texts are not).
struct e2e_case {
    const char *session;  // <name>.out
    const char *block;    // the block's load file
    const char *type;
    const block_case *code;
};

const e2e_case e2e_cases[] = {
    {"viterbi_irq_g", "viterbi_irq_g_k5", "dogwood-g", &k5},
    {"viterbi_irq_q", "viterbi_irq_q_k7", "dogwood-q", &k7},
    // through the cycle model: a state read back, two devices, dogwood-q
    {"cycle_model_viterbi_state", "viterbi_irq_g_k5", "dogwood-g", &k5},
    {"cycle_model_two_programs", "viterbi_irq_g_k5", "dogwood-g", &k5},
    {"cycle_model_viterbi_irq_q", "viterbi_irq_q_k7", "dogwood-q", &k7},
};

TEST(ViacProgramFiles, TheCasesHoldTheGeneratedBlocksAndShowTheMessages) {
    headless_install(false);
    for (const e2e_case &c : e2e_cases) {
        SCOPED_TRACE(c.block);
        const block b = make_block(*c.code);
        ASSERT_EQ(b.itpp_bits, b.message);
        const std::string file = e2e_dir + c.block;
        ASSERT_EQ(dev_create(0, c.type), 1);
        dev_select(0);
        cmd_run_line(0, "display off");
        if (getenv("DSP_WRITE_BLOCKS")) {
            put(0, space_x, 0, b.params);
            put(0, space_y, in_base, b.inputs);
            cmd_run_line(0, ("save x:$0..$9 y:" + hex(in_base) + ".." + hex(in_base + uint32_t(b.inputs.size()) - 1) +
                             " " + file + " -o")
                                .c_str());
            dev_delete_all();
            ASSERT_EQ(dev_create(0, c.type), 1);
            dev_select(0);
        }
        cmd_run_line(0, ("load " + file + ".lod").c_str());
        EXPECT_EQ(words(0, space_x, 0, param_count), b.params);
        EXPECT_EQ(words(0, space_y, in_base, b.inputs.size()), b.inputs);
        dev_delete_all();

        std::ifstream out(e2e_dir + c.session + ".out");
        if (!out.good()) {
            ADD_FAILURE() << "no session text " << c.session << ".out";
            continue;
        }
        std::stringstream text;
        text << out.rdbuf();
        EXPECT_EQ(shown_words(text.str(), 'y', result_at, b.params[9]), packed(b.message, b.steps));
    }
}

} // namespace
