// The training run of the profile-guided build: a dogwood-g device's
// Viterbi accelerator decoding blocks of several codes by DMA, the run
// playing a core that only sets it up and polls PCF, as a program does.
// Its soft values are noise around random +1/-1 levels; what it decodes
// is not checked (the tests and bench_viac check it): the run only
// has to take the model through the paths a decoder takes, in their usual
// proportions.  Its counts go where the compiler's profile options say.
#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/headless.h"
#include "verilog/viac_decode_ref.h"
#include "verilog/viac_dma_job.h"

namespace {

struct train_code {
    int k;
    int rate;
    int octal[3]; // the generators, D^0 in the top bit
    int blocks;
    bool from_state0;
};

uint32_t code_vptr(const train_code &t) {
    viac_code c = {"", t.k, t.rate, {}};
    for (int i = 0; i < t.rate; i++)
        c.g[i] = ref_whole_polynomial(t.octal[i], t.k);
    return ref_vptr(c);
}

int train(const train_code &c, std::mt19937 &rng) {
    dev_delete_all();
    if (dev_create(0, "dogwood-g") != 1) return 1;
    viac_dma_job j;
    if (!viac_job_open(j, 0)) return 1;
    while (!j.script.empty())
        viac_job_cycle(j);
    const int steps = 140 + int(rng() % 60);
    std::normal_distribution<double> noise(0.0, 0.7);
    for (int n = 0; n < c.blocks; n++) {
        std::vector<std::array<int, 3>> ys(static_cast<size_t>(steps));
        for (auto &y : ys)
            for (int i = 0; i < c.rate; i++) {
                double v = (rng() & 1 ? 1.0 : -1.0) + noise(rng);
                y[size_t(i)] = std::clamp(int(v * 1500.0), -5000, 5000) | 1;
            }
        viac_job_block(j, {c.k, c.rate, code_vptr(c)}, steps, 0x0800, 0x0400,
                       viac_job_inputs(c.rate, ys), c.from_state0);
        for (int i = 0; i < 400000 && viac_job_cycle(j); i++) {
        }
        if (!j.done) return 1;
    }
    return 0;
}

} // namespace

int main() {
    headless_install(false);
    std::mt19937 rng(1977);
    const train_code codes[] = {
        {5, 2, {023, 035}, 10, true},          {7, 2, {0133, 0171}, 4, false},
        {5, 3, {025, 033, 037}, 6, false},     {7, 3, {0133, 0145, 0175}, 3, true},
        {5, 2, {031, 027}, 6, false},          {7, 2, {0117, 0155}, 4, true},
    };
    for (const train_code &c : codes)
        if (train(c, rng)) {
            fprintf(stderr, "viac_train: a block did not end\n");
            return 1;
        }
    dev_delete_all();
    return 0;
}
