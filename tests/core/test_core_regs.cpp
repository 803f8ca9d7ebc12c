// The core and csim register groups through the device access layer:
// value records, masks, every side effect of a debugger write, the mapped
// registers, reset values, resets and interrupt acknowledge.
#include <gtest/gtest.h>

#include <cstring>

#include "core/core_regs.h"
#include "core/pipe_regs.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/sim_mode.h"
#include "platform/headless.h"

namespace {

// One register value as the access layer passes it. For an accumulator, w[0] is the low part, w[1]
// the middle and w[2] the extension; single-word registers use w[0] alone.
struct rec {
    uint32_t w[3];
};

// Each test starts with a fresh dogwood-a as device 0, and all devices are deleted afterwards. The
// helpers work on whichever device is current, so a test that makes or selects another one
// redirects them.
struct CoreRegs : ::testing::Test {
    void SetUp() override {
        headless_install(false);
        make(0, "dogwood-a");
    }
    void TearDown() override { dev_delete_all(); }

    // Creates the device and selects it, so later get and set calls reach the new one. A failing
    // assertion here returns from this helper only, not from the test that called it.
    static void make(int dev, const char *type) {
        ASSERT_EQ(dev_create(dev, type), 1);
        ASSERT_GE(dev_select(dev), 0);
    }
    // The record starts at zero, so words that the read does not fill compare as 0.
    static rec get(int group, int reg) {
        rec r{};
        dev_reg_read(cur_dev_num, group, reg, r.w);
        return r;
    }
    // Writes as the debugger does, through the access layer with its masks and side effects. Group
    // 0 is the core block and group 1 the csim block.
    static void set(int group, int reg, uint32_t w0, uint32_t w1 = 0, uint32_t w2 = 0) {
        uint32_t v[3] = {w0, w1, w2};
        dev_reg_write(cur_dev_num, group, reg, v);
    }
    // Looked up anew on each call, so it follows the current device. A pointer kept across make or
    // dev_select would still refer to the old one.
    static cycle_ctx *ctx() { return cycle_ctx_of(cur_dev_state->reg_blocks[0]); }
    static cycle_side *side() { return cycle_side_of(cur_dev_state->reg_blocks[1]); }
};

// -- write and read back, table of cases --

struct write_case {
    const char *type;
    int reg;
    rec written;
    rec read;
};

// Most cases write more bits than the register holds and expect the surplus to be gone: vba 0x1234
// reads back as 0x1200, and idr reads 0x2e1 whatever is written.
TEST_F(CoreRegs, WrittenValuesReadBackThroughTheirMasks) {
    const write_case cases[] = {
        {"dogwood-a", reg_a, {{0x1234, 0x5678, 0xff}}, {{0x1234, 0x5678, 0xff}}},
        {"dogwood-a", reg_b, {{0x11234, 0x15678, 0x1ff}}, {{0x1234, 0x5678, 0xff}}},
        {"dogwood-a", reg_x, {{0x1111, 0x2222, 0x33}}, {{0x1111, 0x2222, 0}}},
        {"dogwood-a", reg_y1, {{0xabcd}}, {{0xabcd}}},
        {"dogwood-a", reg_a2, {{0x1ff}}, {{0xff}}},
        {"dogwood-a", reg_r3, {{0x12345}}, {{0x2345}}},
        {"dogwood-a", reg_vba, {{0x1234}}, {{0x1200}}},
        {"dogwood-a", reg_omr, {{0xffff}}, {{0x9f77}}},
        {"dogwood-e", reg_omr, {{0xffff}}, {{0xff7f}}},
        {"dogwood-d", reg_omr, {{0xffff}}, {{0xdf7f}}},
        {"dogwood-b", reg_omr, {{0xffff}}, {{0x9f7f}}},
        {"dogwood-f", reg_omr, {{0xffff}}, {{0x9f73}}},
        {"dogwood-a", reg_iprc, {{0xffff}}, {{0x1ff}}},
        {"dogwood-b", reg_iprc, {{0xffff}}, {{0xfff}}},
        {"dogwood-q", reg_iprp, {{0xffff}}, {{0x3fff}}},
        {"dogwood-a", reg_bcr, {{0xff}}, {{0x1f}}},
        {"dogwood-a", reg_sc, {{0x135}}, {{0x15}}}, // the counter's 5 bits
        {"dogwood-a", reg_sr, {{0x1ffff}}, {{0xffff}}},
        {"dogwood-a", reg_idr, {{0x1234}}, {{0x2e1}}},
        {"dogwood-a", reg_par2, {{0x4321}}, {{0x4321}}},
        {"dogwood-a", reg_ogdb, {{0x5555}}, {{0x5555}}},
    };
    for (const write_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " register " << c.reg);
        // The case's device is made as number 1 and deleted at the end of the pass, so no case
        // sees values left by the one before.
        make(1, c.type);
        set(0, c.reg, c.written.w[0], c.written.w[1], c.written.w[2]);
        rec r = get(0, c.reg);
        EXPECT_EQ(r.w[0], c.read.w[0]);
        EXPECT_EQ(r.w[1], c.read.w[1]);
        EXPECT_EQ(r.w[2], c.read.w[2]);
        dev_delete(1);
    }
}

