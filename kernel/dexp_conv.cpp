// Conversions between the target's integer words and floating values:
// one-word fractions of 4 to 32 bits, two-word long fractions, three-word
// accumulator values (ext:mid:low, in [-256, 256)), the packed layout, the
// floating target format, and the decimal splitting of wide integers; and
// the evaluator's error report.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/dexp.h"
#include "kernel/dexp_internal.h"
#include "kernel/cmd_tokens.h"

// Moves a dexp_value between its two readings, the words low, mid and ext and the double fval. The
// word-count flags pick the path, three words before two before one, and the mode picks the format
// within it. dexp_int_to_double goes from words to fval, dexp_to_target goes back, and
// dexp_fill_value chooses between them by the floating flag. Neither direction changes the flags,
// so the value keeps its kind while both readings become usable.
char dexp_last_error[256];
void (*dexp_error_hook)(const char *msg);

// The text is copied first, so cmd_set_error and the hook both get the copy, not the caller's
// pointer. A null msg gives an empty text.
void dexp_error(const char *msg) {
    snprintf(dexp_last_error, sizeof dexp_last_error, "%s", msg ? msg : "");
    cmd_set_error(dexp_last_error);
    if (dexp_error_hook) dexp_error_hook(dexp_last_error);
}

void dexp_error_fmt(const char *first, const char *second) {
    static char buf[256];
    snprintf(buf, sizeof buf, "%s: %s", first ? first : "", second ? second : "");
    dexp_error(buf);
}

// Width of a one-word fraction from the value's width flags.
static int frac_width(uint32_t mode, const dexp_value *v) {
    uint32_t f = v->flags;
    if (mode & dmode_packed) f |= 0x10000000u;
    static constexpr struct {
        uint32_t bit;
        int width;
    } widths[] = {{0x80000000u, 4}, {0x40000000u, 8}, {0x20000000u, 12}, {0x10000000u, 16},
                  {0x8000000u, 20}, {0x4000000u, 24}, {0x2000000u, 32}};
    // The first match wins, so with several width flags set the narrowest counts. Without a flag
    // the width is 16 or 24, even when the mode's words have 32 bits.
    for (const auto &w : widths)
        if (f & w.bit) return w.width;
    return (mode & dmode_words16) ? 16 : 24;
}

static double sign_extended(uint64_t bits, int width) {
    if (width < 64 && ((bits >> (width - 1)) & 1))
        return static_cast<double>(static_cast<int64_t>(bits | (~0ull << width)));
    return static_cast<double>(static_cast<int64_t>(bits));
}

double dexp_frac_to_double(uint32_t mode, const dexp_value *v) {
    if (mode & dmode_float_target) {
        float f;
        memcpy(&f, &v->low, sizeof f);
        return f;
    }
    int w = frac_width(mode, v);
    // A shift by 32 is undefined for a 32-bit type, so the full width skips the mask. With 24
    // bits, low 0x400000 is 4194304, and divided by 2^23 it gives 0.5.
    uint64_t bits = w == 32 ? v->low : (v->low & ((1u << w) - 1));
    return sign_extended(bits, w) / std::ldexp(1.0, w - 1);
}

uint32_t dexp_double_to_frac(uint32_t mode, dexp_value *v) {
    double x = v->fval;
    if (mode & dmode_float_target) {
        float f = static_cast<float>(x);
        memcpy(&v->low, &f, sizeof f);
        v->mid = v->ext = 0;
        return v->low;
    }
    int w = frac_width(mode, v);
    int64_t most = (int64_t{1} << (w - 1)) - 1;
    int64_t r;
    if (x <= -1.0)
        r = -(int64_t{1} << (w - 1));
    else if (x >= 1.0)
        r = most;
    else {
        r = static_cast<int64_t>(std::nearbyint(x * std::ldexp(1.0, w - 1)));
        // Rounding can reach one past the largest fraction although x is below 1: with 16 bits,
        // 0.99999 scales to 32767.67 and rounds to 32768, whose bits would read back as -1. It is
        // held at 32767.
        if (r > most) r = most;
    }
    uint32_t wmask = w == 32 ? 0xffffffffu : (1u << w) - 1;
    v->low = static_cast<uint32_t>(r) & wmask;
    // The upper words repeat the sign, because the integer operators take it from ext: -0.5 in 24
    // bits gives low 0xc00000, mid 0xffffff and ext 0xff (0xf under dmode_ext4).
    if (r < 0) {
        v->mid = wmask;
        v->ext = dexp_ext_mask(mode);
    } else {
        v->mid = v->ext = 0;
    }
    return v->low;
}

