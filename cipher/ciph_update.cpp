// The cipher model's update phase, the last evaluator of slots 0 and 23:
// the clocked logic parks each next value in a pending pair of block A
// (value A[k], flag A[k+1]); this phase first registers the access
// selects on rising access clocks (pairs 334 and 336), then stores every
// flagged pair into its register in ascending pair order and clears the
// flag.  Of two pairs that assign one register in one evaluation the
// higher one wins.
//
// Store rule: a register that is the low bits of its word gets the whole
// word (the value masked to its width, the bits above cleared); a field
// inside a word (status bit 0, status bits 1-2, one bit of op_pending)
// changes only its bits.  Pair 57 carries the address register and the
// read-ahead bit together, through the scratch word A[55].
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cipher/ciph_model.h"
#include "cipher/ciph_signals.h"

namespace {

enum pair_target : uint8_t {
    to_b,      // a word of block B
    to_d,      // a word of block D (encen, encwsr, encdtr)
    to_address // pair 57: reg_addr and read_ahead
};

struct pair_row {
    uint16_t pair;
    pair_target target;
    uint8_t word;  // in its block
    uint8_t shift; // field position; 0 for a whole word
    uint8_t width;
    bool field; // only the field's bits change
};

constexpr int pair_rows_max = 164;

struct pair_table {
    pair_row rows[pair_rows_max];
    int count;
};

struct table_builder {
    pair_table t{};
    constexpr void whole(int pair, pair_target target, int word, int width) {
        t.rows[t.count++] = {.pair = uint16_t(pair),
                             .target = target,
                             .word = uint8_t(word),
                             .shift = 0,
                             .width = uint8_t(width),
                             .field = false};
    }
    constexpr void field(int pair, int word, int shift, int width) {
        t.rows[t.count++] = {.pair = uint16_t(pair),
                             .target = to_b,
                             .word = uint8_t(word),
                             .shift = uint8_t(shift),
                             .width = uint8_t(width),
                             .field = true};
    }
    // Register-file words first .. first + count - 1 from pair `pair` on.
    constexpr void file_words(int pair, int first, int count) {
        for (int i = 0; i < count; i++)
            whole(pair + 2 * i, to_b, ciph_reg_file[first + i], 16);
    }
};

constexpr int w_strobe_n = 86, w_irq = 25, w_wait = 93, w_valid = 91, w_state = 92;
constexpr int w_addr = 94, w_ahead = 95, w_done_n = 85, w_op_done = 111, w_pending = 109;
constexpr int w_count = 107, w_order = 114, w_dec = 108, w_busy = 146, w_strobe_q = 112;
constexpr int w_status = 147, w_wsel_q = 188, w_rsel_q = 198;

// The pairs in the order of service (pair 0 apart: slot 23 serves it first).
constexpr pair_table make_pairs() {
    table_builder b;
    for (int p : {3, 5, 7})
        b.whole(p, to_b, w_strobe_n, 1);
    b.whole(9, to_b, w_irq, 1);
    b.whole(11, to_b, w_wait, 4);
    b.whole(13, to_b, w_valid, 1);
    b.whole(15, to_b, w_irq, 1);
    b.whole(17, to_b, w_irq, 1);
    b.whole(19, to_b, w_valid, 1);
    b.whole(21, to_b, w_valid, 1);
    b.whole(23, to_b, w_wait, 4);
    b.whole(25, to_b, w_wait, 4);
    for (int p = 27; p <= 49; p += 2)
        b.whole(p, to_b, w_state, 2);
    b.whole(51, to_b, w_addr, 7);
    b.whole(53, to_b, w_ahead, 1);
    b.whole(57, to_address, 0, 8);
    b.whole(59, to_d, 6, 16);
    b.whole(61, to_d, 6, 16);
    for (int p : {63, 65, 67})
        b.whole(p, to_d, 5, 4);
    b.whole(69, to_d, 4, 1);
    b.whole(71, to_d, 4, 1);
    b.whole(77, to_b, w_op_done, 1);
    b.whole(79, to_b, w_done_n, 1);
    b.file_words(81, 0, 32);
    b.whole(145, to_b, w_pending, 4);
    b.whole(147, to_b, w_count, 10);
    b.whole(149, to_b, w_order, 2);
    b.whole(151, to_b, w_dec, 2);
    b.whole(153, to_b, w_busy, 1);
    b.whole(155, to_b, w_done_n, 1);
    b.field(157, w_status, 0, 1);
    b.whole(159, to_b, w_op_done, 1);
    b.whole(161, to_b, w_done_n, 1);
    b.whole(163, to_b, w_count, 10);
    b.whole(165, to_b, w_count, 10);
    b.whole(167, to_b, w_busy, 1);
    b.whole(169, to_b, w_strobe_q, 1);
    b.file_words(171, 0, 32);
    b.whole(235, to_b, w_busy, 1);
    b.whole(237, to_b, w_order, 2);
    for (int bit = 0; bit < 4; bit++)
        b.field(239 + 2 * bit, w_pending, bit, 1);
    b.field(247, w_pending, 2, 1);
    b.whole(249, to_b, w_op_done, 1);
    b.field(251, w_pending, 3, 1);
    for (int p : {253, 255, 257})
        b.field(p, w_status, 1, 2);
    b.whole(259, to_b, w_op_done, 1);
    b.field(261, w_pending, 0, 1);
    b.file_words(263, 16, 16);
    b.whole(295, to_b, w_op_done, 1);
    b.field(297, w_pending, 1, 1);
    b.file_words(299, 16, 16);
    b.whole(331, to_b, w_op_done, 1);
    b.whole(334, to_b, w_wsel_q, 1);
    b.whole(336, to_b, w_rsel_q, 1);
    return b.t;
}
constexpr pair_table pairs = make_pairs();

constexpr bool pairs_valid() {
    if (pairs.count != pair_rows_max) return false;
    for (int i = 0; i < pairs.count; i++) {
        const pair_row &r = pairs.rows[i];
        if (r.pair % 2 == 0 && r.pair < 334) return false; // value words are odd below 334
        if (i && r.pair <= pairs.rows[i - 1].pair) return false;
        if (r.pair + 1 >= ciph_a_words || r.width < 1 || r.width > 16) return false;
        // the scratch words among the pairs are no pairs
        for (int scratch : {2, 55, 56, 73, 74, 75, 76})
            if (r.pair == scratch || r.pair + 1 == scratch) return false;
    }
    return true;
}
static_assert(pairs_valid(), "pairs ascending, one value and one flag word each");

void store(const pair_row &r, uint32_t value, uint32_t *A, uint32_t *B, uint32_t *D) {
    uint32_t mask = (1u << r.width) - 1;
    switch (r.target) {
    case to_b:
        if (r.field)
            B[r.word] = (B[r.word] & ~(mask << r.shift)) | (value & mask) << r.shift;
        else
            B[r.word] = value & mask;
        break;
    case to_d:
        D[r.word] = value & mask;
        break;
    case to_address:
        A[55] = (A[55] & ~0xffu) | (value & 0xff);
        B[cb_reg_addr] = A[55] & 0x7f;
        B[cb_read_ahead] = (A[55] >> 7) & 1;
        break;
    }
}

// The rows by pair: the pairs 3, 5, ..., 337 have their flags in the
// even words A[4], A[6], ..., A[338]; bit i of the masks stands for pair
// 3 + 2i.  Pairs 334 and 336 (odd flag words) are served on their own.
constexpr int odd_pairs = 168;
constexpr int last_pair_row = pair_rows_max - 2; // rows 162, 163: pairs 334, 336

struct pair_index {
    int16_t row[odd_pairs]; // -1: no pair (a scratch word)
    uint64_t valid[3];
};
constexpr pair_index make_index() {
    pair_index x{};
    for (int16_t &r : x.row)
        r = -1;
    for (int i = 0; i < last_pair_row; i++) {
        int bit = (pairs.rows[i].pair - 3) / 2;
        x.row[bit] = int16_t(i);
        x.valid[bit / 64] |= uint64_t(1) << (bit % 64);
    }
    return x;
}
constexpr pair_index by_pair = make_index();
static_assert(pairs.rows[last_pair_row].pair == 334 && pairs.rows[last_pair_row + 1].pair == 336);

// Bit i set when bit 0 of A[4 + 2i] is set, i = 0 .. 167.
void flag_bits(const uint32_t *A, uint64_t out[3]) {
    out[0] = out[1] = out[2] = 0;
#if defined(__SSE2__)
    for (int j = 0; j < odd_pairs / 4; j++) {
        const uint32_t *p = A + 4 + 8 * j;
        __m128 lo = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
        __m128 hi = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4)));
        __m128i even = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
        int bits = _mm_movemask_ps(_mm_castsi128_ps(_mm_slli_epi32(even, 31)));
        out[j / 16] |= uint64_t(unsigned(bits)) << (j % 16 * 4);
    }