// Every write of omr keeps the same bits on a type: the debugger's, the
// instruction-level model's (a move's whole word and ori into either byte)
// and after a remap; the derivative's bits and the register table's mask
// together (dogwood-f and its kin have no MC).
TEST_F(CoreRegs, EveryWriteOfOmrKeepsTheTypesBits) {
    struct omr_case {
        const char *type;
        uint32_t kept;
    };
    const omr_case cases[] = {
        {"dogwood", 0x9f77},   {"dogwood-a", 0x9f77}, {"dogwood-p", 0x9f77}, {"dogwood-m", 0x9f77},
        {"dogwood-b", 0x9f7f}, {"dogwood-c", 0x9f7f}, {"dogwood-g", 0x9f77}, {"dogwood-h", 0x9f77},
        {"dogwood-q", 0x9f77}, {"dogwood-d", 0xdf7f}, {"dogwood-e", 0xff7f}, {"dogwood-f", 0x9f73},
        {"dogwood-i", 0x9f73}, {"dogwood-j", 0x9f73}, {"dogwood-k", 0x9f73},
    };
    for (const omr_case &c : cases) {
        SCOPED_TRACE(c.type);
        make(1, c.type);
        set(0, reg_omr, 0xffffff);
        EXPECT_EQ(get(0, reg_omr).w[0], c.kept) << "debugger write";
        // The mask query and the program writes below take no device argument, so the binding has
        // to be made for this type first.
        ASSERT_EQ(core_bind_current(), 1);
        EXPECT_EQ(core_omr_write_mask(), c.kept);
        pipe_bind_context(ctx());
        // Cleared first, so that the bits found afterwards can come only from the write that
        // follows and not from the debugger write above.
        pipe_write_register(reg_omr, 0);
        pipe_write_register(reg_omr, 0xffffff);
        EXPECT_EQ(ctx()->regs[reg_omr], c.kept) << "program write of the whole word";
        // The same again for the byte-wise path: reg_eom reaches the upper byte and reg_omr_low
        // the lower one, and together they must give the same mask as a whole-word write.
        pipe_write_register(reg_omr, 0);
        pipe_write_register(reg_eom, 0xff);
        pipe_write_register(reg_omr_low, 0xff);
        EXPECT_EQ(ctx()->regs[reg_omr], c.kept) << "ori into both bytes";
        // The cycle model's register file keeps them too.
        set(0, reg_misc, 1);
        // The csim block stores omr in another bit layout, so it is converted back before it is
        // compared with the mask.
        EXPECT_EQ(core_omr_from_csim(side()->regs[reg_omr]), c.kept) << "csim layout";
        dev_delete(1);
    }
}

TEST_F(CoreRegs, AccumulatorPartsSitLeftAlignedInTheCoreBlock) {
    set(0, reg_a, 0x1234, 0x5678, 0xff);
    // The two 16-bit parts are stored shifted left by 8, 0x1234 as 0x123400, while the 8-bit
    // extension is stored as it is. Reading a0 through the access layer undoes the shift.
    EXPECT_EQ(ctx()->regs[reg_a0], 0x123400u);
    EXPECT_EQ(ctx()->regs[reg_a1], 0x567800u);
    EXPECT_EQ(ctx()->regs[reg_a2], 0xffu);
    EXPECT_EQ(get(0, reg_a0).w[0], 0x1234u);
    EXPECT_EQ(cur_dev_debug->reg_flags[0].flags[reg_a] & reg_mark_written, reg_mark_written);

    // misc 1 copies the core registers into the csim block
    set(0, reg_misc, 1);
    // In the csim group a single part shows the stored 24-bit form, whereas reading the whole
    // accumulator below gives the 16-bit parts again.
    EXPECT_EQ(get(1, reg_a0).w[0], 0x123400u) << "csim parts read raw";
    rec a = get(1, reg_a);
    EXPECT_EQ(a.w[0], 0x1234u);
    EXPECT_EQ(a.w[1], 0x5678u);
    EXPECT_EQ(a.w[2], 0xffu);
}

TEST_F(CoreRegs, MiscCopiesConvertSrAndOmrLayouts) {
    set(0, reg_sr, 0x7300); // bits 12-14 set
    set(0, reg_omr, 0x1f20);
    set(0, reg_misc, 1);
    // Bits 12 to 14 of the 16-bit sr move to bits 16, 20 and 21, and the low bits stay in place.
    // The extra 0x22000 appears in the csim form without being set in the core value.
    EXPECT_EQ(get(1, reg_sr).w[0], 0x332300u);
    // The upper byte moves up by 8, 0x1f00 to 0x1f0000, and bit 5 becomes bit 8.
    EXPECT_EQ(get(1, reg_omr).w[0], 0x1f0100u);
    set(1, reg_sr, 0x310001);
    set(1, reg_omr, 0x1f0101);
    set(0, reg_misc, 2);
    // misc 2 copies the other way. 0x310001 lacks the 0x22000 bits and still converts to 0x7001,
    // and omr 0x1f0101 returns as 0x1f21.
    EXPECT_EQ(get(0, reg_sr).w[0], 0x7001u);
    EXPECT_EQ(get(0, reg_omr).w[0], 0x1f21u);
}

TEST_F(CoreRegs, SystemStackEntriesFollowSp) {
    set(0, reg_sp, 3);
    set(0, reg_ssh, 0x1111);
    set(0, reg_ssl, 0x2222);
    // Both halves land in entry 3, so the debugger's write of ssh does not move sp.
    EXPECT_EQ(ctx()->ssh_stack[3], 0x1111u);
    EXPECT_EQ(ctx()->ssl_stack[3], 0x2222u);
    set(0, reg_sp, 0x13); // same entry, SE set
    // Only the low four bits of sp pick the entry: 0x13 still reads entry 3, while sp 4 below
    // reads an entry that is still 0.
    EXPECT_EQ(get(0, reg_ssh).w[0], 0x1111u);
    set(0, reg_sp, 4);
    EXPECT_EQ(get(0, reg_ssh).w[0], 0u);
    // ssh was written through the core group, yet the written mark is expected in the csim group's
    // row.
    EXPECT_NE(cur_dev_debug->reg_flags[1].flags[reg_ssh] & reg_mark_written, 0u);
}

