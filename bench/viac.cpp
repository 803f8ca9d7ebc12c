// The Viterbi accelerator decoding whole blocks on a real dogwood-g
// device's clock edges, the bench playing a core that only sets it up
// (vptr, vmr, vtcr, the DMA addresses, the start metrics, commands 4 and
// 7) and polls PCF: no core model runs.  Branch metrics come from Y memory
// and the decisions go there by DMA.  For each code it prints the model's
// DSP cycles a second and blocks a second, and, on the same soft values,
// IT++'s decode_tail (Debian libitpp-dev, GPL: linked into this benchmark
// only) in blocks a second, with the ratio.  Every block's traced-back
// bits are checked against IT++'s.  Rates are of CPU time.
#include <itpp/comm/convcode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include "platform/headless.h"
#include "verilog/viac_decode_ref.h"
#include "verilog/viac_dma_job.h"

namespace {

// CPU time of this thread: the figures hold on a loaded machine.
double cpu_now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double seconds_since(double t0) {
    return cpu_now() - t0;
}

struct bench_code {
    const char *name;
    int k;
    std::vector<int> octal; // IT++'s generators: D^0 in the top bit
};

struct coded_block {
    itpp::vec rx;                      // soft values for IT++
    std::vector<std::array<int, 3>> ys; // the same, a step at a time
    itpp::bvec want;                   // IT++'s decision
};

constexpr uint32_t in_base = 0x0800, out_base = 0x0400;

int run_code(const bench_code &bc, int data_bits, int blocks, int ref_blocks) {
    viac_code c = {bc.name, bc.k, int(bc.octal.size()), {}};
    itpp::Convolutional_Code cc;
    itpp::ivec gen(int(bc.octal.size()));
    for (size_t i = 0; i < bc.octal.size(); i++) {
        c.g[i] = ref_whole_polynomial(bc.octal[i], bc.k);
        gen(int(i)) = bc.octal[i];
    }
    cc.set_generator_polynomials(gen, bc.k);

    // A few distinct noisy blocks, used in turn.
    std::mt19937 rng(2026);
    std::normal_distribution<double> noise(0.0, 0.7);
    std::vector<coded_block> set(8);
    for (coded_block &b : set) {
        itpp::bvec msg(data_bits);
        for (int i = 0; i < data_bits; i++)
            msg(i) = itpp::bin(int(rng() & 1));
        itpp::bvec coded;
        cc.encode_tail(msg, coded);
        b.rx.set_size(coded.size());
        b.ys.assign(size_t(coded.size() / c.rate), {});
        for (int i = 0; i < coded.size(); i++) {
            double v = (coded(i) == 0 ? 1.0 : -1.0) + noise(rng);
            int q = std::clamp(int(std::lround(v * 1500.0)), -5000, 5000) | 1;
            b.rx(i) = q;
            b.ys[size_t(i / c.rate)][size_t(i % c.rate)] = q;
        }
        cc.decode_tail(b.rx, b.want);
    }
    const int steps = int(set[0].ys.size());
    const size_t words = size_t(steps) * size_t(1 << (c.k - 5));

    dev_delete_all();
    if (dev_create(0, "dogwood-g") != 1) {
        fprintf(stderr, "bench_viac: no dogwood-g device\n");
        return 1;
    }
    viac_dma_job j;
    if (!viac_job_open(j, 0)) {
        fprintf(stderr, "bench_viac: dogwood-g has no viac group\n");
        return 1;
    }
    while (!j.script.empty())
        viac_job_cycle(j);
    const viac_job_code jc = {c.k, c.rate, ref_vptr(c)};
    std::vector<std::vector<uint32_t>> inputs;
    for (const coded_block &b : set)
        inputs.push_back(viac_job_inputs(c.rate, b.ys));

    int wrong = 0;
    uint64_t cycles = 0;
    double model_sec = 0;
    for (int n = 0; n < blocks; n++) {
        const coded_block &b = set[size_t(n) % set.size()];
        viac_job_block(j, jc, steps, in_base, out_base, inputs[size_t(n) % set.size()], true);
        const uint64_t c0 = j.cycles;
        double t0 = cpu_now();
        for (int i = 0; i < 200000 && viac_job_cycle(j); i++) {
        }
        model_sec += seconds_since(t0);
        cycles += j.cycles - c0;
        if (!j.done) {
            fprintf(stderr, "bench_viac: %s block %d did not end\n", bc.name, n);
            return 1;
        }
        std::vector<int> got = ref_trace_back(c.k, viac_job_words(j, out_base, words), size_t(steps));
        for (int i = 0; i < data_bits; i++)
            if (got[size_t(i)] != int(b.want(i))) {
                wrong++;
                break;
            }
    }

    // IT++ on the same soft values.
    itpp::bvec out;
    double t0 = cpu_now();
    for (int n = 0; n < ref_blocks; n++)
        cc.decode_tail(set[size_t(n) % set.size()].rx, out);
    const double itpp_rate = ref_blocks / seconds_since(t0);

    const double model_rate = blocks / model_sec, cps = double(cycles) / model_sec;
    printf("viac %-22s %d data bits, %d steps, %.0f DSP cycles a block\n", bc.name, data_bits, steps,
           double(cycles) / blocks);
    printf("  model:  %6.2f M DSP cycles/s  %8.0f blocks/s  (goal 3 M cycles/s)\n", cps / 1e6,
           model_rate);
    printf("  IT++ decode_tail:             %8.0f blocks/s  (%.0fx the model)\n", itpp_rate,
           itpp_rate / model_rate);
    printf("  blocks whose bits differ from IT++'s: %d of %d\n", wrong, blocks);
    return wrong ? 1 : 0;
}

} // namespace

// An optional argument scales the run down (a profiler's run): the K = 5
// blocks, a third as many K = 7 ones.
int main(int argc, char **argv) {
    headless_install(false);
    int blocks = argc > 1 ? std::clamp(atoi(argv[1]), 3, 100000) : 300;
    const bench_code codes[] = {
        {"K=5 rate 1/2 (23/33)", 5, {023, 033}},
        {"K=7 rate 1/2 (133/171)", 7, {0133, 0171}},
    };
    int status = run_code(codes[0], 189, blocks, blocks * 200 / 3);
    status |= run_code(codes[1], 189, blocks / 3, blocks * 200 / 3);
    dev_delete_all();
    return status;
}