#else
    for (int i = 0; i < odd_pairs; i++)
        out[i / 64] |= uint64_t(A[4 + 2 * i] & 1) << (i % 64);
#endif
}
static_assert(4 + 2 * odd_pairs <= ciph_a_words);

void serve(const pair_row &r, uint32_t *A, uint32_t *B, uint32_t *D) {
    A[r.pair + 1] = 0;
    store(r, A[r.pair], A, B, D);
}

// Steps 1 and 2, then every flagged pair.
void update(uint32_t *A, uint32_t *B, uint32_t *D, int prev_clk1, int prev_clk0) {
    if (!cbit(A, prev_clk1) && cbit(B, cb_clk1)) {
        A[334] = cbit(B, cb_wsel);
        A[335] = 1;
    }
    if (!cbit(A, prev_clk0) && cbit(B, cb_clk0)) {
        A[336] = cbit(B, cb_rsel);
        A[337] = 1;
    }
    uint64_t flags[3];
    flag_bits(A, flags);
    for (int w = 0; w < 3; w++)
        for (uint64_t m = flags[w] & by_pair.valid[w]; m; m &= m - 1)
            serve(pairs.rows[by_pair.row[w * 64 + __builtin_ctzll(m)]], A, B, D);
    for (int i = last_pair_row; i < pairs.count; i++)
        if (A[pairs.rows[i].pair + 1] & 1) serve(pairs.rows[i], A, B, D);
}

} // namespace

void ciph_eval_00c(uint32_t *A, uint32_t *B, uint32_t *, uint32_t *D) {
    update(A, B, D, 385, 387);
}

void ciph_eval_23c(uint32_t *A, uint32_t *B, uint32_t *, uint32_t *D) {
    if (A[ca_phase_flag] & 1) {
        A[ca_phase_flag] = 0;
        B[cb_phase] = A[ca_phase_value] & 1;
    }
    update(A, B, D, 386, 388);
}