double dexp_long_frac_to_double(uint32_t mode, const dexp_value *v) {
    if (mode & dmode_float_target) {
        uint64_t bits = (static_cast<uint64_t>(v->mid) << 32) | v->low;
        double d;
        memcpy(&d, &bits, sizeof d);
        return d;
    }
    int w = dexp_word_bits(mode);
    if (mode & dmode_packed) {
        uint64_t bits = (static_cast<uint64_t>(v->mid & 0xff) << 16) | (v->low & 0xffff);
        return sign_extended(bits, 24) / std::ldexp(1.0, 23);
    }
    uint64_t wmask = dexp_word_mask(mode);
    uint64_t bits = ((v->mid & wmask) << w) | (v->low & wmask);
    return sign_extended(bits, 2 * w) / std::ldexp(1.0, 2 * w - 1);
}

static double three_words_to_double(uint32_t mode, const dexp_value *v) {
    if (mode & dmode_float_target) {
        // Extended format: sign and 15-bit exponent in ext, mantissa mid:low.
        int sign = (v->ext >> 15) & 1;
        int exp = static_cast<int>(v->ext & 0x7fff);
        uint64_t mant = (static_cast<uint64_t>(v->mid) << 32) | v->low;
        if (exp == 0 && mant == 0) return sign ? -0.0 : 0.0;
        // The mantissa keeps its leading 1 in bit 63, hence the 63 beside the exponent bias 16383.
        // For 1.0 the exponent field is 16383 and the mantissa 2^63, so the scale 2^-63 gives 1.
        double d = std::ldexp(static_cast<double>(mant), exp - 16383 - 63);
        return sign ? -d : d;
    }
    dexp_value u = *v;
    // Packed, mid holds ext and the upper half of the middle word, so a copy is cut again into
    // 8:16:16 bits: mid 0x1234 with low 0x567890 gives ext 0x12, mid 0x3456 and low 0x7890.
    if (mode & dmode_packed) {
        u.ext = v->mid >> 8;
        u.mid = ((v->mid & 0xff) << 8) + (v->low >> 16);
        u.low = v->low & 0xffff;
    }
    int w = dexp_word_bits(mode);
    return static_cast<double>(dexp_to_wide(mode, &u)) / std::ldexp(1.0, 2 * w - 1);
}

double dexp_int_to_double(uint32_t mode, dexp_value *v) {
    double d;
    if (v->flags & dexp_three_words)
        d = three_words_to_double(mode, v);
    else if (v->flags & dexp_two_words)
        d = dexp_long_frac_to_double(mode, v);
    else
        d = dexp_frac_to_double(mode, v);
    v->fval = d;
    return d;
}

double dexp_as_double(uint32_t mode, dexp_value *v) {
    if (v->flags & dexp_floating) return v->fval;
    return dexp_int_to_double(mode, v);
}