TEST_F(CoreRegs, WritingPcRestartsAndClearsTheCounters) {
    // The counters and the disassembly state get non-zero values first, so that the write has
    // something to clear.
    cur_dev_state->cycle_count = 100;
    cur_dev_state->insn_count = 40;
    cur_dev_state->run_flags = 0;
    cur_dev_debug->disasm_continue = 1;
    set(0, reg_pc, 0x1234);
    EXPECT_EQ(cur_dev_state->pc, 0x1234u);
    EXPECT_EQ(get(0, reg_pc).w[0], 0x1234u);
    // The new address must reach the next-pc field and the fetch latch too, not just the register,
    // or the model would go on from the old place.
    EXPECT_EQ(ctx()->next_pc, 0x1234u);
    EXPECT_EQ(ctx()->lat.cm_fetch, 0x1234u);
    EXPECT_EQ(cur_dev_state->cycle_count, 0u);
    EXPECT_EQ(cur_dev_state->insn_count, 0u);
    EXPECT_NE(cur_dev_state->run_flags & run_pc_written, 0u);
    EXPECT_EQ(cur_dev_debug->disasm_continue, 0);
    // A restart sets the hold-off to 3. The edit tests further down use this value to tell a
    // restart from a queued edit.
    EXPECT_EQ(ctx()->edit_holdoff, 3u);
}

// The restart clears the history of the device whose pc is written, also
// when another device is the current one (a write names its device).
TEST_F(CoreRegs, WritingPcClearsTheHistoryOfThatDeviceOnly) {
    make(1, "dogwood-a");
    // Both devices get the same history, so a write that clears the wrong one shows up.
    for (int d : {0, 1}) {
        dev_debugs[d]->hist_count = 5;
        dev_debugs[d]->hist_index = 3;
        dev_debugs[d]->disasm_continue = 1;
    }
    for (int written : {1, 0}) {
        SCOPED_TRACE(written);
        // The other device is made current on purpose: the write has to act on the device it
        // names.
        ASSERT_EQ(dev_make_current(1 - written), 1);
        uint32_t v[3] = {0x40, 0, 0};
        ASSERT_EQ(dev_reg_write(written, 0, reg_pc, v), 1);
        EXPECT_EQ(dev_debugs[written]->hist_count, 0);
        EXPECT_EQ(dev_debugs[written]->hist_index, 0);
        // Device 1 is written first, so device 0 must still hold 5 and 3. In the second pass
        // device 0 is written, and device 1 is expected at 0 because the first pass already
        // cleared it.
        EXPECT_EQ(dev_debugs[1 - written]->hist_count, written ? 5 : 0);
        EXPECT_EQ(dev_debugs[1 - written]->hist_index, written ? 3 : 0);
        EXPECT_EQ(dev_debugs[written]->disasm_continue, 0);
        EXPECT_EQ(dev_debugs[1 - written]->disasm_continue, written ? 1 : 0);
    }
}

TEST_F(CoreRegs, BusSwitchRegistersCombine) {
    set(0, reg_bpmrl, 0x1234);
    set(0, reg_bpmrh, 0x56);
    // bpmrg is a view of two registers, bpmrh in bits 16 to 23 and bpmrl in the low 16, and a
    // write through it splits the same way.
    EXPECT_EQ(get(0, reg_bpmrg).w[0], 0x561234u);
    set(0, reg_bpmrg, 0xabcdef);
    EXPECT_EQ(get(0, reg_bpmrl).w[0], 0xcdefu);
    EXPECT_EQ(get(0, reg_bpmrh).w[0], 0xabu);
    EXPECT_EQ(get(0, reg_bpmrg).w[0], 0xabcdefu);

    // a program write of bpmrg keeps the high part unless it was a wide access
    dev_bus_write(0xfff4, 0x991111, 0);
    // The 0x99 of the written word is dropped and the old high part 0xab stays. With wide_access
    // set, the next write replaces all 24 bits.
    EXPECT_EQ(get(0, reg_bpmrg).w[0], 0xab1111u);
    ctx()->sig.wide_access = 1;
    dev_bus_write(0xfff4, 0x992222, 0);
    EXPECT_EQ(get(0, reg_bpmrg).w[0], 0x992222u);
    EXPECT_EQ(get(0, reg_bpmrh).w[0], 0x99u);
}

TEST_F(CoreRegs, MappedRegistersAnswerAtTheTopOfX) {
    set(0, reg_iprc, 0x1a3);
    uint32_t v = 0;
    dev_bus_read(0xffff, &v, 0);
    EXPECT_EQ(v, 0x1a3u);
    // The levels are the low two bits of each three-bit field: 0x1a3 has the fields 011, 100 and
    // 110 from the bottom, which give 3, 0 and 2.
    EXPECT_EQ(ctx()->irq_levels[0], 3u);
    EXPECT_EQ(ctx()->irq_levels[1], 0u);
    EXPECT_EQ(ctx()->irq_levels[2], 2u);
    EXPECT_EQ(ctx()->irq_levels[3], 0u) << "iprc keeps nine bits on dogwood-a";

    dev_bus_write(0xfff9, 0x1234, 0);
    EXPECT_EQ(get(0, reg_idr).w[0], 0x2e1u) << "idr ignores bus writes";

    dev_bus_write(0xfff6, 0x4444, 0); // par2
    EXPECT_EQ(get(0, reg_par2).w[0], 0x4444u);
    // Writing a patch address over the bus must also arm the patch with that index.
    EXPECT_EQ(ctx()->patch_armed[2], 1);

    // Cleared beforehand, so the flag seen after the bcr write was raised by that write.
    ctx()->sig.ws_recompute = 0;
    dev_bus_write(0xfffa, 0x3, 0); // bcr
    EXPECT_EQ(ctx()->sig.ws_recompute, 1);
    // Index 0 means that no register is mapped at the address.
    EXPECT_EQ(core_mapped_reg_index(0xff7f), 0u);
    EXPECT_EQ(core_mapped_reg_index(0xfff0), 0u);

    // A non-zero start value shows that the read really stores 0 instead of leaving the variable
    // alone.
    v = 0x77;
    dev_bus_read(0xfff0, &v, 0);
    EXPECT_EQ(v, 0u) << "an address without a register leaves the zeroed value";
}

