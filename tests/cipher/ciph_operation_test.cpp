// Whole operations of the cipher coprocessor as a DSP program runs them on
// the bus bench (the model alone and a real dogwood-g): enable and wait
// states, operand words through encadr/encdtr, a command with the
// interrupt enabled, the request line and the vector, the result words
// read back with read-ahead; Fire encodes in the four bit orders against
// the reference parity, decodes of damaged words, and the clear.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ciph_operation_fixture.h"
#include "cipher/fire.h"
#include "fire_reference.h"

namespace {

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
