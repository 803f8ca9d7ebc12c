// A DSP program's side of the cipher coprocessor on the bus bench: encen
// and encwsr, operand words through encadr/encdtr, commands, the request
// line and its acknowledge, result words read back with read-ahead.
#pragma once

#include <cstdint>
#include <vector>

#include "ciph_bench_fixture.h"

inline constexpr uint32_t ctrl_start = 6 << 2;
inline constexpr uint32_t ctrl_irq = 0x100;

// Bits into 16-bit words: element k to word k / 16, bit k % 16 counted from
// bit 0 up, or from bit 15 down.
inline std::vector<uint32_t> pack(const std::vector<uint8_t> &bits, int words, bool descending) {
    std::vector<uint32_t> w(size_t(words), 0);
    for (size_t k = 0; k < bits.size(); k++) {
        int b = int(k % 16);
        w[k / 16] |= uint32_t(bits[k] & 1) << (descending ? 15 - b : b);
    }
    return w;
}

class CiphOperation : public CiphBench {
  protected:
    uint32_t wsr_ = 2;

    // encen, then encwsr, each a write the DSP makes.  The completion
    // pulse was never reset while encen was 0, so enabling raises a
    // request, which the DSP acknowledges.
    void enable(uint32_t wsr) {
        wsr_ = wsr;
        idle(10);
        write(4, 1);
        write(5, wsr);
        idle(2);
        EXPECT_EQ(bus()[18] & line_bit(), 0u) << "the request of the unreset pulse";
        acknowledge();
        EXPECT_EQ(bus()[18] & line_bit(), line_bit());
    }
    uint32_t line_bit() const { return 1u << line_; }
    void acknowledge() {
        bench_plan ack;
        ack.ack = line_bit();
        bus()[21] = 1;
        bench_cycle(bench_, ack);
        bus()[21] = 0;
        idle(4);
    }
    void settle() { idle(int(wsr_) + 3); }
    void put(uint32_t addr, const std::vector<uint32_t> &words) {
        write(7, addr);
        settle();
        for (uint32_t w : words) {
            write(6, w);
            settle();
        }
    }
    std::vector<uint32_t> get(uint32_t addr, int count) {
        write(7, 0x8000 | addr);
        settle();
        std::vector<uint32_t> out;
        for (int i = 0; i < count; i++) {
            out.push_back(read(6));
            settle();
        }
        return out;
    }
    // A command; true when the request line went low within the time.
    bool command(uint32_t op, uint32_t order, bool irq) {
        put(0, {op | ctrl_start | order << 6 | (irq ? ctrl_irq : 0)});
        for (int i = 0; i < 700; i++) {
            idle(1);
            if (!(bus()[18] & line_bit())) return true;
        }
        return false;
    }
    uint32_t status() { return get(1, 1)[0]; }
};
