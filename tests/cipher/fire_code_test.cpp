// The Fire code: the design's own vectors, the parity against libosmocoding,
// and the decoder over every correctable burst, clean codewords and
// uncorrectable patterns.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cipher/fire_tasks.h"
#include "../case_name.h"
#include "fire_reference.h"
#include "verilog/vrt_task.h"

namespace {

// Checks the Fire encoder, decoder and shift register in two ways. Fixed vectors render each
// result as text and compare it with an expected string. The other tests draw random blocks, take
// codewords from the reference encoder and pass them, with or without added errors, through the
// code under test. A codeword here is 184 data bits and 40 parity bits, and the parity is
// complemented. The decoder hands the parity part back with its bits flipped, which the
// comparisons allow for.
std::string bits_text(const std::vector<uint8_t> &v) {
    std::string s;
    for (uint8_t b : v)
        s += char('0' + b);
    return s;
}

// The output starts at 7, which is neither bit value, so a shift that failed to write it would
// show up in the text.
std::string shift_text(uint32_t low, uint32_t high) {
    int16_t out = 7;
    fire_shift(&low, &high, &out);
    char buf[64];
    snprintf(buf, sizeof buf, "out %d low %08x high %08x", out, low, high);
    return buf;
}

// Parity and tail of a block whose data bits are 0 but for those listed.
std::string encode_text(std::initializer_list<int> ones) {
    auto data = std::make_unique<fire_bits>();
    auto code = std::make_unique<fire_bits>();
    data->count = fire_data_bits;
    for (int i = 0; i < fire_data_bits; i++)
        data->elem[i] = 0;
    for (int i : ones)
        data->elem[i] = 1;
    fire_encode(data.get(), code.get());
    // Reads 44 elements from the end of the data: 40 parity bits and the 4 tail bits. The count
    // printed after them is therefore 184 + 44 = 228.
    return bits_text(from_fire_bits(*code, fire_data_bits, 44)) + " count " +
           std::to_string(code->count);
}

// $vshift_reg through the dispatcher: arguments 1 and 2 as 16-bit halves.
std::string shift_task_text(uint32_t lo1, uint32_t hi1, uint32_t lo2, uint32_t hi2) {
    // The dispatcher takes its arguments from the global parameter table, so the count and all
    // three entries must be filled before the call, and the results are read back from the same
    // entries. Argument 3 starts at 9 so that a missing write is visible.
    vrt_param_count = 3;
    vrt_params[0] = {.width = 32, .kind = vrt_readwrite, .value_lo = lo1, .value_hi = hi1};
    vrt_params[1] = {.width = 32, .kind = vrt_readwrite, .value_lo = lo2, .value_hi = hi2};
    vrt_params[2] = {.width = 1, .kind = vrt_readwrite, .value_lo = 9, .value_hi = 0};
    vrt_call_task("black_box", 1, "$vshift_reg", vrt_reason_call);
    char buf[96];
    // The width 4 is only a minimum, so a half that came back with bits above 15 would print more
    // digits and fail the comparison.
    snprintf(buf, sizeof buf, "arg1 %04x:%04x arg2 %04x:%04x arg3 %u", vrt_params[0].value_hi,
             vrt_params[0].value_lo, vrt_params[1].value_hi, vrt_params[1].value_lo,
             vrt_params[2].value_lo);
    return buf;
}

// The parity expected of d(183) alone: ones but for p13, p16, p22, p36, p39.
std::string d183_parity() {
    // Zero data gives all-one parity, so each 0 here marks a place where the uncomplemented
    // remainder has a 1. Index i stands for x^(39-i): 13, 16, 22, 36 and 39 are x^26, x^23, x^17,
    // x^3 and 1, the lower terms of (x^23+1)(x^17+x^3+1).
    std::string p(40, '1');
    for (int i : {13, 16, 22, 36, 39})
        p[size_t(i)] = '0';
    return p + "0000 count 228";
}

// The run member is a plain function pointer, so the lambdas in the table cannot capture anything.
struct vector_case {
    const char *what;
    std::string (*run)();
    std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// vector_case. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const vector_case &c, std::ostream *os) {
    *os << c.what;
}

// The 40-bit register lies in bits 0 to 27 of the low word and bits 20 to 31 of the high word, so
// R39 is bit 31 of the high word. In the overlap case, 0x10001 and 0x0800 join to 0x08010001: bit
// 16 of the lower half lands in the upper half, and the shift gives 0x00020002 with bit 20 set in
// the high word.
const vector_case vector_cases[] = {
    {"shift moves bit 27 of the low part into bit 20 of the high part",
     [] { return shift_text(0x08000000, 0); }, "out 0 low 00000000 high 00100000"},
    {"shift sends out R39", [] { return shift_text(0, 0x80000000); },
     "out 1 low 00000000 high 00000000"},
    {"shift of a full register", [] { return shift_text(0x0FFFFFFF, 0xFFF00000); },
     "out 1 low 0ffffffe high fff00000"},
    {"shift carries the bits outside the register",
     [] { return shift_text(0xF0000001, 0x000FFFFF); }, "out 0 low e0000002 high 001ffffe"},
    {"zero data gives all-one parity and a zero tail", [] { return encode_text({}); },
     std::string(40, '1') + "0000 count 228"},
    {"d(183) alone", [] { return encode_text({183}); }, d183_parity()},
    {"$vshift_reg joins and splits 16-bit halves", [] { return shift_task_text(0, 0x0800, 0, 0); },
     "arg1 0000:0000 arg2 0010:0000 arg3 0"},
    {"$vshift_reg sends out R39", [] { return shift_task_text(0x0001, 0, 0, 0x8000); },
     "arg1 0000:0002 arg2 0000:0000 arg3 1"},
    {"$vshift_reg joins halves that overlap", [] { return shift_task_text(0x10001, 0x0800, 0, 0); },
     "arg1 0002:0002 arg2 0010:0000 arg3 0"},
};

class FireVectorTest : public testing::TestWithParam<vector_case> {};

TEST_P(FireVectorTest, GivesTheDesignsResult) {
    EXPECT_EQ(GetParam().run(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Vectors, FireVectorTest, testing::ValuesIn(vector_cases), case_name());

// Vectors of 16 KB each: kept off the stack of the test bodies.
struct fire_work {
    fire_bits data, code, received, result;
};

TEST(FireCode, ParityMatchesLibosmocoding) {
    auto w = std::make_unique<fire_work>();
    fuzz_rng rng(fuzz_seed(0x66697265));
    for (int n = 0; n < 400; n++) {
        std::vector<uint8_t> data = random_block(rng);
        to_fire_bits(data, &w->data);
        fire_encode(&w->data, &w->code);
        ASSERT_EQ(from_fire_bits(w->code, 0, fire_coded_bits), reference_codeword(data))
            << "block " << n;
        // The reference codeword ends after the parity, so the four tail bits need a check of
        // their own.
        ASSERT_EQ(bits_text(from_fire_bits(w->code, fire_coded_bits, 4)), "0000");
    }
}

TEST(FireCode, ElementsCountByTheirLowBit) {
    auto w = std::make_unique<fire_work>();
    fuzz_rng rng(3);
    std::vector<uint8_t> data = random_block(rng);
    to_fire_bits(data, &w->data);
    // Or-ing in 2, -4 or 0x100 leaves bit 0 alone but makes the elements large or negative, so
    // code that tested for non-zero or for equality with 1 would fail.
    for (int i = 0; i < fire_data_bits; i++)
        w->data.elem[i] = int16_t(w->data.elem[i] | (i % 3 == 0 ? 2 : i % 3 == 1 ? -4 : 0x100));
    w->data.elem[fire_data_bits] = 1; // beyond the data: enters as 0
    fire_encode(&w->data, &w->code);
    EXPECT_EQ(from_fire_bits(w->code, 0, fire_coded_bits), reference_codeword(data));

    std::vector<uint8_t> word = reference_codeword(data);
    to_fire_bits(word, &w->received);
    for (int i = 0; i < fire_coded_bits; i++)
        w->received.elem[i] = int16_t(w->received.elem[i] | 6);
    EXPECT_EQ(fire_decode(&w->received, &w->result), fire_clean);
    EXPECT_EQ(from_fire_bits(w->result, 0, fire_data_bits), data);
}

// Decodes `sent` with `error` added; the status, and whether the result is
// the data sent with its parity part complemented.
struct decoded {
    fire_status status;
    bool as_sent;
};

// Expects a codeword in `sent`, since the parity is compared with its complement. The comparison
// covers all 224 elements although the result's count is only 184: the decoder also fills the
// parity elements beyond the count.
decoded decode_with(fire_work &w, const std::vector<uint8_t> &sent,
                    const std::vector<uint8_t> &error) {
    to_fire_bits(xor_of(sent, error), &w.received);
    decoded d{.status = fire_decode(&w.received, &w.result), .as_sent = true};
    for (int i = 0; i < fire_coded_bits; i++)
        d.as_sent &=
            w.result.elem[i] == (i < fire_data_bits ? sent[size_t(i)] : sent[size_t(i)] ^ 1);
    EXPECT_EQ(w.result.count, fire_data_bits);
    return d;
}

TEST(FireCode, EveryBurstUpToTwelveBitsIsCorrected) {
    auto w = std::make_unique<fire_work>();
    fuzz_rng rng(fuzz_seed(0x6275727374));
    for (int length = 1; length <= fire_window; length++) {
        // The bound keeps the whole burst inside the word: a burst of 12 bits starts at 212 at the
        // latest. Over all lengths this makes 2622 decodes.
        for (int at = 0; at + length <= fire_coded_bits; at++) {
            std::vector<uint8_t> sent = reference_codeword(random_block(rng));
            decoded d = decode_with(*w, sent, random_burst(rng, at, length));
            ASSERT_EQ(d.status, fire_corrected) << "length " << length << " at " << at;
            ASSERT_TRUE(d.as_sent) << "length " << length << " at " << at;
        }
    }
}

TEST(FireCode, EveryTwelveBitPatternIsCorrected) {
    auto w = std::make_unique<fire_work>();
    fuzz_rng rng(fuzz_seed(0x7061747465726e));
    std::vector<uint8_t> sent = reference_codeword(random_block(rng));
    // The starts cover the first bits, the middle of the data, a burst across the data and parity
    // border (178 to 189), the first parity bits and the last twelve bits.
    for (int at : {0, 90, 178, 184, 212}) {
        for (uint32_t inside = 0; inside < 1024; inside++) {
            std::vector<uint8_t> error(fire_coded_bits);
            // Both end bits are always set, which fixes the width at twelve, and `inside` supplies
            // the ten bits between them. For example, inside = 5 sets at + 1 and at + 3.
            error[size_t(at)] = error[size_t(at + 11)] = 1;
            for (int b = 0; b < 10; b++)
                error[size_t(at + 1 + b)] = uint8_t(inside >> b & 1);
            decoded d = decode_with(*w, sent, error);
            ASSERT_EQ(d.status, fire_corrected) << "at " << at << " pattern " << inside;
            ASSERT_TRUE(d.as_sent) << "at " << at << " pattern " << inside;
        }
    }
}

TEST(FireCode, CodewordsDecodeClean) {
    auto w = std::make_unique<fire_work>();
    fuzz_rng rng(fuzz_seed(0x636c65616e));
    std::vector<uint8_t> none(fire_coded_bits);
    for (int n = 0; n < 200; n++) {
        decoded d = decode_with(*w, reference_codeword(random_block(rng)), none);
        ASSERT_EQ(d.status, fire_clean);
        ASSERT_TRUE(d.as_sent);
    }
    // The codeword of zero data decodes to all zeros.
    decoded d = decode_with(*w, reference_codeword(std::vector<uint8_t>(fire_data_bits)), none);
    // That codeword is 184 zeros and 40 ones, and flipping its parity part leaves only zeros.
    EXPECT_EQ(d.status, fire_clean);
    for (int i = 0; i < fire_coded_bits; i++)
        EXPECT_EQ(w->result.elem[i], 0) << i;
}

TEST(FireCode, WiderPatternsAreUncorrectable) {
    auto w = std::make_unique<fire_work>();
    fuzz_rng rng(fuzz_seed(0x7769646572));
    std::vector<uint8_t> thirteen(fire_coded_bits), two(fire_coded_bits);
    for (int i = 50; i <= 62; i++)
        thirteen[size_t(i)] = 1;
    // Only two bits are wrong, but they span 184 positions, so no twelve-bit window holds both.
    two[0] = two[183] = 1;
    const std::vector<uint8_t> zero_data(fire_data_bits);
    struct {
        const char *what;
        std::vector<uint8_t> received;
    } cases[] = {
        {"13 bits at 50-62", xor_of(reference_codeword(random_block(rng)), thirteen)},
        {"errors at 0 and 183", xor_of(reference_codeword(random_block(rng)), two)},
        {"the all-zero word", std::vector<uint8_t>(fire_coded_bits)},
    };
    // The all-zero word belongs here because zero data has all-one parity: it differs from that
    // codeword in all 40 parity bits.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        to_fire_bits(c.received, &w->received);
        EXPECT_EQ(fire_decode(&w->received, &w->result), fire_uncorrectable);
        // The result is the received word with its parity part complemented.
        for (int i = 0; i < fire_coded_bits; i++)
            ASSERT_EQ(w->result.elem[i], c.received[size_t(i)] ^ (i >= fire_data_bits)) << i;
        EXPECT_EQ(w->result.count, fire_data_bits);
    }
}

// A pattern wider than the window that is a burst plus a codeword of the
// underlying linear code has the burst's syndrome: the decoder "corrects"
// it to another codeword and cannot tell.
TEST(FireCode, BurstPlusCodewordIsMiscorrectedUnnoticed) {
    auto w = std::make_unique<fire_work>();
    fuzz_rng rng(fuzz_seed(0x6d6973));
    std::vector<uint8_t> data = random_block(rng);
    std::vector<uint8_t> other = random_block(rng);
    // Complemented parity means that the xor of two codewords is not itself a codeword. Using the
    // codeword of zero data as one of the two cancels the complement and leaves the data of
    // `other` with its plain parity.
    std::vector<uint8_t> linear =
        xor_of(reference_codeword(other), reference_codeword(std::vector<uint8_t>(fire_data_bits)));
    std::vector<uint8_t> error = xor_of(linear, random_burst(rng, 100, 7));
    decoded d = decode_with(*w, reference_codeword(data), error);
    EXPECT_EQ(d.status, fire_corrected);
    EXPECT_FALSE(d.as_sent);
    // The received word equals the codeword of data xor other plus the 7-bit burst. The decoder
    // removes the burst and reports success, but returns the data of that other codeword.
    EXPECT_EQ(from_fire_bits(w->result, 0, fire_data_bits), xor_of(data, other));
}

} // namespace
