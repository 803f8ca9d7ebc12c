// The Fire-code tasks as a generated call site reaches them: the argument
// table filled in place (408 arguments for $vFire_encode, 449 for
// $vFire_decode, 3 for $vshift_reg), vrt_call_task, and the results read back
// from the records.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "fire_reference.h"
#include "verilog/vrt_task.h"

namespace {

// Fills arguments 1..n from `bits` (one bit each, read-write, width 1) as a
// cipher call site does, and the rest up to `count` with `filler`.
void fill_call(const std::vector<uint8_t> &bits, int count, uint32_t filler) {
    // Zeroing the whole table first keeps values of an earlier, longer call out of this one.
    // Argument k lives in vrt_params[k - 1], so the last argument of a 449-argument call is index
    // 448.
    memset(vrt_params, 0, sizeof vrt_params);
    vrt_param_count = count;
    for (int i = 0; i < count; i++) {
        uint32_t v = i < int(bits.size()) ? bits[size_t(i)] : filler;
        vrt_params[i] = {.width = 1, .kind = vrt_readwrite, .value_lo = v, .value_hi = 0};
    }
    // The last decode argument is a status that takes the values 0, 1 and 2, so it needs two bits
    // where the others need one. This must follow the loop, which gives each record it fills width
    // 1.
    vrt_params[448].width = count == 449 ? 2 : 1;
    vrt_time = 0x12345;
}

// Reads n results starting at argument `first`, counted from 1. The check comes before the
// narrowing to uint8_t, which would otherwise turn a wrong value such as 0x100 into a plausible 0.
std::vector<uint8_t> args(int first, int n) {
    std::vector<uint8_t> out(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        uint32_t v = vrt_params[first - 1 + i].value_lo;
        EXPECT_LE(v, 1u) << "argument " << first + i;
        out[size_t(i)] = uint8_t(v);
    }
    return out;
}

// Decode hands the parity back inverted, so its expected value is the complement of the reference
// parity.
std::vector<uint8_t> complement(std::vector<uint8_t> v) {
    for (uint8_t &b : v)
        b ^= 1;
    return v;
}

// The records keep their widths, kinds and high words, and the inputs
// their values.
void expect_inputs_kept(const std::vector<uint8_t> &in, int count) {
    // A failed ASSERT leaves only this helper, not the test that called it. The printed number is
    // the table index, one less than the argument number.
    for (int i = 0; i < count; i++) {
        ASSERT_EQ(vrt_params[i].kind, uint32_t(vrt_readwrite)) << i;
        ASSERT_EQ(vrt_params[i].value_hi, 0u) << i;
        ASSERT_EQ(vrt_params[i].width, i == 448 ? 2u : 1u) << i;
        if (i < int(in.size())) {
            ASSERT_EQ(vrt_params[i].value_lo, in[size_t(i)]) << i;
        }
    }
}

// The layout is 184 data bits in, the same 184 bits copied to arguments 185 to 368, then 40 parity
// bits in 369 to 408. The filler alternates between 0 and 1 from block to block, so an output left
// unwritten cannot match by luck every time.
TEST(FireTasks, EncodeThroughTheDispatcherGivesTheReferenceParity) {
    fuzz_rng rng(fuzz_seed(0x656e636f6465));
    for (int n = 0; n < 300; n++) {
        std::vector<uint8_t> data = random_block(rng);
        fill_call(data, 408, n & 1);
        vrt_call_task("black_box", 204, "$vFire_encode", vrt_reason_call);
        ASSERT_EQ(args(185, 184), data) << "block " << n;
        ASSERT_EQ(args(369, 40), reference_parity(data)) << "block " << n;
        expect_inputs_kept(data, 408);
        ASSERT_EQ(vrt_param_count, 408);
    }
}

// Arguments 1 to 224 are the received word, 225 to 408 the corrected data, 409 to 448 the inverted
// parity, and 449 the status: 0 for a clean word, 1 for a corrected one. Each burst length is
// tried at each start where it fits; length 3, for instance, starts at 0 to 221.
TEST(FireTasks, DecodeThroughTheDispatcherCorrectsEveryBurst) {
    fuzz_rng rng(fuzz_seed(0x6465636f6465));
    for (int length = 0; length <= fire_window; length++) {
        for (int at = 0; at + length <= fire_coded_bits; at++) {
            std::vector<uint8_t> data = random_block(rng);
            std::vector<uint8_t> sent = reference_codeword(data);
            // Length 0 must bypass random_burst, which would set the bit at index at + length - 1,
            // here -1.
            std::vector<uint8_t> received =
                length ? xor_of(sent, random_burst(rng, at, length)) : sent;
            fill_call(received, 449, uint32_t(rng.next() & 1));
            vrt_call_task("black_box", 328, "$vFire_decode", vrt_reason_call);
            SCOPED_TRACE(testing::Message() << "length " << length << " at " << at);
            ASSERT_EQ(args(225, 184), data);
            ASSERT_EQ(args(409, 40), complement(reference_parity(data)));
            ASSERT_EQ(vrt_params[448].value_lo, length ? 1u : 0u);
            expect_inputs_kept(received, 449);
            if (length == 0) break; // one clean word per round is enough
        }
    }
}

// The filler is 1, so the zeros expected in the data and the status 2 can only appear if the task
// wrote them. An uncorrectable word still yields output: its data bits as received and its parity
// bits inverted.
TEST(FireTasks, DecodeReportsUncorrectableWords) {
    fill_call(std::vector<uint8_t>(fire_coded_bits), 449, 1);
    vrt_call_task("black_box", 421, "$vFire_decode", vrt_reason_call);
    EXPECT_EQ(vrt_params[448].value_lo, 2u);
    EXPECT_EQ(args(225, 184), std::vector<uint8_t>(fire_data_bits));
    EXPECT_EQ(args(409, 40), std::vector<uint8_t>(40, 1));
}

TEST(FireTasks, OtherReasonsAndReadOnlyArgumentsWriteNothing) {
    fuzz_rng rng(5);
    std::vector<uint8_t> data = random_block(rng);
    for (const char *task : {"$vFire_encode", "$vFire_decode"}) {
        int count = task[6] == 'e' ? 408 : 449;
        for (int32_t reason : {vrt_reason_finish, vrt_reason_end_of_compile}) {
            SCOPED_TRACE(testing::Message() << task << " reason " << reason);
            fill_call(data, count, 1);
            vrt_call_task("black_box", 1, task, reason);
            // The outputs start as all ones, and encode would copy random data over them, so a
            // stray write shows up as a 0.
            for (int i = 184; i < count; i++)
                ASSERT_EQ(vrt_params[i].value_lo, 1u) << i;
        }
        // Read-only outputs are dropped; the inputs may be read-only.
        fill_call(data, count, 1);
        for (int i = 0; i < count; i++)
            vrt_params[i].kind = vrt_readonly;
        vrt_call_task("black_box", 1, task, vrt_reason_call);
        for (int i = 184; i < count; i++)
            ASSERT_EQ(vrt_params[i].value_lo, 1u) << i;
    }
    // An argument count too small for the task: outputs beyond it stay.
    fill_call(data, 408, 1);
    // Lowered only after the table is filled, so the records past the count hold the filler 1. The
    // data copy starts at argument 185, which leaves 300 - 184 = 116 of its bits within the count.
    vrt_param_count = 300;
    vrt_call_task("black_box", 1, "$vFire_encode", vrt_reason_call);
    EXPECT_EQ(args(185, 116), std::vector<uint8_t>(data.begin(), data.begin() + 116));
    for (int i = 300; i < 408; i++)
        ASSERT_EQ(vrt_params[i].value_lo, 1u) << i;
}

TEST(FireTasks, ShiftTaskStepsOnEveryReason) {
    fuzz_rng rng(fuzz_seed(0x7368696674));
    for (int n = 0; n < 200; n++) {
        uint32_t low = uint32_t(rng.next()), high = uint32_t(rng.next());
        int32_t reason = n % 3 == 0 ? vrt_reason_call : n % 3 == 1 ? 9 : 16;
        vrt_param_count = 3;
        // A 32-bit argument is split into 16-bit halves: 0x12345678 is stored as value_lo 0x5678
        // and value_hi 0x1234.
        vrt_params[0] = {
            .width = 32, .kind = vrt_readwrite, .value_lo = low & 0xFFFF, .value_hi = low >> 16};
        vrt_params[1] = {
            .width = 32, .kind = vrt_readwrite, .value_lo = high & 0xFFFF, .value_hi = high >> 16};
        // The starting value 5 does not fit the one-bit width, so a result the task failed to
        // write stands out.
        vrt_params[2] = {.width = 1, .kind = vrt_readwrite, .value_lo = 5, .value_hi = 0};
        vrt_call_task("black_box", 1, "$vshift_reg", reason);
        int16_t out;
        // Steps low and high in place, so it has to come after the records were filled from them;
        // both sides then advance once from the same state.
        fire_shift(&low, &high, &out);
        ASSERT_EQ(vrt_params[0].value_hi << 16 | vrt_params[0].value_lo, low);
        ASSERT_EQ(vrt_params[1].value_hi << 16 | vrt_params[1].value_lo, high);
        ASSERT_EQ(vrt_params[2].value_lo, uint32_t(out));
    }
}

} // namespace
