// Speed of the cycle model (mode 0) on `dogwood`: a long straight-line
// block of multiply-accumulates with a dual X:Y parallel move, run cycle by
// cycle through the per-cycle driver; printed as simulated cycles per
// second, with the instructions the model completed per cycle.
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/core_reg.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/sim_mode.h"
#include "platform/headless.h"

namespace {

constexpr uint32_t origin = 0x40;
constexpr uint32_t block_words = 0xf00;
constexpr int passes = 40;

bool load_block() {
    asm_assemble_line("mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0", origin);
    if (asm_result.status != 1) return false;
    std::vector<uint32_t> words(block_words, asm_result.word0);
    return core_mem_write_words(space_p, origin, block_words, words.data()) == 1;
}

void restart() {
    const uint32_t r0[3] = {0x10, 0, 0}, r4[3] = {0x20, 0, 0}, pc[3] = {origin, 0, 0};
    dev_reg_write(0, 0, reg_r0, r0);
    dev_reg_write(0, 0, reg_r4, r4);
    dev_reg_write(0, 0, reg_pc, pc);
}

} // namespace

int main() {
    headless_install(false);
    pipe_cycle_model_present = 1;
    if (dev_create(0, "dogwood") != 1 || dev_select(0) < 0) {
        fprintf(stderr, "bench_cycle_block: no device\n");
        return 1;
    }
    dev_states[0]->sim->fast_mode = 0;
    if (!load_block()) {
        fprintf(stderr, "bench_cycle_block: cannot load the block\n");
        return 1;
    }
    const uint32_t per_pass = block_words - 8; // the pipeline runs a little ahead
    uint64_t cycles = 0, insns = 0;
    double seconds = 0;
    for (int p = 0; p < passes; p++) {
        restart();
        const uint32_t before = dev_states[0]->insn_count;
        auto t0 = std::chrono::steady_clock::now();
        for (uint32_t c = 0; c < per_pass; c++)
            dev_step_cycle(0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cycles += per_pass;
        insns += dev_states[0]->insn_count - before;
    }
    printf("cycle model, dogwood, straight-line mac with X:Y moves: %.0f cycles/s "
           "(%.3f instructions completed per cycle)\n",
           double(cycles) / seconds, double(insns) / double(cycles));
    dev_delete_all();
    return 0;
}
