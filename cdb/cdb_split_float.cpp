// The split floating format of cores 709 and 712: an exponent word and a
// 24-bit two's complement mantissa word,
//
//   value = (m / 2^23) * 2^(e - 8191)      e = ival[0], m = ival[1]
//
// normalised when mantissa bits 23 and 22 differ; zero is e 0, m 0.  The
// adder and multiplier work on the words as the target's own library does
// (truncating alignment, one rounding bit on products); division goes
// through host doubles.  Results whose exponent leaves the exponent word
// become zero (below) or the largest value of their sign (above).
#include <cmath>

#include "cdb/cdb_arith.h"
#include "cdb/cdb_util.h"

namespace {

constexpr int64_t exp_bias = 8191;
constexpr int64_t exp_max = 0xffffff;
constexpr uint32_t mant_mask = 0xffffff;
constexpr uint32_t mant_sign = 0x800000;
constexpr uint32_t mant_b22 = 0x400000;

struct split {
    int64_t e;
    uint32_t m; // 24 bits
};

int64_t signed24(uint32_t m) {
    m &= mant_mask;
    return (m & mant_sign) ? int64_t(m) - 0x1000000 : int64_t(m);
}

split read(const cdb_value *v) {
    return {int64_t(v->ival[0]), v->ival[1] & mant_mask};
}

// The words of a result: zero when the exponent falls below the word,
// the largest value of the sign when it rises above it.
void store_words(cdb_value *v, split s) {
    if (s.m == 0 || s.e < 0) {
        s = {0, 0};
    } else if (s.e > exp_max) {
        s = {exp_max, (s.m & mant_sign) ? mant_sign : mant_sign - 1};
    }
    v->ival[0] = uint32_t(s.e);
    v->ival[1] = s.m;
}

void write(cdb_value *v, split s) {
    store_words(v, s);
    v->ival[2] = 0;
}

split negate(split s) {
    if (s.m == mant_sign) return {s.e + 1, mant_b22};
    uint32_t m = (~s.m & mant_mask) + 1;
    if ((m & 0xc00000) == 0xc00000) {
        m <<= 1;
        s.e--;
    }
    return {s.e, m & mant_mask};
}

bool negative(split s) {
    return (s.m & mant_sign) != 0;
}

double to_double(split s) {
    if (s.e == 0 && s.m == 0) return 0.0;
    return std::ldexp(double(signed24(s.m)), int(s.e - exp_bias - 23));
}

split from_double(double x) {
    if (x == 0.0 || std::isnan(x)) return {0, 0};
    int k;
    double f;
    if (std::isinf(x)) {
        f = 0.5;
        k = 1025;
    } else {
        f = std::frexp(std::fabs(x), &k); // |x| = f * 2^k, 0.5 <= f < 1
    }
    auto m = uint32_t(std::ldexp(f, 23));
    bool next_bit = (uint64_t(std::ldexp(f, 24)) & 1) != 0;
    if (next_bit && m + 1 < mant_sign) m++;
    split s = {k + exp_bias, m};
    return x < 0 ? negate(s) : s;
}

} // namespace

void cdb_split_negate(cdb_value *v) {
    store_words(v, negate(read(v)));
}

void cdb_split_to_double(cdb_value *v) {
    v->dval = to_double(read(v));
}

void cdb_double_to_split(cdb_value *v) {
    write(v, from_double(v->dval));
}

int cdb_split_add(const cdb_value *a, const cdb_value *b, cdb_value *result) {
    split sa = read(a), sb = read(b);
    // Mantissas as two's complement numbers with a guard word above.
    int64_t ma = signed24(sa.m), mb = signed24(sb.m);
    int64_t ea = sa.e, eb = sb.e;
    if (ma < 0) {
        ma >>= 1;
        ea++;
    }
    if (mb < 0) {
        mb >>= 1;
        eb++;
    }
    int64_t d = ea - eb;
    if (d >= 24) {
        write(result, sa);
        return 1;
    }
    if (d <= -24) {
        write(result, sb);
        return 1;
    }
    int64_t e = ea;
    if (d > 0) {
        mb >>= d;
    } else if (d < 0) {
        ma >>= -d;
        e = eb;
    }
    int64_t sum = ma + mb;
    if ((sum & mant_mask) == 0) {
        write(result, {0, 0});
        return 1;
    }
    int64_t kept_bit = 0;
    if ((sum >> 24) == 0 && (sum & mant_sign)) {
        kept_bit = sum & 1;
        sum >>= 1;
        e++;
    }
    bool first = true;
    while (((sum >> 23) & 1) == ((sum >> 22) & 1)) {
        sum *= 2;
        e--;
        if (first) sum |= kept_bit;
        first = false;
    }
    write(result, {e, uint32_t(sum) & mant_mask});
    return 1;
}

int cdb_split_multiply(const cdb_value *a, const cdb_value *b, cdb_value *result) {
    split sa = read(a), sb = read(b);
    bool neg_a = negative(sa), neg_b = negative(sb);
    if (neg_a) sa = negate(sa);
    if (neg_b) sb = negate(sb);
    cdb_pair pa = {(sa.m << 1) & mant_mask, 0};
    cdb_pair pb = {(sb.m << 1) & mant_mask, 0};
    cdb_pair p = cdb_pair_multiply_w(pa, pb, 24);
    if (p.low == 0 && p.high == 0) {
        write(result, {0, 0});
        return 1;
    }
    int64_t e = sa.e + sb.e - exp_bias;
    while (!(p.high & mant_sign)) {
        p = cdb_pair_shl_w(p, 24);
        e--;
    }
    uint32_t high = p.high;
    if (high & 1) {
        high++;
        if (high & 0x1000000) {
            high >>= 1;
            e++;
        }
    }
    split s = {e, high >> 1};
    if (neg_a != neg_b) s = negate(s);
    write(result, s);
    return 1;
}

int cdb_split_divide(const cdb_value *a, const cdb_value *b, cdb_value *result) {
    double divisor = to_double(read(b));
    if (divisor == 0.0) {
        cdb_error("attempt to divide by 0.0");
        return 0;
    }
    result->dval = to_double(read(a)) / divisor;
    cdb_double_to_split(result);
    return 1;
}