void dexp_to_target(uint32_t mode, dexp_value *v) {
    double x = v->fval;
    int w = dexp_word_bits(mode);
    uint32_t wmask = dexp_word_mask(mode);
    uint32_t emask = dexp_ext_mask(mode);
    double limit = (mode & dmode_ext4) ? 16.0 : 256.0;
    if (v->flags & dexp_three_words) {
        if (mode & dmode_float_target) {
            int e = 0;
            double m = std::frexp(std::fabs(x), &e);
            // frexp gives m in [0.5, 1), so the scaled mantissa always has bit 63 set, and the
            // exponent drops by one to match: 1.0 is 0.5 * 2^1 and gets exponent 16383. signbit
            // below keeps the sign of -0.0.
            uint64_t mant = x == 0.0 ? 0 : static_cast<uint64_t>(std::ldexp(m, 64));
            v->low = static_cast<uint32_t>(mant);
            v->mid = static_cast<uint32_t>(mant >> 32);
            v->ext = (x == 0.0 ? 0 : static_cast<uint32_t>(e - 1 + 16383) & 0x7fff) |
                     (std::signbit(x) ? 0x8000u : 0);
            return;
        }
        if (x <= -limit) {
            v->low = v->mid = 0;
            v->ext = (emask + 1) >> 1;
        } else if (x >= limit) {
            v->ext = emask >> 1;
            v->mid = v->low = wmask;
        } else {
            // With 32-bit words the product comes close to 2^71, more than int64_t holds. floor
            // goes towards minus infinity, unlike the one-word case, which rounds to nearest.
            auto r = static_cast<__int128>(std::floor(x * std::ldexp(1.0, 2 * w - 1)));
            if (mode & dmode_packed) {
                auto u = static_cast<unsigned __int128>(r);
                v->low = static_cast<uint32_t>(u) & 0xffffff;
                v->mid = static_cast<uint32_t>(u >> 24) & 0xffff;
                v->ext = 0;
            } else {
                dexp_from_wide(mode, v, r);
            }
        }
        return;
    }
    if (!(v->flags & dexp_two_words)) {
        dexp_double_to_frac(mode, v);
        return;
    }
    if (mode & dmode_float_target) {
        uint64_t bits;
        memcpy(&bits, &x, sizeof bits);
        v->low = static_cast<uint32_t>(bits);
        v->mid = static_cast<uint32_t>(bits >> 32);
        return;
    }
    if (x >= 1.0) {
        v->mid = wmask >> 1;
        v->low = wmask;
    } else if (x <= -1.0) {
        v->mid = (wmask >> 1) + 1;
        v->low = 0;
    } else {
        auto r = static_cast<int64_t>(std::floor(x * std::ldexp(1.0, 2 * w - 1)));
        auto u = static_cast<uint64_t>(r);
        if (mode & dmode_packed) {
            v->mid = static_cast<uint32_t>(u >> 24) & 0xff;
            v->low = static_cast<uint32_t>(u) & 0xffffff;
        } else {
            v->low = static_cast<uint32_t>(u) & wmask;
            v->mid = static_cast<uint32_t>(u >> w) & wmask;
        }
    }
    // Repeats the sign of mid in ext, where dexp_to_wide looks for it: -0.5 with 24-bit words
    // gives mid 0xc00000, low 0 and ext 0xff.
    v->ext = ((v->mid >> (w - 1)) & 1) ? emask : 0;
}

void dexp_fill_value(uint32_t mode, dexp_value *v) {
    if (v->flags & dexp_floating)
        dexp_to_target(mode, v);
    else
        dexp_int_to_double(mode, v);
}

void dexp_split_decimal(uint32_t mode, const uint32_t words[3], uint32_t out[2]) {
    if (mode & dmode_float_target) {
        out[0] = words[0];
        out[1] = 0;
        return;
    }
    int w = dexp_word_bits(mode);
    uint64_t wmask = dexp_word_mask(mode);
    // The words are joined as an unsigned number, without sign extension. out[0] gets the low nine
    // decimal digits and out[1] the digits above: mid 0x100 alone, with 24-bit words, is
    // 4294967296 and splits into 294967296 and 4.
    unsigned __int128 value =
        (static_cast<unsigned __int128>(words[2] & dexp_ext_mask(mode)) << (2 * w)) |
        (static_cast<unsigned __int128>(words[1] & wmask) << w) | (words[0] & wmask);
    out[0] = static_cast<uint32_t>(value % 1000000000u);
    out[1] = static_cast<uint32_t>(value / 1000000000u);
}

void dexp_split_decimal_packed(uint32_t mode, const uint32_t words[2], uint32_t out[2]) {
    uint32_t three[3];
    if (mode & dmode_split64) {
        // words[0] is the low half. Joining the three pieces below gives back the same 64 bits.
        uint64_t pair = (static_cast<uint64_t>(words[1]) << 32) | words[0];
        three[0] = static_cast<uint32_t>(pair & 0xffffff);
        three[1] = static_cast<uint32_t>((pair >> 24) & 0xffffff);
        three[2] = static_cast<uint32_t>(pair >> 48);
        // The pieces are 24 bits wide whatever the mode's word width.
        unsigned __int128 value = (static_cast<unsigned __int128>(three[2]) << 48) |
                                  (static_cast<unsigned __int128>(three[1]) << 24) | three[0];
        out[0] = static_cast<uint32_t>(value % 1000000000u);
        out[1] = static_cast<uint32_t>(value / 1000000000u);
        return;
    }
    three[0] = words[0];
    three[1] = words[1];
    three[2] = 0;
    dexp_split_decimal(mode, three, out);
}
