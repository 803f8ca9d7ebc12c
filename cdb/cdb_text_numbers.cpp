// Numbers of C values as text: binary, signed and unsigned decimal (two
// 24- or 32-bit words as one wide number), hexadecimal padded to the word
// width, the target's floating formats in exponent form, fixed-point
// fractions, and character literals.  The words come least significant
// first with a count of words beyond the first; their widths are those of
// the current core:
//
//   16-bit cores 711, 713, 714, 716   longs as two joined 16-bit halves
//   core 715 (16-bit words)           always treated as two words
//   24-bit cores 709, 712             wide numbers, split floats
//   core 710 (32-bit words)           wide numbers, IEEE words
//
// Values are built in fixed-width host integers, so a negative value never
// prints as a large positive one whatever the host's long.
#include <bit>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cdb/cdb_arith.h"
#include "cdb/cdb_object_access.h"
#include "cdb/cdb_text.h"
#include "cdb/cdb_util.h"

namespace {

bool core_715() { return cdb_params.case_id == 715; }

std::string printed(const char *fmt, auto... args) {
    char text[128];
    snprintf(text, sizeof text, fmt, args...);
    return text;
}

int64_t sign_extend(uint64_t x, uint32_t bits) {
    if (bits >= 64) return int64_t(x);
    uint64_t m = uint64_t(1) << (bits - 1);
    x &= (m << 1) - 1;
    return int64_t((x ^ m) - m);
}

__int128 sign_extend128(unsigned __int128 x, uint32_t bits) {
    unsigned __int128 m = (unsigned __int128)1 << (bits - 1);
    x &= (m << 1) - 1;
    return (__int128)((x ^ m) - m);
}

// The two 16-bit halves joined (cores 715 and the 16-bit longs).
uint32_t joined16(const uint32_t w[3]) {
    return (w[0] & 0xffff) | ((w[1] & 0xffff) << 16);
}

// value / 2^shift as the nearest double (one rounding: the integer to
// double conversion; the scaling by a power of two is exact).
double scaled(__int128 value, uint32_t shift) {
    return std::ldexp(double(value), -int(shift));
}

} // namespace

std::string cdb_binary_text(const uint32_t w[3], int count) {
    static const char *const nibble[16] = {"0000", "0001", "0010", "0011", "0100", "0101",
                                           "0110", "0111", "1000", "1001", "1010", "1011",
                                           "1100", "1101", "1110", "1111"};
    if (core_715()) count = 1;
    if (count < 0) count = 0;
    if (count > 2) count = 2;
    const int nibbles = int(cdb_params.word_bits / 4);
    std::string text;
    bool written = false;
    for (int i = count; i >= 0; i--) {
        const uint32_t word = w[i] & cdb_params.word_mask;
        if (word == 0 && !written && i != 0) continue;
        for (int n = nibbles - 1; n >= 0; n--) {
            uint32_t nib = (word >> (4 * n)) & 0xf;
            if (nib || written || n == 0) {
                text += nibble[nib];
                written = true;
            }
        }
    }
    return text;
}

std::string cdb_wide_decimal_text(uint32_t w0, uint32_t w1, bool is_signed) {
    const uint32_t bits = cdb_params.word_bits;
    const uint32_t mask = cdb_params.word_mask;
    cdb_pair x{w0 & mask, w1 & mask};
    bool negative = false;
    if (is_signed && (x.high & (uint32_t(1) << (bits - 1)))) {
        negative = true;
        x = cdb_pair_negate_w(x, bits);
    }
    const cdb_pair ten{10, 0};
    char digits[32];
    int n = 0;
    do {
        cdb_pair q{}, r{};
        if (!cdb_pair_divide_w(x, ten, &q, &r, bits)) break;
        digits[n++] = char('0' + r.low);
        x = q;
    } while ((x.low | x.high) != 0 && n < int(sizeof digits));
    std::string text = negative ? "-" : "";
    while (n > 0)
        text += digits[--n];
    return text;
}

std::string cdb_decimal_text(const uint32_t w[3], int count) {
    if (core_715()) return printed("%" PRId32, int32_t(joined16(w)));
    if (cdb_core_24bit() || cdb_core_32bit()) {
        if (count == 1) return cdb_wide_decimal_text(w[0], w[1], true);
        return printed("%" PRId64, sign_extend(w[0], cdb_params.word_bits));
    }
    if (count == 0) return printed("%" PRId64, sign_extend(w[0], cdb_params.word_bits));
    return printed("%" PRId32, int32_t(joined16(w)));
}