TEST_F(CoreRegs, OutputFilesHearMappedWrites) {
    // With this flag bit set on the row, a write arriving over the bus has to leave the written
    // mark, just as a debugger write does.
    cur_dev_debug->reg_flags[0].flags[reg_iprp] |= 0x800000;
    dev_bus_write(0xfffe, 0x55, 0);
    EXPECT_NE(cur_dev_debug->reg_flags[0].flags[reg_iprp] & reg_mark_written, 0u);
}

// -- power-on and reset values --

struct idr_case {
    const char *type;
    uint32_t idr;
};

// Each type is created as a fresh device 1 and inspected without a reset call, so creation alone
// must give these values. Only idr differs between the types.
TEST_F(CoreRegs, PowerOnValues) {
    const idr_case cases[] = {
        {"dogwood-a", 0x2e1}, {"dogwood-b", 0x2e1}, {"dogwood-c", 0x2e1}, {"dogwood-m", 0x2e1},
        {"dogwood", 0x2e1},   {"dogwood-q", 0x2e1}, {"dogwood-d", 0x2e2}, {"dogwood-e", 0x2e2},
        {"dogwood-p", 0x2f3}, {"dogwood-g", 0x2f3}, {"dogwood-f", 0x2f4}, {"dogwood-i", 0x2f4},
        {"dogwood-j", 0x2f4}, {"dogwood-k", 0x2f4}, {"dogwood-h", 0x2f6},
    };
    for (const idr_case &c : cases) {
        SCOPED_TRACE(c.type);
        make(1, c.type);
        EXPECT_EQ(get(0, reg_idr).w[0], c.idr);
        EXPECT_EQ(get(0, reg_pc).w[0], 0x8000u);
        EXPECT_EQ(cur_dev_state->pc, 0x8000u);
        EXPECT_EQ(get(0, reg_sr).w[0], 0x300u);
        EXPECT_EQ(get(0, reg_la).w[0], 0xffffu);
        for (int m = reg_m0; m <= reg_m7; m++)
            EXPECT_EQ(get(0, m).w[0], 0xffffu);
        EXPECT_EQ(get(0, reg_sp).w[0], 0u);
        EXPECT_EQ(get(0, reg_omr).w[0], 0u);
        EXPECT_EQ(get(0, reg_bcr).w[0], 0x1fu);
        EXPECT_EQ(get(1, reg_sr).w[0], 0x22300u) << "csim sr in the 24-bit layout";
        // Shows that an internal register has one home: the value 9 is in the core block and its
        // csim slot stays 0.
        EXPECT_EQ(side()->regs[99], 0u) << "internal register 99 lives in the core block";
        EXPECT_EQ(ctx()->regs[99], 9u);
        EXPECT_EQ(dev_pins_edit(cur_dev_state)[0].cur.mode_a, 0x67afc0u);
        dev_delete(1);
    }
}

// Arguments to reset are 0, the reset kind and the mode pins; kind 1 is the power-on reset.
// Non-zero mode pins start the program at 0x0400 instead of 0x8000, and the pins also land in the
// low bits of omr.
TEST_F(CoreRegs, ModePinsPickTheResetAddressAndOmr) {
    const periph_ops *ops = cur_dev_type->groups[0].ops;
    ops->reset(0, 1, 3);
    EXPECT_EQ(get(0, reg_pc).w[0], 0x0400u);
    EXPECT_EQ(get(0, reg_omr).w[0], 3u);
    EXPECT_EQ(cur_dev_state->sim->mode_pins, 3u);
    // More pins are given than the type has mode bits: 0x1f is cut to 7 here and to 15 on
    // dogwood-b.
    ops->reset(0, 1, 0x1f);
    EXPECT_EQ(get(0, reg_omr).w[0], 7u) << "dogwood-a keeps three mode bits";
    make(1, "dogwood-b");
    cur_dev_type->groups[0].ops->reset(0, 1, 0x1f);
    EXPECT_EQ(get(0, reg_omr).w[0], 15u);

    // the reset command stores the mode pins for the next power-on reset
    dev_reset(1, 2);
    // A mode of -1 means that the stored pins are used, so the 2 from the reset command must
    // decide both the address and omr.
    cur_dev_type->groups[0].ops->reset(0, 1, -1);
    EXPECT_EQ(get(0, reg_pc).w[0], 0x0400u);
    EXPECT_EQ(get(0, reg_omr).w[0], 2u);
}

