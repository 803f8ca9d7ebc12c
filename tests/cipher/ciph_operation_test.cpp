// Whole operations of the cipher coprocessor as a DSP program runs them on
// the bus bench (the model alone and a real dogwood-g): enable and wait
// states, operand words through encadr/encdtr, a command with the
// interrupt enabled, the request line and the vector, the result words
// read back with read-ahead; Fire encodes in the four bit orders against
// the reference parity, decodes of damaged words, and the clear.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ciph_bench_fixture.h"
#include "cipher/fire.h"
#include "fire_reference.h"

namespace {

constexpr uint32_t ctrl_start = 6 << 2;
constexpr uint32_t ctrl_irq = 0x100;

// Bits into 16-bit words: element k to word k / 16, bit k % 16 counted from
// bit 0 up, or from bit 15 down.
std::vector<uint32_t> pack(const std::vector<uint8_t> &bits, int words, bool descending) {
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

TEST_P(CiphOperation, EncodeInEveryBitOrderGivesTheReferenceCodeword) {
    for (const char *type : {"dogwood-g", "dogwood-q"}) {
        SCOPED_TRACE(type);
        start(type);
        fuzz_rng rng(72);
        enable(2);
        for (uint32_t order = 0; order < 4; order++) {
            SCOPED_TRACE(testing::Message() << "bit order " << order);
            std::vector<uint8_t> data = random_block(rng);
            put(2, pack(data, 12, order & 1));
            ASSERT_TRUE(command(2, order, true)) << "no request";
            // the vector cycle acknowledges the line and takes the vector
            bench_plan p;
            p.vec_cycle = 1;
            p.ack = line_bit();
            bench_cycle(bench_, p);
            EXPECT_EQ(bench_.vector, vector_);
            acknowledge();
            EXPECT_EQ(bus()[18] & line_bit(), line_bit()) << "the acknowledge clears the request";
            EXPECT_EQ(status() & 1, 1u) << "done";
            EXPECT_EQ(get(16, 14), pack(reference_codeword(data), 14, order & 2));
        }
    }
}

TEST_P(CiphOperation, DecodeCorrectsABurstAndReportsTheUncorrectable) {
    fuzz_rng rng(73);
    enable(1);
    std::vector<uint8_t> word = reference_codeword(random_block(rng));
    struct decode_case {
        const char *name;
        std::vector<std::pair<int, int>> bursts; // (first bit, length)
        fire_status want;
    };
    const decode_case cases[] = {
        {"clean", {}, fire_clean},
        {"burst of 9", {{50, 9}}, fire_corrected},
        {"two bursts", {{10, 5}, {150, 5}}, fire_uncorrectable},
    };
    for (const decode_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rx = word;
        for (auto [at, length] : c.bursts)
            rx = xor_of(rx, random_burst(rng, at, length));
        fire_bits in, out;
        to_fire_bits(rx, &in);
        ASSERT_EQ(fire_decode(&in, &out), c.want);
        put(2, pack(rx, 14, false));
        ASSERT_TRUE(command(3, 0, true));
        acknowledge();
        // the decoder's 1 and 2 trade places in the status word
        uint32_t field = c.want == fire_corrected ? 2 : c.want == fire_uncorrectable ? 1 : 0;
        EXPECT_EQ(status() & 7, 1u | field << 1);
        if (c.want != fire_uncorrectable) {
            EXPECT_EQ(get(16, 14), pack(from_fire_bits(out, 0, 224), 14, false));
        }
    }
}

TEST_P(CiphOperation, ClearZeroesTheResultWords) {
    enable(3);
    std::vector<uint32_t> junk(16, 0xbeef);
    put(16, junk);
    EXPECT_EQ(get(16, 16), junk);
    for (uint32_t op : {0u, 1u}) {
        SCOPED_TRACE(op);
        put(16, junk);
        ASSERT_FALSE(command(op, 0, false)) << "no interrupt without its enable";
        EXPECT_EQ(get(16, 16), std::vector<uint32_t>(16, 0));
        EXPECT_EQ(status() & 1, 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Setups, CiphOperation,
                         testing::Values(ciph_setup::model, ciph_setup::device), ciph_setup_name);

} // namespace
