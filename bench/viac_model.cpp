// The Viterbi accelerator model alone: DSP cycles a second of host time
// on its own blocks and bus record, idle after the power-on pulse (the
// accelerator stopped), with its quiet-cycle replay and with every slot
// evaluated in full.
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/core_pins.h"
#include "verilog/viac_model.h"

namespace {

double idle_rate(bool quiet, int cycles) {
    viac_quiet_enabled = quiet;
    std::vector<uint32_t> s(viac_state_words, 0);
    uint32_t bus[80];
    core_pins_reset_bus(bus, 80);
    uint32_t *A = s.data() + viac_state_a, *B = s.data() + viac_state_b, *D = s.data();
    viac_configure(B, 1, 0x1c);
    viac_reset(A, B, bus, D);
    auto t0 = std::chrono::steady_clock::now();
    for (int c = 0; c < cycles; c++) {
        bus[26] = 0;
        viac_advance(B[0] + 3, A, B, bus, D);
        viac_advance(B[0] + 47, A, B, bus, D);
        bus[26] = 1;
        viac_advance(B[0] + 3, A, B, bus, D);
        viac_advance(B[0] + 47, A, B, bus, D);
    }
    double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    viac_quiet_enabled = true;
    return cycles / sec;
}

} // namespace

int main() {
    const int cycles = 2000000;
    for (bool quiet : {true, false}) {
        double best = 0;
        for (int round = 0; round < 5; round++) {
            double r = idle_rate(quiet, cycles);
            if (r > best) best = r;
        }
        printf("viac idle, %-16s %7.1f M DSP cycles/s  %6.0f ns a cycle  (best of 5 rounds)\n",
               quiet ? "quiet replay:" : "full evaluation:", best / 1e6, 1e9 / best);
    }
    return 0;
}
