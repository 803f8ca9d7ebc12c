// The cipher coprocessor model alone: DSP cycles a second of host time on
// its own blocks and bus record (the bench as the core, no DSP access),
// with encen set so that its operation logic is clocked: idle, and with a
// Fire encode and a decode falling due together on every run of the
// operation timer, restarted as soon as it stops.  Each case runs with
// steady edges replayed, as the simulator runs the model, and with every
// edge evaluated.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cipher/ciph_model.h"
#include "cipher/ciph_replay.h"
#include "cipher/ciph_signals.h"
#include "core/core_pins.h"

namespace {

double rate(bool operations, int cycles) {
    std::vector<uint32_t> s(ciph_state_words, 0);
    uint32_t bus[80];
    core_pins_reset_bus(bus, 80);
    uint32_t *A = s.data() + ciph_state_a, *B = s.data() + ciph_state_b, *D = s.data();
    ciph_reset(A, B, bus, D);
    D[4] = 1; // encen
    D[5] = 2;
    for (int i = 0; i < 14; i++)
        B[ciph_reg_file[ciph_file_opnd + i]] = 0x5a5a ^ uint32_t(i * 0x1111);
    auto t0 = std::chrono::steady_clock::now();
    for (int c = 0; c < cycles; c++) {
        // the timer stopped: the next two operations are due together
        if (operations && !(B[146] & 1)) {
            B[146] = 1;   // ciph_busy
            B[107] = 0;   // ciph_busy_count
            B[109] = 0xc; // ciph_op_pending: encode and decode
        }
        bus[26] = 0;
        ciph_advance(B[0] + 3, A, B, bus, D);
        ciph_advance(B[0] + 47, A, B, bus, D);
        bus[26] = 1;
        ciph_advance(B[0] + 3, A, B, bus, D);
        ciph_advance(B[0] + 47, A, B, bus, D);
    }
    double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return cycles / sec;
}

} // namespace

int main(int argc, char **argv) {
    // A number of cycles for each round (the default suits a timing; a
    // small one suits an instruction-count profiler).
    int given = argc > 1 ? atoi(argv[1]) : 0;
    // with steady edges replayed (as the simulator runs), then with every
    // edge evaluated
    int modes = argc > 2 ? 1 : 2; // a second argument: replayed only
    for (int replay = 1; replay > 1 - modes; replay--) {
        ciph_replay_enabled = replay;
        const int cycles = given > 0 ? given : replay ? 4000000 : 300000;
        for (bool operations : {false, true}) {
            double best = 0;
            for (int round = 0; round < 5; round++) {
                double r = rate(operations, cycles);
                if (r > best) best = r;
            }
            printf("cipher %-24s %-9s %7.2f M DSP cycles/s  %6.0f ns a cycle  (best of 5 "
                   "rounds)\n",
                   operations ? "encode+decode each 558:" : "idle, encen set:",
                   replay ? "replayed" : "evaluated", best / 1e6, 1e9 / best);
        }
    }
    return 0;
}