TEST_F(CoreRegs, ResetKindsClearRequestsAndPriorities) {
    set(0, reg_iprc, 0x7);
    set(0, reg_iprp, 0x33);
    // All eight low requests are raised, so that each reset kind can be checked for clearing them.
    ctx()->irq_pend_a = 0xff;
    core_reset(0, 0, -1);
    EXPECT_EQ(ctx()->irq_pend_a, 0u);
    EXPECT_EQ(get(0, reg_iprc).w[0], 0x7u) << "kind 0 keeps the priorities";
    EXPECT_EQ(get(0, reg_iprp).w[0], 0x33u);
    // Kind 2 goes further than kind 0 and also clears both priority registers.
    core_reset(0, 2, -1);
    EXPECT_EQ(get(0, reg_iprc).w[0], 0u);
    EXPECT_EQ(get(0, reg_iprp).w[0], 0u);
    EXPECT_EQ(get(0, reg_pc).w[0], 0x8000u);
    set(0, reg_pc, 0x100);
    // pc was moved to 0x100 before this call, so a reload of the reset address would be visible.
    core_reset(0, 2, -1);
    EXPECT_EQ(get(0, reg_pc).w[0], 0x100u) << "kind 2 is no power-on reset";
}

TEST_F(CoreRegs, HeldResetPinKeepsTheDeviceInReset) {
    set(0, reg_pc, 0x123);
    // The pin is active low, so clearing bit 0x10 asserts reset. The sampling call that follows
    // passes the new level on to the model.
    dev_pins_edit(cur_dev_state)[0].cur.levels &= ~0x10u; // reset pin low
    core_sample_interrupt_pins(ctx(), cur_dev_state->sim);
    for (int i = 0; i < 3; i++) {
        // Cleared in each pass, so the instruction-done flag checked below comes from this very
        // step.
        cur_dev_state->run_flags = 0;
        cur_dev_type->core_pin_ops->phase_step(0, 0);
        EXPECT_EQ(cur_dev_state->sim->reset_held, 1u) << "cycle " << i;
        EXPECT_NE(cur_dev_state->run_flags & run_insn_done, 0u);
    }
    dev_pins_edit(cur_dev_state)[0].cur.levels |= 0x10;
    // The first step after the pin goes high leaves the reset state and loads the start values,
    // without a separate sampling call.
    cur_dev_type->core_pin_ops->phase_step(0, 0);
    EXPECT_EQ(cur_dev_state->sim->reset_held, 0u);
    EXPECT_EQ(get(0, reg_pc).w[0], 0x8000u);
    EXPECT_EQ(get(0, reg_sr).w[0], 0x300u);

    // with mode pins set the program starts at 0x0400
    cur_dev_state->sim->mode_pins = 1;
    dev_pins_edit(cur_dev_state)[0].cur.levels &= ~0x10u;
    // The second round repeats assert, sample, step, release and step, now with stored mode pins,
    // so the start address and omr must change.
    core_sample_interrupt_pins(ctx(), cur_dev_state->sim);
    cur_dev_type->core_pin_ops->phase_step(0, 0);
    dev_pins_edit(cur_dev_state)[0].cur.levels |= 0x10;
    cur_dev_type->core_pin_ops->phase_step(0, 0);
    EXPECT_EQ(get(0, reg_pc).w[0], 0x0400u);
    EXPECT_EQ(get(0, reg_omr).w[0], 1u);
    EXPECT_EQ(get(0, reg_idr).w[0], 0x2e1u);
}

TEST_F(CoreRegs, NmiPinRequestsVectorA) {
    dev_pins_edit(cur_dev_state)[0].cur.levels &= ~0x20u;
    core_sample_interrupt_pins(ctx(), cur_dev_state->sim);
    EXPECT_EQ(ctx()->irq_pend_a & 0x20, 0x20u);
    // Only the three lowest pin levels are copied into the context.
    EXPECT_EQ(ctx()->pin_levels, dev_pins_edit(cur_dev_state)[0].cur.levels & 7);
}

// a_cleared and b_cleared are the bits that must vanish from the two request words. Both are 0
// when the type has no request for the vector.
struct ack_case {
    const char *type;
    uint32_t vector;
    uint32_t a_cleared, b_cleared;
};

// Which bit belongs to a vector depends on the type: 0x16 clears bit 11 on dogwood-b but nothing
// on dogwood-a. Low vectors use half their number, 0x10 for bit 8, but later ones do not, as 0x60
// on dogwood-q clears bit 15.
TEST_F(CoreRegs, AcknowledgeClearsTheRequestBitOfTheVector) {
    const ack_case cases[] = {
        {"dogwood-a", 0x10, 1u << 8, 0},  {"dogwood-a", 0x16, 0, 0},
        {"dogwood-b", 0x16, 1u << 11, 0}, {"dogwood-a", 0x02, 1u << 1, 0},
        {"dogwood-q", 0x60, 1u << 15, 0}, {"dogwood-q", 0x24, 1u << 12, 0},
        {"dogwood-g", 0x20, 1u << 12, 0}, {"dogwood-h", 0x3e, 1u << 27, 0},
        {"dogwood-g", 0x68, 1u << 31, 0}, {"dogwood-f", 0x66, 0, 1u << 3},
        {"dogwood-i", 0x92, 0, 1u << 22}, {"dogwood-k", 0x70, 0, 1u << 5},
        {"dogwood-g", 0x14, 1u << 10, 0},
    };
    for (const ack_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " vector " << std::hex << c.vector);
        make(1, c.type);
        // With all requests pending, the complement after the acknowledge is exactly the set of
        // cleared bits, so one comparison also catches a bit cleared by mistake.
        ctx()->irq_pend_a = 0xffffffff;
        ctx()->irq_pend_b = 0xffffffff;
        cur_dev_type->groups[0].ops->irq_ack(0, int32_t(c.vector));
        EXPECT_EQ(~ctx()->irq_pend_a, c.a_cleared);
        EXPECT_EQ(~ctx()->irq_pend_b, c.b_cleared);
        dev_delete(1);
    }
}

// -- the cycle model's view --

