// The cipher model's Fire task call sites on a 204-word block B: the codes
// they leave in the result words (checked against libosmocoding), where
// each argument lives, what they leave alone, and what they do when the
// task writes nothing or odd values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cipher/ciph_calls.h"
#include "cipher/ciph_instance.h"
#include "fire_reference.h"
#include "verilog/vrt_task.h"

namespace {

// The register-file words as the sites bind them, written out again here.
constexpr int opnd_words[14] = {115, 116, 121, 122, 123, 124, 125,
                                126, 127, 128, 117, 118, 119, 120};
constexpr int res_words[14] = {129, 130, 137, 138, 139, 140, 141,
                               142, 143, 144, 131, 132, 133, 134};

struct site_case {
    const char *name;
    ciph_call_fn call;
    bool decode;
    int line;
    bool in_desc;  // the first argument of a word is its bit 15
    bool out_desc; //
};

// clang-format off
const site_case sites[16] = {
    {"ciph_encode_call_1a", ciph_encode_call_1a, false, 204, false, false},
    {"ciph_encode_call_2a", ciph_encode_call_2a, false, 232, true,  false},
    {"ciph_encode_call_3a", ciph_encode_call_3a, false, 260, false, true},
    {"ciph_encode_call_4a", ciph_encode_call_4a, false, 288, true,  true},
    {"ciph_decode_call_1a", ciph_decode_call_1a, true,  328, false, false},
    {"ciph_decode_call_2a", ciph_decode_call_2a, true,  359, true,  false},
    {"ciph_decode_call_3a", ciph_decode_call_3a, true,  390, false, true},
    {"ciph_decode_call_4a", ciph_decode_call_4a, true,  421, true,  true},
    {"ciph_encode_call_1b", ciph_encode_call_1b, false, 204, false, false},
    {"ciph_encode_call_2b", ciph_encode_call_2b, false, 232, true,  false},
    {"ciph_encode_call_3b", ciph_encode_call_3b, false, 260, false, true},
    {"ciph_encode_call_4b", ciph_encode_call_4b, false, 288, true,  true},
    {"ciph_decode_call_1b", ciph_decode_call_1b, true,  328, false, false},
    {"ciph_decode_call_2b", ciph_decode_call_2b, true,  359, true,  false},
    {"ciph_decode_call_3b", ciph_decode_call_3b, true,  390, false, true},
    {"ciph_decode_call_4b", ciph_decode_call_4b, true,  421, true,  true},
};
// clang-format on

constexpr int encode_site = 0, decode_site = 4; // sites[] offsets of the 1a members

int bit_of(int k, bool desc) {
    return desc ? 15 - k % 16 : k % 16;
}

// n bits of the words in argument order.
std::vector<uint8_t> get_bits(const std::vector<uint32_t> &b, const int *words, int n, bool desc) {
    std::vector<uint8_t> out(static_cast<size_t>(n));
    for (int k = 0; k < n; k++)
        out[size_t(k)] = uint8_t(b[size_t(words[k / 16])] >> bit_of(k, desc) & 1);
    return out;
}

void put_bits(std::vector<uint32_t> &b, const int *words, const std::vector<uint8_t> &bits,
              bool desc) {
    for (size_t k = 0; k < bits.size(); k++) {
        uint32_t &w = b[size_t(words[k / 16])];
        uint32_t mask = uint32_t(1) << bit_of(int(k), desc);
        w = bits[k] & 1 ? w | mask : w & ~mask;
    }
}

std::vector<uint8_t> complement(std::vector<uint8_t> v) {
    for (uint8_t &x : v)
        x ^= 1;
    return v;
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A model instance of random words, and its state before a call.
struct instance {
    std::vector<uint32_t> a, b, c, d;
    instance() : a(ciph_a_words), b(ciph_b_words), c(ciph_c_words), d(ciph_d_words) {}
    void randomise(fuzz_rng &rng) {
        for (std::vector<uint32_t> *blk : {&a, &b, &c, &d})
            for (uint32_t &w : *blk)
                w = uint32_t(rng.next());
    }
    void call(ciph_call_fn f, int32_t reason) { f(reason, a.data(), b.data(), c.data(), d.data()); }
};

// Blocks A, C and D, which no site touches, compared whole.
void expect_others_kept(const instance &now, const instance &before) {
    EXPECT_EQ(now.a, before.a);
    EXPECT_EQ(now.c, before.c);
    EXPECT_EQ(now.d, before.d);
}

class CiphCalls : public testing::Test {
  protected:
    void SetUp() override { vrt_report_hook = nullptr; }
};

TEST_F(CiphCalls, BindingTableListsTheSitesInTheOrderTheyAreAllCalled) {
    for (int i = 0; i < ciph_call_count; i++) {
        const ciph_call_row &row = ciph_call_sites[i];
        const site_case &s = sites[i];
        SCOPED_TRACE(s.name);
        EXPECT_STREQ(row.name, s.name);
        EXPECT_EQ(row.call, s.call);
        EXPECT_EQ(row.task, s.decode ? ciph_task_decode : ciph_task_encode);
        EXPECT_EQ(row.line, s.line);
        EXPECT_EQ(row.selector, (s.in_desc ? 1 : 0) | (s.out_desc ? 2 : 0));
        EXPECT_EQ(row.copy, i / 8);
        EXPECT_EQ(ciph_call_index(row.copy, row.task, row.selector), i);
    }
}

TEST_F(CiphCalls, EncodeSitesLeaveTheCodewordInTheirOwnBitOrder) {
    fuzz_rng rng(fuzz_seed(0x656e63));
    for (const site_case &s : sites) {
        if (s.decode) continue;
        SCOPED_TRACE(s.name);
        for (int round = 0; round < 25; round++) {
            instance m;
            m.randomise(rng);
            instance before = m;
            std::vector<uint8_t> data = get_bits(m.b, opnd_words, fire_data_bits, s.in_desc);
            m.call(s.call, vrt_reason_call);

            std::vector<uint8_t> codeword = reference_codeword(data);
            ASSERT_EQ(get_bits(m.b, res_words, fire_coded_bits, s.out_desc), codeword);
            // Everything but bits 0-15 of the result words is as before: the
            // operands, the other half of B[118], B[119], B[120], B[135],
            // B[136], B[108] and bits 16-31 everywhere.
            std::vector<uint32_t> expected = before.b;
            put_bits(expected, res_words, codeword, s.out_desc);
            ASSERT_EQ(m.b, expected);
            expect_others_kept(m, before);
            ASSERT_EQ(vrt_param_count, 408);
            ASSERT_EQ(vrt_time, m.b[0]);
        }
    }
}

// Errors to inject into a codeword: none, bursts of every length the
// decoder corrects, and patterns it cannot.
struct damage {
    const char *what;
    int at, length; // a burst; length 0: none
    int second;     // a second single error, or -1
    uint32_t status;
};

const damage damages[] = {
    {"clean", 0, 0, -1, 0},
    {"one bit at 0", 0, 1, -1, 1},
    {"one bit at 223", 223, 1, -1, 1},
    {"burst of 5 in the data", 70, 5, -1, 1},
    {"burst of 12 at 0", 0, 12, -1, 1},
    {"burst of 12 across data and parity", 178, 12, -1, 1},
    {"burst of 12 at the end", 212, 12, -1, 1},
    {"burst of 13", 50, 13, -1, 2},
    {"errors at 0 and 183", 0, 1, 183, 2},
};

TEST_F(CiphCalls, DecodeSitesCorrectBurstsAndStoreTheStatusWhole) {
    fuzz_rng rng(fuzz_seed(0x646563));
    for (const site_case &s : sites) {
        if (!s.decode) continue;
        for (const damage &dmg : damages) {
            SCOPED_TRACE(testing::Message() << s.name << ", " << dmg.what);
            instance m;
            m.randomise(rng);
            std::vector<uint8_t> data = random_block(rng);
            std::vector<uint8_t> received = reference_codeword(data);
            if (dmg.length) received = xor_of(received, random_burst(rng, dmg.at, dmg.length));
            if (dmg.second >= 0) received[size_t(dmg.second)] ^= 1;
            put_bits(m.b, opnd_words, received, s.in_desc);
            instance before = m;
            m.call(s.call, vrt_reason_call);

            // Corrected: the data and the complement of the sent parity;
            // uncorrectable: the received word with its parity complemented.
            std::vector<uint8_t> result =
                dmg.status == 2
                    ? concat(
                          std::vector<uint8_t>(received.begin(), received.begin() + 184),
                          complement(std::vector<uint8_t>(received.begin() + 184, received.end())))
                    : concat(data, complement(reference_parity(data)));
            std::vector<uint32_t> expected = before.b;
            put_bits(expected, res_words, result, s.out_desc);
            expected[108] = dmg.status;
            ASSERT_EQ(m.b, expected);
            expect_others_kept(m, before);
            ASSERT_EQ(vrt_param_count, 449);
            ASSERT_EQ(vrt_time, m.b[0]);
        }
    }
}

// Where an argument comes from: the one bit set in an otherwise cleared
// block B, and the argument that carries it (0: none does).
struct placement {
    int site; // index into sites[]
    int word, bit;
    int arg;
};

// clang-format off
const placement placements[] = {
    {0,  115, 0,  1},   {1,  115, 15, 1},   {1,  115, 0,  16},
    {3,  115, 15, 1},   {2,  115, 0,  1},
    {0,  118, 7,  184}, {1,  118, 8,  184}, {3,  118, 8,  184},
    {0,  118, 8,  0},   {1,  118, 7,  0},   {2,  118, 15, 0},
    {0,  119, 0,  0},   {9,  120, 15, 0},   {0,  135, 0,  0},   {11, 136, 15, 0},
    {0,  129, 0,  185}, {1,  129, 0,  185}, {3,  129, 15, 185},
    {0,  134, 15, 408}, {3,  134, 0,  408}, {10, 134, 0,  408},
    {5,  115, 15, 1},   {6,  115, 15, 16},  {5,  121, 15, 33},
    {7,  117, 15, 161}, {4,  117, 0,  161}, {12, 117, 0,  161},
    {4,  120, 15, 224}, {7,  120, 0,  224}, {13, 120, 0,  224},
    {4,  129, 0,  225}, {5,  129, 0,  225}, {6,  129, 15, 225}, {15, 129, 15, 225},
    {4,  134, 15, 448}, {6,  134, 0,  448}, {14, 134, 0,  448},
    {4,  135, 0,  0},   {7,  136, 15, 0},
};
// clang-format on

TEST_F(CiphCalls, EachArgumentComesFromItsOwnBit) {
    for (const placement &p : placements) {
        const site_case &s = sites[p.site];
        SCOPED_TRACE(testing::Message() << s.name << " B[" << p.word << "] bit " << p.bit);
        instance m;
        m.b[size_t(p.word)] = uint32_t(1) << p.bit;
        // The task writes nothing for reason 9: the records keep the fill.
        m.call(s.call, vrt_reason_finish);
        int bits = s.decode ? 448 : 408;
        for (int n = 1; n <= bits; n++)
            ASSERT_EQ(vrt_params[n - 1].value_lo, n == p.arg ? 1u : 0u) << "argument " << n;
    }
}

TEST_F(CiphCalls, StatusArgumentIsBitsZeroAndOneOfItsWord) {
    for (int i = decode_site; i < decode_site + 4; i++) {
        instance m;
        m.b[108] = 0xFFFFFFFE;
        m.call(sites[i].call, vrt_reason_finish);
        EXPECT_EQ(vrt_params[448].value_lo, 2u);
        EXPECT_EQ(vrt_params[448].width, 2u);
        EXPECT_EQ(m.b[108], 2u); // bits 2-31 cleared
    }
}

// What a reason-3 call leaves in one result word, from data with at most
// one bit set.
struct landing {
    int site;
    int data_bit; // -1: all data 0
    int word;
    uint32_t bits; // bits 0-15 of the word
};

// clang-format off
const landing landings[] = {
    // All-zero data: the 40 parity bits are 1 and fill the free half of B[132].
    {0,  -1, 132, 0xFF00}, {1,  -1, 132, 0xFF00}, {2,  -1, 132, 0x00FF}, {3, -1, 132, 0x00FF},
    {8,  -1, 132, 0xFF00}, {10, -1, 132, 0x00FF}, {0,  -1, 133, 0xFFFF}, {3, -1, 134, 0xFFFF},
    // Data element 0 is code element 0, argument 185 or 225.
    {0,  0, 129, 0x0001}, {1,  0, 129, 0x0001}, {2,  0, 129, 0x8000}, {11, 0, 129, 0x8000},
    {4,  0, 129, 0x0001}, {5,  0, 129, 0x0001}, {6,  0, 129, 0x8000}, {15, 0, 129, 0x8000},
    // Data element 183: B[132] bit 7 (ascending output) or 8 (descending).
    {0, 183, 132, 0xFF80}, {3, 183, 132, 0x01FF},
};
// clang-format on

TEST_F(CiphCalls, CodeBitsLandInTheOutputOrder) {
    for (const landing &l : landings) {
        const site_case &s = sites[l.site];
        SCOPED_TRACE(testing::Message() << s.name << " data bit " << l.data_bit);
        instance m;
        std::vector<uint8_t> data(fire_data_bits);
        if (l.data_bit >= 0) data[size_t(l.data_bit)] = 1;
        put_bits(m.b, opnd_words, s.decode ? reference_codeword(data) : data, s.in_desc);
        m.call(s.call, vrt_reason_call);
        EXPECT_EQ(m.b[size_t(l.word)], l.bits);
    }
}

// A stand-in task that checks the records it is handed and answers every
// argument with 2 or 3 (bit 0 alternating) and the status with a wide word.
struct seen_call {
    int32_t count;
    uint32_t time;
    bool records_ok;
};
seen_call seen;
constexpr uint32_t wide_status = 0xABCD0005;

int odd_values_task(int32_t, int32_t) {
    seen.count = vrt_param_count;
    seen.time = vrt_time;
    seen.records_ok = true;
    for (int n = 1; n <= vrt_param_count; n++) {
        const vrt_param &p = vrt_params[n - 1];
        bool status = n == 449;
        if (p.width != (status ? 2u : 1u) || p.kind != vrt_readwrite || p.value_hi != 0 ||
            p.value_lo > (status ? 3u : 1u))
            seen.records_ok = false;
        vrt_putp(n, status ? wide_status : 2 + uint32_t(n & 1));
    }
    return 0;
}

constexpr vrt_task_cell odd_table[] = {
    {.type = vrt_user_task,
     .calltf = odd_values_task,
     .misctf = odd_values_task,
     .name = "$vFire_encode"},
    {.type = vrt_user_task,
     .calltf = odd_values_task,
     .misctf = odd_values_task,
     .name = "$vFire_decode"},
    {.type = 0},
};

TEST_F(CiphCalls, OnlyBitZeroOfAReturnedValueCounts) {
    fuzz_rng rng(fuzz_seed(0x6f6464));
    for (int i = 0; i < ciph_call_count; i++) {
        const site_case &s = sites[i];
        SCOPED_TRACE(s.name);
        instance m;
        m.randomise(rng);
        std::vector<uint32_t> before = m.b;
        seen = {};
        ciph_call_through(odd_table, ciph_call_sites[i], vrt_reason_call, m.b.data());
        EXPECT_EQ(seen.count, s.decode ? 449 : 408);
        EXPECT_EQ(seen.time, before[0]);
        EXPECT_TRUE(seen.records_ok);

        // Odd arguments came back as 3 (set), even ones as 2 (cleared).
        int inputs = s.decode ? 224 : 184;
        std::vector<uint8_t> in(static_cast<size_t>(inputs)), out(224);
        for (int k = 0; k < inputs; k++)
            in[size_t(k)] = uint8_t((k + 1) & 1);
        for (int k = 0; k < 224; k++)
            out[size_t(k)] = uint8_t((inputs + k + 1) & 1);
        std::vector<uint32_t> expected = before;
        put_bits(expected, opnd_words, in, s.in_desc);
        put_bits(expected, res_words, out, s.out_desc);
        if (s.decode) expected[108] = wide_status;
        EXPECT_EQ(m.b, expected);
    }
}

TEST_F(CiphCalls, OtherReasonsLeaveBlockBAsItWas) {
    fuzz_rng rng(fuzz_seed(0x6d697363));
    for (int32_t reason : {vrt_reason_finish, vrt_reason_end_of_compile}) {
        for (const site_case &s : sites) {
            SCOPED_TRACE(testing::Message() << s.name << " reason " << reason);
            instance m;
            m.randomise(rng);
            instance before = m;
            m.call(s.call, reason);
            std::vector<uint32_t> expected = before.b;
            if (s.decode) expected[108] &= 3; // the status goes back as a whole word
            EXPECT_EQ(m.b, expected);
            expect_others_kept(m, before);
            EXPECT_EQ(vrt_param_count, s.decode ? 449 : 408);
            EXPECT_EQ(vrt_time, m.b[0]);
        }
    }
}

TEST_F(CiphCalls, AllTasksWithFinishOrCompileKeepTheRegisterFile) {
    fuzz_rng rng(fuzz_seed(0x616c6c));
    for (int32_t reason : {vrt_reason_end_of_compile, vrt_reason_finish}) {
        instance m;
        m.randomise(rng);
        m.b[108] = 0xFFFF0002;
        instance before = m;
        ciph_call_all_tasks(reason, m.a.data(), m.b.data(), m.c.data(), m.d.data());
        for (int w = 0; w < ciph_reg_file_words; w++)
            EXPECT_EQ(m.b[ciph_reg_file[w]], before.b[ciph_reg_file[w]]) << "register " << w;
        std::vector<uint32_t> expected = before.b;
        expected[108] = 2; // the decoder status keeps its two bits
        EXPECT_EQ(m.b, expected);
        expect_others_kept(m, before);
        EXPECT_EQ(vrt_param_count, 449); // the last site is a decode site
    }
}

TEST_F(CiphCalls, AnEncodeLeavesTheDecodersLastRecordsAlone) {
    fuzz_rng rng(fuzz_seed(0x726563));
    instance m;
    m.randomise(rng);
    m.call(ciph_decode_call_3a, vrt_reason_call);
    std::vector<vrt_param> tail(vrt_params + 408, vrt_params + 449);
    m.randomise(rng);
    m.call(ciph_encode_call_2b, vrt_reason_call);
    EXPECT_EQ(vrt_param_count, 408);
    for (int i = 0; i < 41; i++) {
        const vrt_param &p = vrt_params[408 + i];
        EXPECT_EQ(p.value_lo, tail[size_t(i)].value_lo) << "record " << 409 + i;
        EXPECT_EQ(p.width, tail[size_t(i)].width) << "record " << 409 + i;
    }
}

std::vector<std::string> reports;
void collect(FILE *, const char *text) {
    reports.push_back(text);
}

TEST_F(CiphCalls, WithoutTheTaskInTheTableTheBlockStaysAsRead) {
    // A row whose name only starts like the task's does not match.
    constexpr vrt_task_cell near_table[] = {
        {.type = vrt_user_task,
         .calltf = odd_values_task,
         .misctf = odd_values_task,
         .name = "$vFire_encode_"},
        {.type = 0},
    };
    fuzz_rng rng(fuzz_seed(0x6d697373));
    vrt_report_hook = collect;
    for (int i = 0; i < ciph_call_count; i++) {
        const site_case &s = sites[i];
        SCOPED_TRACE(s.name);
        instance m;
        m.randomise(rng);
        std::vector<uint32_t> expected = m.b;
        if (s.decode) expected[108] &= 3;
        reports.clear();
        ciph_call_through(near_table, ciph_call_sites[i], vrt_reason_call, m.b.data());
        EXPECT_EQ(m.b, expected);
        std::string task = s.decode ? "$vFire_decode" : "$vFire_encode";
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], "\"black_box\", " + std::to_string(s.line) +
                                  ": Warning: Can't find user-defined PLI task, \"" + task +
                                  "\".\n");
    }
    vrt_report_hook = nullptr;
}

} // namespace
