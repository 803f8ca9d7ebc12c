// The Viterbi accelerator on the pin-level bus bench, in two set-ups: the
// model alone on its own blocks, wired as a dogwood-g (or -q) wires it, and
// a real device whose `viac` group runs it through the kernel's edge plan.
// Both start from a model reset, so the bench's cycle 1 is the model's.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bus_bench.h"
#include "kernel/dev_access.h"
#include "kernel/group_ops.h"
#include "platform/headless.h"
#include "verilog/viac_model.h"
#include "verilog/viac_signals.h"

enum class bench_setup { model, device };

inline const char *setup_name(const testing::TestParamInfo<bench_setup> &i) {
    return i.param == bench_setup::model ? "Model" : "Device";
}

class ViacBench : public testing::TestWithParam<bench_setup> {
  protected:
    void SetUp() override {
        headless_install(false);
        start("dogwood-g");
    }
    void TearDown() override {
        viac_quiet_enabled = true;
        dev_delete_all();
    }

    // A fresh accelerator of the type: model reset, bus at its start values.
    void start(const char *type) {
        dev_delete_all();
        q_ = std::string(type) == "dogwood-q";
        base_ = q_ ? 0xffb0 : 0xff90;
        if (GetParam() == bench_setup::model) {
            model_.state.assign(viac_state_words, 0);
            model_.map = q_ ? &per_viac_pin_map_jq : &per_viac_pin_map_gh;
            model_.edge_fn[edge_t0_rise] = model_edge<3>;
            model_.edge_fn[edge_t0_fall] = model_edge<47>;
            model_.edge_fn[edge_t1_rise] = model_edge<3>;
            model_.edge_fn[edge_t1_fall] = model_edge<47>;
            state_ = model_.state.data();
            bench_init(bench_, own_bus_, bench_model_driver(model_));
            viac_configure(B(), base_ >> 4, q_ ? 0x70 : 0x1c);
            viac_reset(A(), B(), own_bus_, D());
        } else {
            ASSERT_EQ(dev_create(0, type), 1);
            int r = -1;
            ASSERT_EQ(dev_reg_find(0, "vptr", &group_, &r), 1);
            dev_make_current(0);
            device_.st = cur_dev_state;
            device_.type = cur_dev_type;
            cur_dev_state->sim->fast_mode = 1;
            state_ = cur_dev_state->reg_blocks[group_];
            bench_init(bench_, cur_dev_state->bus_pins, bench_device_driver(device_));
            core_pins_init_on(cur_dev_state, cur_dev_type);
        }
    }

    template <uint32_t step> static void model_edge(uint32_t *s, uint32_t *bus) {
        viac_advance(s[viac_state_b] + step, s + viac_state_a, s + viac_state_b, bus,
                     s + viac_state_d);
    }

    uint32_t *A() { return state_ + viac_state_a; }
    uint32_t *B() { return state_ + viac_state_b; }
    uint32_t *D() { return state_ + viac_state_d; }
    uint32_t *bus() { return bench_.bus; }
    uint32_t sig(int s) { return B()[s]; }
    // Forces a signal whose unit is not built, as a test stands in for it.
    void force(int s, uint32_t v) {
        B()[s] = v;
        viac_quiet_forget(A());
    }
    // One request of the DMA input channel while vdica lies in the
    // error window $1600-$16FF: the input error event, in one cycle.
    void input_error() {
        D()[11] = 0x1600;
        force(vs_dma_in_req_n, 0);
        idle(1);
    }
    uint32_t addr(uint32_t offset) const { return base_ + offset; }
    uint32_t request_bit() const { return q_ ? 4 : 6; }
    // The accelerator's request (low active): its own bus word alone, its
    // line on a device, where the models after it drive the shared word.
    uint32_t request() {
        return GetParam() == bench_setup::model ? bus()[37] : bus()[18] >> request_bit() & 1;
    }

    void idle(int cycles) { bench_idle(bench_, cycles); }
    void write(uint32_t offset, uint32_t v) { bench_write(bench_, addr(offset), v); }
    uint32_t read(uint32_t offset) { return bench_read(bench_, addr(offset)); }
    // Past the power-on pulse; with `run`, command 3 given and taken.
    void power_up(bool run) {
        idle(10);
        if (run) {
            write(4, 0x3000);
            idle(2);
        }
    }

    bench_model model_;
    bench_device device_;
    bus_bench bench_;
    uint32_t own_bus_[bench_bus_words] = {};
    uint32_t *state_ = nullptr;
    int group_ = -1;
    bool q_ = false;
    uint32_t base_ = 0xff90;
};