TEST_F(CoreRegs, CycleModelAccessPicksTheBlockByShadowBit) {
    // The accessors below take no device, so they work on the binding made here.
    core_bind_current();
    core_write_reg(reg_r2, 0x1abcd);
    // r2 belongs to the csim block and is cut to 16 bits, while bcr below goes to the core block.
    EXPECT_EQ(side()->regs[reg_r2], 0xabcdu);
    EXPECT_EQ(core_read_reg(reg_r2), 0xabcdu);
    EXPECT_NE(cur_dev_debug->reg_flags[1].flags[reg_r2] & 0x50000, 0u);
    core_write_reg(reg_bcr, 0xffffff);
    EXPECT_EQ(ctx()->regs[reg_bcr], 0x1fu) << "bcr keeps five bits";
    core_write_reg(reg_x1, 0x123400);
    // Writing the part x1 must also mark the whole register x, so that a display of x notices the
    // change.
    EXPECT_NE(cur_dev_debug->reg_flags[1].flags[reg_x] & reg_mark_written, 0u);
    core_write_reg(100, 0xabcdef);
    EXPECT_EQ(core_read_reg(100), 0xabcdefu) << "internal registers take 24 bits";
}

// A read marks the flag row of the block it reads (shadow: the csim group,
// else the core group), and the whole register of a part; rows past the
// tables and codes past the register file mark nothing.
TEST_F(CoreRegs, CycleModelReadsMarkTheirRowAndWholeRegister) {
    core_bind_current();
    uint32_t *core_flags = cur_dev_debug->reg_flags[0].flags;
    uint32_t *csim_flags = cur_dev_debug->reg_flags[1].flags;
    struct read_case {
        uint32_t reg;
        int group;      // flag group of the row marked, -1: none
        uint32_t whole; // whole register marked in the csim group, 0: none
    };
    const read_case cases[] = {
        {reg_r2, 1, 0}, {reg_x1, 1, reg_x}, {reg_a0, 1, reg_a}, {reg_bcr, 0, 0}, {100, -1, 0},
    };
    for (const read_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "register " << c.reg);
        // All marks are wiped before the read, so the counts below include nothing from earlier
        // cases.
        for (int i = 0; i < core_table_rows; i++) core_flags[i] = 0;
        for (int i = 0; i < csim_table_rows; i++) csim_flags[i] = 0;
        core_read_reg(c.reg);
        uint32_t marked_core = 0, marked_csim = 0;
        // Counting every marked row proves that no other row was touched. For x1 the csim group
        // must show two, x1 and x, and the core group none; register 100 must leave both at 0.
        for (int i = 0; i < core_table_rows; i++) marked_core += (core_flags[i] & reg_mark_read) != 0;
        for (int i = 0; i < csim_table_rows; i++) marked_csim += (csim_flags[i] & reg_mark_read) != 0;
        if (c.group == 0) {
            EXPECT_EQ(core_flags[c.reg] & reg_mark_read, reg_mark_read);
        }
        if (c.group == 1) {
            EXPECT_EQ(csim_flags[c.reg] & reg_mark_read, reg_mark_read);
        }
        if (c.whole) {
            EXPECT_EQ(csim_flags[c.whole] & reg_mark_read, reg_mark_read);
        }
        EXPECT_EQ(marked_core, c.group == 0 ? 1u : 0u);
        EXPECT_EQ(marked_csim, (c.group == 1 ? 1u : 0u) + (c.whole ? 1u : 0u));
    }
    EXPECT_EQ(core_read_reg(uint32_t(core_reg_words)), 0u) << "a code past the register file reads 0";
}

// The device in mode 0 with the cycle model present (where it runs the
// pipeline), for the tests of the edit path.
struct CycleModelOn {
    // The member initialiser runs before the constructor body, so it saves the old value before it
    // is overwritten.
    int was = pipe_cycle_model_present;
    CycleModelOn() {
        pipe_cycle_model_present = 1;
        cur_dev_state->sim->fast_mode = 0;
    }
    // The presence flag is global and outlives the device, so it must be put back, also when a
    // failed assertion leaves the test early. fast_mode needs no restoring because it goes with
    // the device.
    ~CycleModelOn() { pipe_cycle_model_present = was; }
};

TEST_F(CoreRegs, ShadowWritesBecomeEditsOrRestartTheModel) {
    CycleModelOn model;
    core_bind_current();
    // With the hold-off at 0 the model accepts edits, so the next write must be queued in its
    // register's slot and counted as pending.
    ctx()->edit_holdoff = 0;
    set(0, reg_r1, 0x55);
    EXPECT_EQ(ctx()->edits_pending, 1u);
    EXPECT_EQ(cycle_ctx_edits(ctx())[reg_r1].pending, 1u);
    EXPECT_EQ(cycle_ctx_edits(ctx())[reg_r1].value, 0x55u);

    ctx()->edit_holdoff = 2; // just restarted: copy and restart instead
    set(0, reg_r2, 0x66);
    // The restart empties the queue, puts the value straight into the csim block and sets the
    // hold-off back to 3.
    EXPECT_EQ(ctx()->edits_pending, 0u);
    EXPECT_EQ(side()->regs[reg_r2], 0x66u);
    EXPECT_EQ(ctx()->edit_holdoff, 3u);
}

// A write the edit path cannot take (the model just restarted, the core in
// stop or wait state, where cycles are frozen and the pipeline never takes
// a request, or a write of pc) restarts the model from the core registers:
// the edit pending from before goes with it, and no slot stays pending.
struct resync_case {
    const char *what;
    // Puts the context into the state under test after one edit has been queued. It is a plain
    // function pointer, so the lambdas in the table may not capture anything.
    void (*enter)(cycle_ctx *);
    int reg;
    uint32_t value;
};