std::string cdb_unsigned_text(const uint32_t w[3], int count) {
    if (core_715()) return printed("%" PRIu32, joined16(w));
    if (cdb_core_24bit() || cdb_core_32bit()) {
        if (count == 1) return cdb_wide_decimal_text(w[0], w[1], false);
        return printed("%" PRIu32, w[0] & cdb_params.word_mask);
    }
    if (count == 1) return printed("%" PRIu32, joined16(w));
    return printed("%" PRIu32, w[0] & cdb_params.word_mask);
}

std::string cdb_hex_text(const uint32_t w[3], int count) {
    if (core_715()) count = 1;
    const int width = cdb_core_32bit() ? 8 : cdb_core_24bit() ? 6 : 4;
    const uint32_t m = cdb_params.word_mask;
    if (count == 2 && (w[2] & m) != 0)
        return printed("0x%" PRIx32 "%0*" PRIx32 "%0*" PRIx32, w[2] & m, width, w[1] & m, width, w[0] & m);
    if (count >= 1 && (w[1] & m) != 0)
        return printed("0x%" PRIx32 "%0*" PRIx32, w[1] & m, width, w[0] & m);
    return printed("0x%" PRIx32, w[0] & m);
}

std::string cdb_exponent_text(double x) {
    std::string text = printed("%.15e", x);
    // At least two exponent digits: a three-digit exponent with a leading
    // zero loses it (C libraries that always write three digits).
    size_t n = text.size();
    if (n >= 5 && (text[n - 4] == '+' || text[n - 4] == '-') && text[n - 3] == '0' &&
        isdigit(static_cast<unsigned char>(text[n - 2])) && isdigit(static_cast<unsigned char>(text[n - 1])))
        text.erase(n - 3, 1);
    return text;
}

std::string cdb_float_e_text(const uint32_t w[3]) {
    if (cdb_core_24bit()) {
        cdb_value v{};
        v.ival[0] = w[1] & cdb_params.word_mask; // exponent
        v.ival[1] = w[0] & cdb_params.word_mask; // mantissa
        cdb_split_to_double(&v);
        return cdb_exponent_text(v.dval);
    }
    if (cdb_core_32bit()) return cdb_exponent_text(double(std::bit_cast<float>(w[0])));
    return cdb_exponent_text(double(std::bit_cast<float>(joined16(w))));
}

std::string cdb_double_e_text(const uint32_t w[3]) {
    if (cdb_core_32bit()) {
        uint64_t bits = (uint64_t(w[1]) << 32) | w[0];
        return cdb_exponent_text(std::bit_cast<double>(bits));
    }
    return cdb_float_e_text(w);
}

std::string cdb_fraction_text(cdb_type base, const uint32_t w[3], int count) {
    const uint32_t W = cdb_params.word_bits;
    const uint32_t m = cdb_params.word_mask;
    const unsigned __int128 w0 = w[0] & m, w1 = w[1] & m;
    auto one_word = [&] { return scaled(sign_extend(w0, W), W - 1); };
    auto two_words = [&] { return scaled(sign_extend128((w1 << W) | w0, 2 * W), 2 * W - 1); };
    // e:h:l as a signed number of E + 2W bits over 2^(2W-1).
    auto accumulator = [&](uint32_t e, uint32_t h, uint32_t l) {
        const uint32_t E = cdb_params.ext_bits;
        unsigned __int128 x = (unsigned __int128)(e & cdb_params.ext_mask) << (2 * W);
        x |= (unsigned __int128)(h & m) << W;
        x |= l & m;
        return scaled(sign_extend128(x, E + 2 * W), 2 * W - 1);
    };
    double value;
    switch (base) {
    case cdb_t_frac:
        value = one_word();
        break;
    case cdb_t_lfrac:
        value = two_words();
        break;
    case cdb_t_ufrac:
        value = scaled(__int128(w0), W - 1);
        break;
    case cdb_t_ulfrac:
        value = scaled(__int128((w1 << W) | w0), 2 * W - 1);
        break;
    case cdb_t_accum:
        value = accumulator(w[1], w[0], 0);
        break;
    case cdb_t_laccum:
        value = accumulator(w[2], w[1], w[0]);
        break;
    default:
        value = count != 0 ? two_words() : one_word();
        break;
    }
    return printed("%.15f", value);
}

std::string cdb_string_char(uint32_t v) {
    static const char escapes[] = "abtnvfr";
    if (v >= 0x20 && v < 0x7f) {
        if (v == '"' || v == '\'' || v == '\\') return std::string("\\") + char(v);
        return std::string(1, char(v));
    }
    if (v >= 7 && v <= 13) return std::string("\\") + escapes[v - 7];
    return printed("\\%" PRIo32, v);
}

std::string cdb_char_literal(uint32_t v) {
    return "'" + cdb_string_char(v) + "'";
}
