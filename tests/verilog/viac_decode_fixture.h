// Decoder runs of the Viterbi accelerator on the pin-level bench for the
// tests that compare decisions with a reference: one block of steps from
// zero metrics, the DSP writing each step's FIFO values.
#pragma once

#include "viac_decode_ref.h"
#include "viac_run_fixture.h"

class ViacDecode : public ViacRun {
  protected:
    // Without DMA in `extra_vmr` the DSP reads each word (into `words`);
    // with it the output channel stores them from `out_base` on.  `watch`,
    // when set, is the bench's probe for the run.  With `in_base` set (a
    // device, DMA mode) the input channel fetches the FIFO values, put in
    // Y memory from there on, after commands 4 and 7.
    void decode_run(const viac_code &c, const std::vector<std::array<int, 3>> &ys, uint32_t extra_vmr = 0,
                    uint32_t out_base = 0) {
        start("dogwood-g");
        uint32_t vmr = vmr_edm | extra_vmr | (c.k == 7 ? vmr_tsn : 0) | (c.rate == 3 ? vmr_rate : 0) |
                       (from_state0 || !metrics.empty() ? vmr_pmi : 0);
        configure(vmr, uint32_t(ys.size()), ref_vptr(c));
        keep_trace = in_base != 0 && ys.size() < 8;
        drain = !(vmr & vmr_dma);
        if (vmr & vmr_dma) write(13, out_base); // vdoba
        bench_.probe = watch;
        bench_.probe_ctx = this;
        for (const auto &y : ys)
            for (uint32_t v : ref_fifo_values(c.rate, y))
                feed_values.push_back(v);
        if (in_base) {
            // The input channel fetches the FIFO values from Y memory (or
            // the packed words given in their place).
            const std::vector<uint32_t> &in = in_words.empty() ? feed_values : in_words;
            for (size_t i = 0; i < in.size(); i++) {
                uint32_t v = in[i];
                dev_mem_write(0, space_y, in_base + uint32_t(i), &v);
            }
            write(11, in_base); // vdiba
            start_run(c);
            command(7);
        } else {
            start_run(c);
            feed_with(1, c.rate == 3 ? 4 : 2);
        }
        const int states = 1 << (c.k - 1);
        run_to_end(int(ys.size()) * (2 * states + 40) + 100);
        cycles(8); // the last word's read
    }

    // The start; from state 0 the DSP first loads the metrics, 0 for state
    // 0 and -2^18 for the others, as a decoder that knows its start state.
    // With `metrics` set the DSP loads those instead.  With `wed` set,
    // command 5 first switches window error detection on for the run.
    void start_run(const viac_code &c) {
        if (wed) command(5);
        command(4);
        if (!from_state0 && metrics.empty()) return;
        cycles(4);
        for (int s = 0; s < 1 << (c.k - 1); s++) {
            uint32_t v = !metrics.empty() ? metrics[size_t(s)] : s ? 0x3c0000 : 0;
            write(9, v >> 6 & 0xffff);
            write(10, (v & 0x3f) << 10);
        }
        idle(4);
    }

    static std::vector<uint32_t> reference(const viac_code &c, const std::vector<std::array<int, 3>> &ys) {
        ref_decoder ref(c);
        std::vector<uint32_t> out;
        for (const auto &y : ys)
            for (uint32_t w : ref.step(y))
                out.push_back(w);
        return out;
    }

    bench_probe watch = nullptr;
    uint32_t in_base = 0;
    std::vector<uint32_t> in_words; // packed input words for the unpacking modes
    bool from_state0 = false; // loaded metrics in place of zero metrics
    std::vector<uint32_t> metrics; // 22-bit metrics the DSP loads, by state
    bool wed = false;
};