TEST_F(CoreRegs, WritesTheEditPathCannotTakeRestartTheModel) {
    const resync_case cases[] = {
        {"within the restart's first cycles", [](cycle_ctx *c) { c->edit_holdoff = 1; }, reg_r2, 0x66},
        {"in stop state", [](cycle_ctx *c) { c->ctl_m3[2] |= cycle_stop_state_bit; }, reg_r2, 0x66},
        {"in wait state", [](cycle_ctx *c) { c->sig.wait_state = 1; }, reg_x0, 0x1234},
        {"in wait state, a register outside the pipeline", [](cycle_ctx *c) { c->sig.wait_state = 1; },
         reg_bcr, 0x3},
        {"pc", [](cycle_ctx *) {}, reg_pc, 0x100},
    };
    CycleModelOn model;
    for (const resync_case &k : cases) {
        SCOPED_TRACE(k.what);
        core_bind_current();
        // The previous case ended in a restart with the hold-off at 3, and the r1 write would then
        // restart the model instead of being queued.
        ctx()->edit_holdoff = 0;
        set(0, reg_r1, 0x55);
        ASSERT_EQ(ctx()->edits_pending, 1u);
        k.enter(ctx());
        set(0, k.reg, k.value);
        EXPECT_EQ(ctx()->edits_pending, 0u);
        const reg_edit *slots = cycle_ctx_edits(ctx());
        // The slots are checked one by one as well as the counter, since a slot left marked could
        // bring an old value back later.
        for (int r = 0; r < cycle_edit_count; r++)
            EXPECT_EQ(slots[r].pending, 0u) << "slot " << r;
        // The queued edit may not be lost: its value is already in the core block, and the restart
        // copies it into the csim block from there.
        EXPECT_EQ(side()->regs[reg_r1], 0x55u) << "the edit made before";
        if (k.reg != reg_bcr) {
            EXPECT_EQ(get(0, k.reg).w[0], k.value);
        }
        if (k.reg == reg_r2) {
            EXPECT_EQ(side()->regs[reg_r2], k.value);
        }
        EXPECT_EQ(ctx()->edit_holdoff, 3u);
        EXPECT_EQ(ctx()->sig.wait_state, 0u) << "the restart clears the signals";
    }
}

// In fast mode the hold-off after a restart and the edit lock belong to
// the pipeline, which does not run: a write there restarts nothing (the
// restart cost the step cycles and its own state) and leaves the step's
// counters as they were.
TEST_F(CoreRegs, FastModeWritesRestartNothingInTheHoldOff) {
    CycleModelOn model;
    // Must come after the guard object, whose constructor sets fast_mode to 0.
    cur_dev_state->sim->fast_mode = 1;
    core_bind_current();
    // A hold-off of 2 would make this write restart the model in mode 0. Here it must stay 2,
    // while a restart would have set it to 3.
    ctx()->edit_holdoff = 2;
    ctx()->step_skip = 0;
    set(0, reg_r2, 0x66);
    EXPECT_EQ(get(0, reg_r2).w[0], 0x66u);
    EXPECT_EQ(ctx()->edit_holdoff, 2u) << "no restart";
    EXPECT_EQ(ctx()->step_skip, 0u) << "no cycles skipped";
    // The second obstacle, the edit lock, is tried in the same way: the sr write must not cause
    // any skipped cycles.
    ctx()->sig.edit_lock = 1;
    set(0, reg_sr, 0x300);
    EXPECT_EQ(ctx()->step_skip, 0u);
    set(0, reg_pc, 0x100); // a pc write restarts in every mode
    EXPECT_EQ(ctx()->edit_holdoff, 3u);
}

TEST_F(CoreRegs, CsimWritesRefreshTheContextStackCopies) {
    set(1, reg_sp, 0x15);
    EXPECT_EQ(side()->regs[reg_sp], 0x15u);
    // A write to the csim sp has to update the copies in the context as well, because the stack
    // logic reads those. 0x15 names entry 5 with bit 4 set, hence stk_se.
    EXPECT_EQ(ctx()->lat.sp_copy, 0x15u);
    EXPECT_EQ(ctx()->sig.stk_se, 1);
    set(1, reg_sc, 0x127);
    EXPECT_EQ(ctx()->lat.sc_copy[2], 7u) << "the counter's 5 bits";
    set(1, reg_ssh, 0x99);
    // The entry follows the sp just written: the low four bits of 0x15 select entry 5.
    EXPECT_EQ(side()->ssh_stack[5], 0x99u);
    set(1, reg_vba, 0xffffff);
    // In the csim block vba keeps its low byte clear but is 24 bits wide, and sr accepts all 24
    // bits.
    EXPECT_EQ(get(1, reg_vba).w[0], 0xffff00u);
    set(1, reg_sr, 0xffffff);
    EXPECT_EQ(get(1, reg_sr).w[0], 0xffffffu);
    EXPECT_EQ(ctx()->regs[reg_sp], 0u) << "the core block is left alone";
}

// -- the binding of the current device --

