// The gate of the bus port's evaluations: while the port is at rest its
// standing logic is skipped.  Every gated phase is evaluated both ways from
// the same state here (the check mode of DSP_PORT_GATE) over programs that
// move between rest and external fetches with each bcr, with bcr edited
// while they run, and with the bus taken from the port and given back: no
// state may differ.  The runs also agree with fast mode, and a device's
// run is the same cycle for cycle with the gate off.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "core/core_regs.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/pipe_port_impl.h"
#include "platform/headless.h"
#include "tests/pipeline/diff_external.h"
#include "tests/pipeline/diff_family.h"

namespace {

// Sets the gate's mode for a test and puts the previous one back.
struct gate_mode {
    int saved = pipe_port_gate;
    explicit gate_mode(int mode) {
        pipe_port_gate = mode;
        pipe_port_gate_mismatches = pipe_port_gate_checked = 0;
    }
    ~gate_mode() { pipe_port_gate = saved; }
};

const std::vector<diff_family_case> gate_cases = {
    {.what = "reads and writes", .lines = {"move x:(r0)+,x0", "nop", "move x0,y:(r4)+", "add x0,a", "nop"}},
    {.what = "register moves", .lines = {"move x0,a1", "nop", "nop", "tfr x0,b", "move b,y:(r4)"}},
    {.what = "bcr written by the program", .lines = {"movep #$7,x:$fffe", "nop", "nop", "move x:(r0),x0", "nop"}},
    {.what = "bcr edited while it runs",
     .lines = {"nop", "nop", "move x:(r1)+,y0", "nop", "nop", "nop"},
     .edits = {{.after = 2, .reg = reg_bcr, .value = {0x5, 0, 0}}}},
};

} // namespace

TEST(PortGate, SkippedBlocksWriteNothingNew) {
    gate_mode check(2);
    std::vector<std::string> out;
    diff_ext_family_runs(gate_cases, out, ext_program);
    diff_ext_family_runs(gate_cases, out, ext_data);
    for (const std::string &f : out)
        ADD_FAILURE() << f;
    EXPECT_EQ(pipe_port_gate_mismatches, 0u);
    EXPECT_GT(pipe_port_gate_checked, 50u) << "the port rested beside the data accesses";
}

namespace {

// A dogwood-c whose program loops in internal memory and calls a routine
// in external memory every turn, with the bus taken away for a while: the
// port moves between rest, fetches and lost bus.
struct GateDevice : ::testing::Test {
    struct outcome {
        std::vector<uint32_t> regs;
        uint32_t pc, insns, cycles;
        pin_group ctl, addr;
    };
    outcome run(int mode) {
        const int saved = pipe_port_gate;
        pipe_port_gate = mode;
        pipe_port_gate_mismatches = pipe_port_gate_checked = 0;
        dev_delete_all();
        headless_install(false);
        gui_active = 0;
        quit_on_error = 0;
        EXPECT_EQ(dev_create(0, "dogwood-c"), 1);
        dev_make_current(0);
        dev_states[0]->sim->fast_mode = 0;
        const uint32_t ext = diff_ext_program_origin("dogwood-c");
        std::vector<uint32_t> loop = words({"jsr $" + hex(ext), "add x0,a", "nop", "jmp $40"}, 0x40);
        std::vector<uint32_t> routine = words({"inc b", "move x0,x:(r0)+", "rts"}, ext);
        core_mem_write_words(space_p, 0x40, uint32_t(loop.size()), loop.data());
        core_mem_write_words(space_p, ext, uint32_t(routine.size()), routine.data());
        write_reg(reg_bcr, 3);
        write_reg(reg_x0, 0x10);
        write_reg(reg_r0, 0x100);
        write_reg(reg_pc, 0x40);
        pin_group &g = dev_pin_cur(dev_states[0], 0);
        const uint32_t levels = g.levels;
        for (int i = 0; i < 600; i++) {
            if (i == 200) dev_pin_cur(dev_states[0], 0).levels = levels | 0x4000u; // grant inactive
            if (i == 260) dev_pin_cur(dev_states[0], 0).levels = levels;
            if (i == 400) write_reg(reg_bcr, 8);
            dev_step_cycle(0);
        }
        outcome o{};
        const cycle_ctx *c = cycle_ctx_of(dev_states[0]->reg_blocks[0]);
        o.regs.assign(std::begin(c->regs), std::end(c->regs));
        o.pc = c->regs[reg_pc];
        o.insns = uint32_t(dev_states[0]->insn_count);
        o.cycles = uint32_t(dev_states[0]->cycle_count);
        o.ctl = dev_pins(dev_states[0])[0].cur;
        o.addr = dev_pins(dev_states[0])[1].cur;
        dev_delete_all();
        pipe_port_gate = saved;
        return o;
    }
    // The words of lines assembled from addr on.
    static std::vector<uint32_t> words(const std::vector<std::string> &lines, uint32_t addr) {
        std::vector<uint32_t> w;
        for (const std::string &line : lines) {
            asm_assemble_line(line.c_str(), addr + uint32_t(w.size()));
            EXPECT_GT(asm_result.status, 0) << line;
            w.push_back(asm_result.word0);
            if (asm_result.status > 1) w.push_back(asm_result.word1);
        }
        return w;
    }
    static void write_reg(int reg, uint32_t value) {
        uint32_t v[3] = {value, 0, 0};
        dev_reg_write(0, 0, reg, v);
    }
    static std::string hex(uint32_t v) {
        char b[16];
        snprintf(b, sizeof b, "%x", v);
        return b;
    }
};

} // namespace

TEST_F(GateDevice, SameRunWithTheGateOnAndOff) {
    const outcome off = run(0);
    const outcome checked = run(2);
    EXPECT_EQ(pipe_port_gate_mismatches, 0u);
    EXPECT_GT(pipe_port_gate_checked, 200u) << "the port rested between the calls";
    const outcome on = run(1);
    for (const outcome *o : {&checked, &on}) {
        EXPECT_EQ(o->regs, off.regs);
        EXPECT_EQ(o->pc, off.pc);
        EXPECT_EQ(o->insns, off.insns);
        EXPECT_EQ(o->cycles, off.cycles);
        EXPECT_EQ(o->ctl.mode_a, off.ctl.mode_a);
        EXPECT_EQ(o->ctl.mode_b, off.ctl.mode_b);
        EXPECT_EQ(o->addr.mode_a, off.addr.mode_a);
        EXPECT_EQ(o->addr.mode_b, off.addr.mode_b);
    }
    EXPECT_GE(off.regs[reg_r0], 0x108u) << "the external routine ran every turn";
}
