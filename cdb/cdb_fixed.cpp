// The fixed-point scale and the shortened doubles of cores 710 and 716.
//
// Every fixed-point type is read as part of the long-accum layout
//
//   [ extension: E bits ][ upper word: W bits ][ lower word: W bits ]
//
// with the binary point below the upper word's sign position, so the
// value is s(x, E + 2W) / 2^(2W - 1).  E + 2W reaches 96 bits on core 710,
// so the words are combined in a 128-bit integer.
#include <bit>
#include <cmath>

#include "cdb/cdb_arith.h"
#include "cdb/cdb_util.h"

namespace {

// The parts (extension, upper, lower) of a fixed-point value by type.
struct fixed_parts {
    uint64_t x2, x1, x0;
};

fixed_parts parts_of(const cdb_value *v) {
    const uint64_t m = cdb_params.word_mask;
    const uint64_t sign = cdb_params.word_sign;
    const uint64_t w0 = v->ival[0] & m, w1 = v->ival[1] & m;
    switch (v->type) {
    case cdb_t_frac:
        return {(w0 & sign) ? cdb_params.ext_mask : 0, w0, 0};
    case cdb_t_ufrac:
        return {0, w0, 0};
    case cdb_t_lfrac:
        return {(w1 & sign) ? cdb_params.ext_mask : 0, w1, w0};
    case cdb_t_ulfrac:
        return {0, w1, w0};
    case cdb_t_accum:
        return {v->ival[1], w0, 0};
    case cdb_t_laccum:
        return {v->ival[2], w1, w0};
    default:
        return {0, 0, 0};
    }
}

} // namespace

void cdb_fixed_to_double(cdb_value *v) {
    const uint32_t w = cdb_params.word_bits;
    const uint32_t n = cdb_params.ext_bits + 2 * w;
    fixed_parts p = parts_of(v);
    unsigned __int128 x = (static_cast<unsigned __int128>(p.x2) << (2 * w)) |
                          (static_cast<unsigned __int128>(p.x1) << w) | p.x0;
    unsigned __int128 top = static_cast<unsigned __int128>(1) << (n - 1);
    x &= (top << 1) - 1;
    __int128 s = (x & top) ? static_cast<__int128>(x) - static_cast<__int128>(top << 1)
                           : static_cast<__int128>(x);
    v->dval = std::ldexp(static_cast<double>(s), -int(2 * w - 1));
}

void cdb_double_to_long_accum(double x, cdb_value *v) {
    const uint32_t w = cdb_params.word_bits;
    const uint64_t m = cdb_params.word_mask;
    const double limit = std::ldexp(1.0, int(cdb_params.ext_bits));
    if (std::isnan(x)) {
        v->ival[0] = v->ival[1] = v->ival[2] = 0;
    } else if (x <= -limit) {
        v->ival[2] = cdb_params.ext_sign;
        v->ival[1] = 0;
        v->ival[0] = 0;
    } else if (x >= limit) {
        v->ival[2] = cdb_params.ext_sign - 1;
        v->ival[1] = uint32_t(m);
        v->ival[0] = uint32_t(m);
    } else {
        // h < 2^(E + W - 1) <= 2^63: the integer part fits in 64 bits.
        double h = std::ldexp(std::fabs(x), int(w - 1));
        auto i = static_cast<int64_t>(h);
        auto f = static_cast<uint64_t>(std::ldexp(h - double(i), int(w))) & m;
        if (x < 0) {
            if (f == 0) {
                i = -i;
            } else {
                i = ~i;
                f = ~f & m;
            }
        }
        v->ival[1] = uint32_t(uint64_t(i) & m);
        v->ival[0] = uint32_t(f);
        v->ival[2] = uint32_t(uint64_t(i >> w) & cdb_params.ext_mask);
    }
}

void cdb_double_to_fixed(cdb_value *v) {
    if (!cdb_is_fixed(v->type)) return;
    cdb_value la = *v;
    cdb_double_to_long_accum(v->dval, &la);
    switch (v->type) {
    case cdb_t_laccum:
        for (int i = 0; i < 3; i++)
            v->ival[i] = la.ival[i];
        break;
    case cdb_t_accum:
        v->ival[0] = la.ival[1];
        v->ival[1] = la.ival[2];
        v->ival[2] = 0;
        break;
    case cdb_t_lfrac:
    case cdb_t_ulfrac:
        v->ival[0] = la.ival[0];
        v->ival[1] = la.ival[1];
        v->ival[2] = 0;
        break;
    default: // frac, unsigned frac
        v->ival[0] = la.ival[1];
        v->ival[1] = 0;
        v->ival[2] = 0;
        break;
    }
}

double cdb_trim(double x) {
    return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & ~uint64_t(0x1fffff));
}

void cdb_trim_double(const cdb_value *source, cdb_value *copy) {
    *copy = *source;
    copy->dval = cdb_trim(source->dval);
}