// Every entry asks for the binding; it is made again only when a fact it
// was made for has changed.  A new binding clears the step-context mark, a
// binding that still stands leaves it: each fact, changed alone, must bind
// again, and without a current device nothing binds (even when the other
// facts are all empty).
TEST_F(CoreRegs, TheBindingIsMadeAgainWhenAnyOfItsFactsChanges) {
    // A second device of another type, so that its records, type and derivative bit all differ
    // from those of device 0.
    make(1, "dogwood");
    ASSERT_GE(dev_select(0), 0);
    ASSERT_EQ(core_bind_current(), 1);
    // Serves only as a recognisable non-null value for step_ctx and is not read through.
    const cycle_ctx *mark = ctx();
    // Plants the mark, asks for the binding and reports whether the mark was wiped, which happens
    // only when a new binding is made. The mark is removed afterwards so that it cannot outlast
    // the check.
    auto binds_again = [mark] {
        core_cur.step_ctx = mark;
        int bound = core_bind_current();
        bool again = core_cur.step_ctx == nullptr;
        core_cur.step_ctx = nullptr;
        return bound && again;
    };
    EXPECT_FALSE(binds_again()) << "nothing changed";

    struct fact_case {
        const char *fact;
        void (*change)();
    };
    const fact_case cases[] = {
        {"device record", [] { cur_dev_state = dev_states[1]; }},
        {"debug record", [] { cur_dev_debug = dev_debugs[1]; }},
        {"type", [] { cur_dev_type = dev_types[type_dogwood]; }},
        {"region generation", [] { dev_region_gen++; }},
        {"bound blocks",
         [] {
             uint32_t **blocks = dev_states[1]->reg_blocks;
             cycle_ctx_bind_blocks(cycle_ctx_of(blocks[0]), blocks[0], blocks[1]);
         }},
    };
    for (const fact_case &c : cases) {
        SCOPED_TRACE(c.fact);
        // Selecting device 0 and binding it restores a known state, so the change that follows is
        // the only difference.
        ASSERT_GE(dev_select(0), 0);
        ASSERT_EQ(core_bind_current(), 1);
        c.change();
        EXPECT_TRUE(binds_again());
        // The second call must find nothing to do, which shows that the changed fact was recorded
        // in the new binding.
        EXPECT_FALSE(binds_again()) << "bound for the changed fact";
        // The expectations use the current pointers, not device 0's, since a case may pair one
        // device's state record with the other's debug record.
        EXPECT_EQ(core_cur.core_block, cur_dev_state->reg_blocks[0]);
        EXPECT_EQ(core_cur.core_flags, cur_dev_debug->reg_flags[0].flags);
        EXPECT_EQ(core_cur.deriv, cur_dev_type->deriv_bit);
        EXPECT_NE(cycle_ctx_edits(core_cur.ctx), nullptr);
    }

    ASSERT_GE(dev_select(0), 0);
    // Saved because the generation is set to 0 below to make every fact empty, and must be
    // restored before a device is bound again.
    uint32_t gen = dev_region_gen;
    cur_dev_state = nullptr;
    EXPECT_EQ(core_bind_current(), 0);
    cur_dev_debug = nullptr;
    cur_dev_type = nullptr;
    dev_region_gen = 0;
    EXPECT_EQ(core_bind_current(), 0) << "an empty binding matches no empty device";
    dev_region_gen = gen;
    // Selecting the device sets the three cleared pointers again, after which binding works as
    // before.
    ASSERT_GE(dev_select(0), 0);
    EXPECT_EQ(core_bind_current(), 1);
}

// -- debugger commands that change this device only --

TEST_F(CoreRegs, WideningMasksChangesOnlyThisDevice) {
    make(1, "dogwood-a");
    set(0, reg_misc, 5);
    set(0, reg_omr, 0xffff);
    EXPECT_EQ(get(0, reg_omr).w[0], 0x9f77u) << "the derivative mask still applies";
    // The extra masks are reached through the binding, so it has to be renewed here and once more
    // after the switch to device 0.
    core_bind_current();
    EXPECT_EQ(core_cur.extra->core_masks[reg_sr], 0xffffffu);
    EXPECT_EQ(core_reg_tables[1][reg_sr].writable, 0xffffu) << "the shared table is untouched";
    // Device 0 must still have its 16-bit mask for sr, which shows that the widening stayed with
    // device 1.
    ASSERT_GE(dev_select(0), 0);
    core_bind_current();
    EXPECT_EQ(core_cur.extra->core_masks[reg_sr], 0xffffu);
}

TEST_F(CoreRegs, WideningInternalRamGivesAZeroedStoreOfThisDevice) {
    make(1, "dogwood-a");
    // The index found before the widening is used again afterwards, for this device's store, for
    // the type's static row and for device 0.
    int lo = dev_region_find(19, 0x0000);
    ASSERT_GE(lo, 0);
    set(0, reg_misc, 6);
    region_store &r = cur_dev_state->regions[lo];
    // end is the last address and therefore inclusive, so the capacity is one more, 0x8000 words.
    EXPECT_EQ(r.end, 0x7fffu);
    ASSERT_EQ(r.capacity, 0x8000u);
    // Samples one word in every 0x1000, eight in all.
    for (uint32_t i = 0; i < r.capacity; i += 0x1000)
        EXPECT_EQ(r.words[i], 0u);
    EXPECT_EQ(dev_types[type_dogwood_a]->regions[lo].end == 0x7fff, false)
        << "the static row keeps its end";
    // The other device of the same type must keep its old size.
    EXPECT_NE(dev_states[0]->regions[lo].end, 0x7fffu);
}

} // namespace

namespace {

TEST_F(CoreRegs, CycleModelWritesOfPartsFlagWatchedWholeRegisters) {
    core_bind_current();
    // b and y get watch bits and a gets none. The writes below touch only parts, b2, y0 and a1, so
    // the check is whether a part leads to its whole register.
    cur_dev_debug->reg_flags[0].flags[reg_b] |= 0x1000000;
    cur_dev_debug->reg_flags[0].flags[reg_y] |= 0x800000;
    core_write_reg(reg_b2, 1);
    core_write_reg(reg_y0, 1);
    core_write_reg(reg_a1, 1);
    // Two notification bits are expected for b and y together; the write of a1 adds none because a
    // is not watched.
    EXPECT_EQ(ctx()->lat.watch_notify, 2u | 8u);
}

} // namespace
