// Runs of the Viterbi accelerator on the pin-level bench: the DSP's set-up
// writes, a queue of register writes that go out one per bus cycle, a
// feeder that answers DINF with one step's input, and a trace of block B
// after every cycle (so a test reads any signal at any clock).
#pragma once

#include <deque>
#include <vector>

#include "viac_bench_fixture.h"

// vmr bits
constexpr uint32_t vmr_edm = 1 << 0, vmr_tsn = 1 << 1, vmr_rate = 1 << 4, vmr_pmi = 1 << 5,
                   vmr_dma = 1 << 6, vmr_upe = 1 << 9, vmr_up4 = 1 << 10;

class ViacRun : public ViacBench {
  protected:
    using snapshot = std::vector<uint32_t>;

    // Running, with vptr, vmr and vtcr written.
    void configure(uint32_t vmr, uint32_t vtcr, uint32_t vptr = 0) {
        power_up(true);
        write(2, vptr);
        write(5, vmr);
        write(6, vtcr);
        idle(1);
        trace.clear();
        pending.clear();
        reads.clear();
        feed_words = 0;
        inputs_fed = 0;
        fed = false;
        feed_values.clear();
        drain = true;
        drain_wait = 0;
        vodr_inflight = false;
        words.clear();
    }
    // Queues a command (code in vcsr bits 15-12).
    void command(uint32_t code) { queue(4, code << 12); }
    void queue(uint32_t offset, uint32_t value) { pending.push_back({offset, value, false}); }
    // A read; its data lands in `reads` one cycle after the address.
    void queue_read(uint32_t offset) { pending.push_back({offset, 0, true}); }

    // The step's input that the feeder writes when DINF asks for it: one
    // vidr sample in equaliser mode, two or four vbmr values in decoder mode.
    void feed_with(uint32_t offset, int words) {
        feed_offset = offset;
        feed_words = words;
    }

    // The feeder for the mode of `vmr`: one vidr sample per step in
    // equaliser mode, two (rate 1/2) or four vbmr values in decoder mode.
    void feed_for(uint32_t vmr) {
        if (vmr & vmr_edm)
            feed_with(1, vmr & vmr_rate ? 4 : 2);
        else
            feed_with(0, 1);
    }
    // A fresh accelerator's run of `steps` steps, fed at every DINF.
    void run_steps(uint32_t vmr, int steps, uint32_t vptr = 0) {
        start("dogwood-g");
        configure(vmr, uint32_t(steps), vptr);
        feed_for(vmr);
        command(4);
        run_to_end(steps * 80 + 60);
    }

    // One bus cycle: the next queued write, the feeder, a snapshot.
    void cycle() {
        if (feed_words && !fed && B()[vs_st_dinf] && pending.empty()) {
            for (int i = 0; i < feed_words; i++) {
                size_t k = size_t(inputs_fed * feed_words + i);
                uint32_t v = feed_values.empty() ? 0x100 + uint32_t(inputs_fed * 4 + i)
                                                 : k < feed_values.size() ? feed_values[k] : 0;
                queue(feed_offset, v & 0xffff);
            }
            inputs_fed++;
            fed = true;
        }
        if (!B()[vs_st_dinf]) fed = false;
        bench_plan p;
        // The DSP's program reading each word that DOR announces; DOR is
        // looked at again once the read has acted.
        bool drained = false;
        if (drain_wait > 0) drain_wait--;
        if (drain && !drain_wait && B()[vs_st_dor]) {
            p.read_addr = addr(3);
            drained = true;
            drain_wait = 2;
        } else if (!pending.empty()) {
            const access &a = pending.front();
            if (a.read) {
                p.read_addr = addr(a.offset);
            } else {
                p.write_addr = addr(a.offset);
                p.write_data = a.value;
            }
            pending.pop_front();
        }
        bench_cycle(bench_, p);
        if (bench_.read_done) {
            (vodr_inflight ? words : reads).push_back(bench_.read_data);
            bench_.read_done = false;
        }
        vodr_inflight = drained;
        if (keep_trace) trace.emplace_back(B(), B() + viac_b_words);
    }
    void cycles(int n) {
        for (int i = 0; i < n; i++)
            cycle();
    }
    // Cycles until a run has begun and ended (run_done_d back to 1), or
    // `limit` cycles.
    void run_to_end(int limit) {
        bool begun = false;
        for (int i = 0; i < limit; i++) {
            cycle();
            begun |= sig(vs_run_done_d) == 0;
            if (begun && sig(vs_run_done_d) && !sig(vs_busy)) return;
        }
        ADD_FAILURE() << "the run did not end in " << limit << " cycles";
    }

    // The clocks of the trace at which signal s is 1.
    std::vector<int> clocks_of(int s) const {
        std::vector<int> out;
        for (size_t c = 0; c < trace.size(); c++)
            if (trace[c][s] & 1) out.push_back(int(c));
        return out;
    }
    // The first clock at or after `from` at which s has value v; -1 if none.
    int first(int s, uint32_t v, int from = 0) const {
        for (size_t c = size_t(from); c < trace.size(); c++)
            if (trace[c][s] == v) return int(c);
        return -1;
    }
    // Falls of an input flag (the times it was cleared).
    int falls(int s) const {
        int n = 0;
        for (size_t c = 1; c < trace.size(); c++)
            n += (trace[c - 1][s] & 1) && !(trace[c][s] & 1);
        return n;
    }

    struct access {
        uint32_t offset, value;
        bool read;
    };
    std::vector<snapshot> trace;
    bool keep_trace = true; // off for long runs that look only at results
    std::deque<access> pending;
    std::vector<uint32_t> reads;
    // The feeder's values in order (empty: a count from 0x100), and the
    // vodr words that the drain read (with `drain` set, as configure
    // leaves it).
    std::vector<uint32_t> feed_values;
    bool drain = false;
    int drain_wait = 0;
    bool vodr_inflight = false;
    std::vector<uint32_t> words;
    uint32_t feed_offset = 0;
    int feed_words = 0;
    int inputs_fed = 0;
    bool fed = false;
};
