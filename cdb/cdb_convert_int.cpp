// Conversions to pointers and integers.  Integers keep their low bits
// (a 16-bit char holds 300 on 714).  A floating source is truncated toward
// zero: on the split-float cores by shifting the mantissa into place, with
// saturation; elsewhere through a 32-bit host integer that NaN and values
// beyond its range never reach unguarded (NaN gives 0, the rest saturate).
// A fixed-point source is truncated toward zero too.
#include <cmath>

#include "cdb/cdb_convert.h"
#include "cdb/cdb_convert_source.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"

namespace {

constexpr uint32_t bit23 = 0x800000;

// The split float as an integer of one word or two (split cores, W 24).
void split_to_integer(const cdb_value *src, cdb_value *r, bool is_signed, bool two_words) {
    cdb_value x = *src;
    const bool negative = (x.ival[1] & bit23) != 0;
    if (negative) cdb_split_negate(&x);
    const int64_t k = 8214 - int64_t(x.ival[0]);
    cdb_pair p{x.ival[1] & cdb_params.word_mask, 0};
    auto top_set = [&] { return ((two_words ? p.high : p.low) & bit23) != 0; };
    auto zero = [&] { return p.low == 0 && (!two_words || p.high == 0); };
    bool early = false;
    for (int64_t n = 0; n < -k; n++) {
        if (top_set()) {
            early = true;
            break;
        }
        if (zero()) break;
        p = cdb_pair_shl(p);
    }
    for (int64_t n = 0; n < k && !zero(); n++)
        p = cdb_pair_shr(p);
    if (is_signed && top_set()) {
        if (two_words) p = {0xffffff, 0x7fffff};
        else p.low = 0x7fffff;
    } else if (early && top_set()) {
        if (two_words) p = {0xffffff, 0xffffff};
        else p.low = 0xffffff;
    }
    if (is_signed && negative) {
        if (two_words) p = cdb_pair_negate(p);
        else p.low = (0u - p.low) & cdb_params.word_mask;
    }
    r->ival[0] = p.low;
    r->ival[1] = two_words ? p.high : 0;
}

// A host real truncated toward zero to 32 bits: NaN gives 0, values
// beyond the range saturate (an unsigned target counts to 2^32 - 1).
uint32_t truncate_to_32(double x, bool is_signed) {
    if (std::isnan(x)) return 0;
    const double t = std::trunc(x);
    if (!is_signed && t >= 0) return t >= 4294967295.0 ? 0xffffffffu : uint32_t(t);
    if (t >= 2147483647.0) return 0x7fffffffu;
    if (t <= -2147483648.0) return 0x80000000u;
    return uint32_t(int32_t(t));
}

// A fixed-point value truncated toward zero, as a host integer.
__int128 fixed_truncated(const cdb_value *src) {
    uint32_t la[3];
    cdb_fixed_long_accum_words(src, la);
    const __int128 one = static_cast<__int128>(1) << (2 * cdb_params.word_bits - 1);
    return cdb_long_accum_scaled(la) / one;
}

bool is_real(const cdb_value *src) {
    return cdb_is_floating(src->type);
}

} // namespace

int cdb_convert_to_pointer(const cdb_value *src, cdb_value *r) {
    if (is_real(src)) {
        cdb_error("cannot cast from float to pointer");
        return 0;
    }
    r->ival[0] = src->ival[0] & cdb_params.addr_mask;
    r->ival[1] = uint32_t(cdb_data_space());
    r->ival[2] = 0;
    return 1;
}

int cdb_convert_to_int(const cdb_value *src, cdb_value *r, bool is_signed) {
    const uint32_t m = cdb_params.word_mask;
    const cdb_type t = src->type;
    uint32_t words[2] = {0, 0};
    if (cdb_is_integral(t) || cdb_is_pointer(t)) {
        words[0] = src->ival[0] & m;
        if (cdb_is_pointer(t)) words[1] = src->ival[1];
        if (cdb_params.case_id == 715) words[1] = src->ival[1] & m;
    } else if (is_real(src)) {
        if (cdb_core_split_float()) {
            split_to_integer(src, r, is_signed, false);
            r->ival[2] = 0;
            return 1;
        }
        words[0] = truncate_to_32(cdb_real_of(src), is_signed) & m;
    } else if (cdb_is_fixed(t)) {
        words[0] = uint32_t(fixed_truncated(src)) & m;
    } else {
        return 0;
    }
    r->ival[0] = words[0];
    r->ival[1] = words[1];
    r->ival[2] = 0;
    return 1;
}

int cdb_convert_to_long(const cdb_value *src, cdb_value *r, bool is_signed) {
    const uint32_t m = cdb_params.word_mask;
    const uint32_t w = cdb_params.word_bits;
    const cdb_type t = src->type;
    const bool two_words = !cdb_core_one_word();
    uint32_t words[2] = {0, 0};
    if (cdb_is_integral(t) || cdb_is_pointer(t)) {
        words[0] = src->ival[0] & m;
        if (cdb_is_long(t)) {
            words[1] = src->ival[1] & m;
        } else if (two_words && cdb_is_signed_integral(t) && (src->ival[0] & cdb_params.word_sign)) {
            words[1] = m;
        }
    } else if (is_real(src)) {
        if (cdb_core_split_float()) {
            split_to_integer(src, r, is_signed, true);
            r->ival[2] = 0;
            return 1;
        }
        const uint32_t x = truncate_to_32(cdb_real_of(src), is_signed);
        words[0] = x & m;
        if (two_words) words[1] = (x >> w) & m;
    } else if (cdb_is_fixed(t)) {
        const auto x = static_cast<unsigned __int128>(fixed_truncated(src));
        words[0] = uint32_t(x) & m;
        if (two_words) words[1] = uint32_t(x >> w) & m;
    } else {
        return 0;
    }
    r->ival[0] = words[0];
    r->ival[1] = words[1];
    r->ival[2] = 0;
    return 1;
}
