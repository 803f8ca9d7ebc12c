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
    // when set, is the bench's probe for the run.
    void decode_run(const viac_code &c, const std::vector<std::array<int, 3>> &ys, uint32_t extra_vmr = 0,
                    uint32_t out_base = 0) {
        start("dogwood-g");
        uint32_t vmr = vmr_edm | extra_vmr | (c.k == 7 ? vmr_tsn : 0) | (c.rate == 3 ? vmr_rate : 0);
        configure(vmr, uint32_t(ys.size()), ref_vptr(c));
        keep_trace = false;
        drain = !(vmr & vmr_dma);
        if (vmr & vmr_dma) write(13, out_base); // vdoba
        bench_.probe = watch;
        bench_.probe_ctx = this;
        feed_with(1, c.rate == 3 ? 4 : 2);
        for (const auto &y : ys)
            for (uint32_t v : ref_fifo_values(c.rate, y))
                feed_values.push_back(v);
        command(4);
        const int states = 1 << (c.k - 1);
        run_to_end(int(ys.size()) * (2 * states + 40) + 100);
        cycles(8); // the last word's read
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
};
