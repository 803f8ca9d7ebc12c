// The cipher coprocessor on the pin-level bus bench, in two set-ups: the
// model alone on its own 612 words, wired as a dogwood-g wires it, and a
// real dogwood-g whose `enc` group runs it through the kernel's edge plan.
// Both start as a new device's model does, at time 223 after its edge
// reset, with the bench's reset pulse of 8 cycles ahead.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cipher/ciph_model.h"
#include "cipher/ciph_signals.h"
#include "kernel/dev_access.h"
#include "kernel/group_ops.h"
#include "platform/headless.h"
#include "verilog/bus_bench.h"

enum class ciph_setup { model, device };

inline const char *ciph_setup_name(const testing::TestParamInfo<ciph_setup> &i) {
    return i.param == ciph_setup::model ? "Model" : "Device";
}

constexpr int ciph_enc_state_words = 612;
constexpr uint32_t ciph_base_g = 0xffc8;

class CiphBench : public testing::TestWithParam<ciph_setup> {
  protected:
    void SetUp() override {
        headless_install(false);
        start("dogwood-g");
    }
    // A fresh coprocessor of the type (dogwood-g or dogwood-q).
    void start(const char *type) {
        dev_delete_all();
        bool q = std::string(type) == "dogwood-q";
        base_ = q ? 0xffa8 : ciph_base_g;
        line_ = q ? 5 : 7;
        vector_ = q ? 0x28 / 2 : 0x4e / 2;
        if (GetParam() == ciph_setup::model) {
            model_.state.assign(ciph_enc_state_words, 0);
            model_.map = q ? &per_enc_pin_map_q : &per_enc_pin_map_gh;
            model_.edge_fn[edge_t0_rise] = model_edge<3>;
            model_.edge_fn[edge_t0_fall] = model_edge<47>;
            model_.edge_fn[edge_t1_rise] = model_edge<3>;
            model_.edge_fn[edge_t1_fall] = model_edge<47>;
            state_ = model_.state.data();
            bench_init(bench_, own_bus_, bench_model_driver(model_));
            // as a new device does: the reset step, then the edge reset's
            // two cycles under the reset word
            ciph_reset(A(), B(), own_bus_, D());
            idle(2);
            bench_.cycle = 0;
        } else {
            ASSERT_EQ(dev_create(0, type), 1);
            int r = -1;
            ASSERT_EQ(dev_reg_find(0, "encen", &group_, &r), 1);
            dev_make_current(0);
            device_.st = cur_dev_state;
            device_.type = cur_dev_type;
            ASSERT_EQ(cur_dev_state->sim->fast_mode, 0u);
            // past the core's own reset pulse: the bench gives its own
            cur_dev_state->cycle_count = 100;
            state_ = cur_dev_state->reg_blocks[group_];
            bench_init(bench_, cur_dev_state->bus_pins, bench_device_driver(device_));
        }
        ASSERT_EQ(B()[ciph_b_time], 223u);
    }
    void TearDown() override { dev_delete_all(); }

    template <uint32_t step> static void model_edge(uint32_t *s, uint32_t *bus) {
        ciph_advance(s[ciph_state_b] + step, s + ciph_state_a, s + ciph_state_b, bus,
                     s + ciph_state_d);
    }

    uint32_t *A() { return state_ + ciph_state_a; }
    uint32_t *B() { return state_ + ciph_state_b; }
    uint32_t *D() { return state_ + ciph_state_d; }
    uint32_t *bus() { return bench_.bus; }

    void idle(int cycles) { bench_idle(bench_, cycles); }
    void write(uint32_t offset, uint32_t v) { bench_write(bench_, base_ + offset, v); }
    uint32_t read(uint32_t offset) { return bench_read(bench_, base_ + offset); }

    bench_model model_;
    bench_device device_;
    bus_bench bench_;
    uint32_t own_bus_[bench_bus_words] = {};
    uint32_t *state_ = nullptr;
    int group_ = -1;
    uint32_t base_ = ciph_base_g;
    uint32_t line_ = 7;      // the request line
    uint32_t vector_ = 0x27; // the vector number (address / 2)
};
