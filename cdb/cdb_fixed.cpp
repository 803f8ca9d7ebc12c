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

// Fixed-point values are converted to and from double through three words: la[0] the lower word,
// la[1] the upper word and la[2] the extension. Toward double, the type's words are placed in this
// layout, joined into one signed integer and scaled; back, the double is split into the same
// layout with clamping at its ends, and the words that the type keeps are picked out. Word widths
// and masks come from cdb_params, so it must describe the target before any conversion. The
// trimming functions work on the double's bits alone.
void cdb_fixed_long_accum_words(const cdb_value *v, uint32_t la[3]) {
    const uint32_t m = cdb_params.word_mask;
    const uint32_t sign = cdb_params.word_sign;
    const uint32_t w0 = v->ival[0] & m, w1 = v->ival[1] & m;
    la[0] = la[1] = la[2] = 0;
    switch (v->type) {
    case cdb_t_frac:
        la[1] = w0;
        // A negative fraction needs its sign repeated through the extension. With 16-bit words,
        // 0x8000 then reads as -1.0, while the unsigned case below leaves the extension zero and
        // reads the same word as +1.0.
        la[2] = (w0 & sign) ? cdb_params.ext_mask : 0;
        break;
    case cdb_t_ufrac:
        la[1] = w0;
        break;
    case cdb_t_lfrac:
        la[0] = w0;
        la[1] = w1;
        la[2] = (w1 & sign) ? cdb_params.ext_mask : 0;
        break;
    case cdb_t_ulfrac:
        la[0] = w0;
        la[1] = w1;
        break;
    case cdb_t_accum:
        la[1] = w0;
        // The extension goes in unmasked; cdb_long_accum_scaled drops the bits above its width.
        la[2] = v->ival[1];
        break;
    case cdb_t_laccum:
        la[0] = w0;
        la[1] = w1;
        la[2] = v->ival[2];
        break;
    default:
        break;
    }
}

__int128 cdb_long_accum_scaled(const uint32_t la[3]) {
    const uint32_t w = cdb_params.word_bits;
    const uint32_t n = cdb_params.ext_bits + 2 * w;
    unsigned __int128 x = (static_cast<unsigned __int128>(la[2]) << (2 * w)) |
                          (static_cast<unsigned __int128>(la[1] & cdb_params.word_mask) << w) |
                          (la[0] & cdb_params.word_mask);
    unsigned __int128 top = static_cast<unsigned __int128>(1) << (n - 1);
    // Bits above the layout are cleared before the sign test. With E = 8 and W = 16, words 0,
    // 0x8000, 0xff give 0xff80000000; bit 39 is set, so subtracting 2^40 leaves -2^31, which
    // scales to -1.0.
    x &= (top << 1) - 1;
    return (x & top) ? static_cast<__int128>(x) - static_cast<__int128>(top << 1)
                     : static_cast<__int128>(x);
}

void cdb_fixed_from_long_accum(const uint32_t la[3], cdb_type type, cdb_value *v) {
    switch (type) {
    case cdb_t_laccum:
        for (int i = 0; i < 3; i++)
            v->ival[i] = la[i];
        break;
    case cdb_t_accum:
        v->ival[0] = la[1];
        v->ival[1] = la[2];
        v->ival[2] = 0;
        break;
    case cdb_t_lfrac:
    case cdb_t_ulfrac:
        v->ival[0] = la[0];
        v->ival[1] = la[1];
        v->ival[2] = 0;
        break;
    default: // frac, unsigned frac
        // Only the upper word is kept; the lower word is cut off without rounding.
        v->ival[0] = la[1];
        v->ival[1] = 0;
        v->ival[2] = 0;
        break;
    }
}

void cdb_fixed_to_double(cdb_value *v) {
    uint32_t la[3];
    cdb_fixed_long_accum_words(v, la);
    // The cast rounds when the integer needs more than 53 significant bits; the scaling by a power
    // of two then adds no error.
    v->dval = std::ldexp(static_cast<double>(cdb_long_accum_scaled(la)),
                         -int(2 * cdb_params.word_bits - 1));
}

void cdb_double_to_long_accum(double x, cdb_value *v) {
    const uint32_t w = cdb_params.word_bits;
    const uint64_t m = cdb_params.word_mask;
    // The layout covers -2^E up to just below 2^E, so with E = 8 values from 256 up clamp to the
    // largest pattern.
    const double limit = std::ldexp(1.0, int(cdb_params.ext_bits));
    // NaN fails both range comparisons and would otherwise reach the integer cast, which is
    // undefined for it.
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
                // Without fraction bits, negating the integer part is enough: for -1.0 and W = 16,
                // i becomes -32768 and the upper word 0x8000.
                i = -i;
            } else {
                i = ~i;
                f = ~f & m;
            }
        }
        v->ival[1] = uint32_t(uint64_t(i) & m);
        v->ival[0] = uint32_t(f);
        // The shift is arithmetic, so a negative i fills the extension with sign bits.
        v->ival[2] = uint32_t(uint64_t(i >> w) & cdb_params.ext_mask);
    }
}

void cdb_double_to_fixed(cdb_value *v) {
    if (!cdb_is_fixed(v->type)) return;
    // The three-word result goes into a copy, so v keeps its type and dval and only its ival words
    // change.
    cdb_value la = *v;
    cdb_double_to_long_accum(v->dval, &la);
    cdb_fixed_from_long_accum(la.ival, v->type, v);
}

double cdb_trim(double x) {
    // Clearing the low 21 bits keeps sign, exponent and the upper 31 of 52 stored fraction bits,
    // so finite values move toward zero.
    return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & ~uint64_t(0x1fffff));
}

void cdb_trim_double(const cdb_value *source, cdb_value *copy) {
    *copy = *source;
    copy->dval = cdb_trim(source->dval);
}
