// White-box bench of the data-ALU pipeline: one device whose core is
// bound, so that register reads and writes reach its register file; the
// module's inputs are set by hand and its two halves run in phase order.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "core/core_reg.h"
#include "core/core_regs.h"
#include "kernel/device.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_dalu.h"
#include "platform/headless.h"

struct DaluBench : ::testing::Test {
    void SetUp() override {
        headless_install(false);
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        ASSERT_GE(dev_select(0), 0);
        c = cycle_ctx_of(cur_dev_state->reg_blocks[0]);
        side = cycle_ctx_side(c);
        ASSERT_NE(side, nullptr);
        reset_module();
    }
    void TearDown() override { dev_delete_all(); }

    // The module's signals and latches as a fresh context holds them.
    void reset_module() {
        memset(&c->sig.dalu, 0, sizeof c->sig.dalu);
        memset(&c->lat.dalu, 0, sizeof c->lat.dalu);
        c->sig.mcdis0 = c->sig.mcdis1 = 0;
        c->sig.dalu_stall = c->sig.hold_req_dalu = c->sig.alu_exec = 0;
        c->roll_state = 0;
        memset(c->ctl_m3, 0, sizeof c->ctl_m3);
        c->aluop_d = c->aluop_2 = c->aluop_x = alu_decoded{};
        memset(c->opnd_2, 0, sizeof c->opnd_2);
        memset(c->opnd_x, 0, sizeof c->opnd_x);
    }

    // The two halves; `full` false runs the hold path.
    void first(bool full = true) {
        c->half_mask = 3;
        pipe_stage_dispatch_a(c, full);
    }
    void second(bool full = true) {
        c->half_mask = 12;
        pipe_stage_dispatch_a(c, full);
    }

    void put(uint32_t reg, uint32_t v) { core_write_reg(reg, v); }
    uint32_t get(uint32_t reg) { return side->regs[reg]; }
    void put_acc_a(uint32_t ext, uint32_t hi, uint32_t lo) {
        put(reg_a2, ext), put(reg_a1, hi), put(reg_a0, lo);
        c->sig.a2_sign = ext & 0x80;
    }
    void put_acc_b(uint32_t ext, uint32_t hi, uint32_t lo) {
        put(reg_b2, ext), put(reg_b1, hi), put(reg_b0, lo);
        c->sig.b2_sign = ext & 0x80;
    }

    // The move codes of one instruction, entered in a second half.
    void move_codes(int x_code, int y_code) {
        cycle_dalu_signals &d = c->sig.dalu;
        d.alu_code_a_valid = x_code >= 0;
        d.alu_code_b_valid = y_code >= 0;
        c->lat.dalu.alu_code_a = x_code >= 0 ? uint32_t(x_code) : 0;
        c->lat.dalu.alu_code_b = y_code >= 0 ? uint32_t(y_code) : 0;
    }
    void no_moves() { move_codes(-1, -1); }

    // M3 of the first half after the opcode word entered.
    void set_kind(cw3_bit b) { cw_put(c->ctl_m3, b, true); }
    void clear_kinds() { memset(c->ctl_m3, 0, sizeof c->ctl_m3); }

    // Half h: even halves are first halves; a second half runs its hold
    // path while mcdis1 is set.
    void half(int h) {
        if (h % 2 == 0)
            first();
        else
            second(!c->sig.mcdis1);
    }

    // Runs halves 0 .. halves-1 of a stream of data-ALU operations, one a
    // cycle: operation i has its opcode word in halves 2i and 2i+1 and its
    // kind bit in M3 of half 2i+2.  before(h) and after(h) run around half
    // h; move codes set in before(h) last for that half only.
    template <class Before, class After>
    void run_ops(std::initializer_list<uint32_t> ops, int halves, Before before, After after,
                 cw3_bit kind = cw3("alu_k1")) {
        no_moves();
        for (int h = 0; h < halves; h++) {
            const size_t i = size_t(h / 2);
            c->lat.dalu.alu_op_word = i < ops.size() ? ops.begin()[i] : 0;
            if (h % 2 == 0 && h >= 2 && i - 1 < ops.size()) set_kind(kind);
            before(h);
            half(h);
            after(h);
            clear_kinds();
            no_moves();
        }
    }
    template <class Before>
    void run_ops(std::initializer_list<uint32_t> ops, int halves, Before before,
                 cw3_bit kind = cw3("alu_k1")) {
        run_ops(ops, halves, before, [](int) {}, kind);
    }
    void run_ops(std::initializer_list<uint32_t> ops, int halves) {
        run_ops(ops, halves, [](int) {});
    }

    cycle_ctx *c = nullptr;
    cycle_side *side = nullptr;
};
