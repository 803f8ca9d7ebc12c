// Operators of the expression evaluator: the operator scan and its levels,
// the integer family (words of the target width, C's truncating division,
// arithmetic shifts, fixed-point fractions when a floating operand takes
// part) and the family of the floating target format (mode 0x80).
#include <cmath>
#include <cstring>

#include "kernel/dexp.h"
#include "kernel/dexp_internal.h"

// Combines two dexp_values under one operator and holds the word geometry that the conversions
// rest on too. dexp_scan_operator takes an operator from the text, dexp_operator_precedence ranks
// it, and dexp_apply hands the operands to one of three families: the float target mode first,
// then a floating operand on either side, else integers. Integer arithmetic goes through a 128-bit
// signed number and is cut back to the word widths, so carries cross words. The result is built in
// the left operand. Mode 0x10000000 is tested first here, so it wins over 0x4000000.
int dexp_word_bits(uint32_t mode) {
    if (mode & dmode_words16) return 16;
    if (mode & dmode_words24) return 24;
    return 32;
}

uint32_t dexp_word_mask(uint32_t mode) {
    int w = dexp_word_bits(mode);
    return w == 32 ? 0xffffffffu : (1u << w) - 1;
}

uint32_t dexp_ext_mask(uint32_t mode) {
    return (mode & dmode_ext4) ? 0xfu : 0xffu;
}

static int ext_bits(uint32_t mode) {
    return (mode & dmode_ext4) ? 4 : 8;
}

void dexp_normalise(uint32_t mode, dexp_value *v) {
    int w = dexp_word_bits(mode);
    // A 32-bit word has no bits to carry, and shifting it by 32 would be undefined. With 24-bit
    // words, low 0x12345678 becomes 0x345678 and mid grows by 0x12; what passes the top of ext is
    // dropped.
    if (w < 32) {
        v->mid += v->low >> w;
        v->low &= dexp_word_mask(mode);
        v->ext += v->mid >> w;
        v->mid &= dexp_word_mask(mode);
    }
    v->ext &= dexp_ext_mask(mode);
}

__int128 dexp_to_wide(uint32_t mode, const dexp_value *in) {
    // A word read from memory or a register may fill more than the low
    // word; it is carried into the upper words first.
    dexp_value copy = *in;
    dexp_normalise(mode, &copy);
    const dexp_value *v = &copy;
    int w = dexp_word_bits(mode);
    int total = 2 * w + ext_bits(mode);
    unsigned __int128 u =
        (static_cast<unsigned __int128>(v->ext & dexp_ext_mask(mode)) << (2 * w)) |
        (static_cast<unsigned __int128>(v->mid & dexp_word_mask(mode)) << w) |
        (v->low & dexp_word_mask(mode));
    // The number has 40, 56 or 72 bits (4 fewer under dmode_ext4), and its top bit, in ext, is
    // copied into the bits above. With 24-bit words ff:ffffff:ffffff gives -1, while low 0xffffff
    // under zero upper words stays 16777215.
    if ((u >> (total - 1)) & 1) u |= ~static_cast<unsigned __int128>(0) << total;
    return static_cast<__int128>(u);
}

void dexp_from_wide(uint32_t mode, dexp_value *v, __int128 x) {
    int w = dexp_word_bits(mode);
    auto u = static_cast<unsigned __int128>(x);
    // Bits above ext are dropped, so a result wraps: 7f:ffffff:ffffff plus 1 comes back as
    // 80:000000:000000. Flags and fval are left to the caller.
    v->low = static_cast<uint32_t>(u) & dexp_word_mask(mode);
    v->mid = static_cast<uint32_t>(u >> w) & dexp_word_mask(mode);
    v->ext = static_cast<uint32_t>(u >> (2 * w)) & dexp_ext_mask(mode);
}

static bool is_float(const dexp_value *v) {
    return v->flags & dexp_floating;
}

// Sign of an integer: the top bit of ext.
static bool is_negative(uint32_t mode, const dexp_value *v) {
    if (is_float(v)) return v->fval < 0.0;
    return (v->ext >> (ext_bits(mode) - 1)) & 1;
}

// ---- the floating target format: a double held in the words ----

static double target_double(uint32_t mode, dexp_value *v) {
    if (is_float(v)) return v->fval;
    // In this mode several words hold the bits of a double or an extended number, while a single
    // word is a signed 32-bit integer. dexp_as_double also writes fval, so v cannot be const.
    if (v->flags & (dexp_two_words | dexp_three_words)) return dexp_as_double(mode, v);
    return static_cast<int32_t>(v->low);
}

static __int128 words96(const dexp_value *v) {
    unsigned __int128 u = (static_cast<unsigned __int128>(v->ext) << 64) |
                          (static_cast<unsigned __int128>(v->mid) << 32) | v->low;
    if ((u >> 95) & 1) u |= ~static_cast<unsigned __int128>(0) << 96;
    return static_cast<__int128>(u);
}

static void set_words96(dexp_value *v, __int128 x) {
    auto u = static_cast<unsigned __int128>(x);
    v->low = static_cast<uint32_t>(u);
    v->mid = static_cast<uint32_t>(u >> 32);
    v->ext = static_cast<uint32_t>(u >> 64);
}

void dexp_negate(uint32_t mode, dexp_value *v) {
    if (is_float(v)) {
        v->fval = -v->fval;
        return;
    }
    if (mode & dmode_float_target) {
        // These words hold a floating format, so the value is negated as a double and becomes
        // floating. Other integers get a two's complement over mid:low, with ext left as it is:
        // low 1 under mid 0 turns into two words of 0xffffffff.
        if (v->flags & (dexp_two_words | dexp_three_words)) {
            v->fval = -dexp_as_double(mode, v);
            v->flags = (v->flags & ~static_cast<uint32_t>(dexp_integer)) | dexp_floating;
            return;
        }
        uint64_t pair = (static_cast<uint64_t>(v->mid) << 32) | v->low;
        pair = ~pair + 1;
        v->low = static_cast<uint32_t>(pair);
        v->mid = static_cast<uint32_t>(pair >> 32);
        return;
    }
    dexp_from_wide(mode, v, -dexp_to_wide(mode, v));
}

bool dexp_complement(uint32_t mode, dexp_value *v) {
    if (mode & dmode_float_target) {
        v->low = ~v->low;
        v->mid = ~v->mid;
        v->ext = ~v->ext;
        v->flags = (v->flags & ~static_cast<uint32_t>(dexp_floating)) | dexp_integer;
        return true;
    }
    // On false v is unchanged and is not freed here.
    if (is_float(v)) {
        dexp_error("Cannot apply '~' operator to floating point value");
        return false;
    }
    v->low = ~v->low & dexp_word_mask(mode);
    v->mid = ~v->mid & dexp_word_mask(mode);
    v->ext = ~v->ext & dexp_ext_mask(mode);
    return true;
}

bool dexp_truth_of(uint32_t mode, const dexp_value *v) {
    if (is_float(v)) {
        if (mode & dmode_float_target) {
            uint64_t bits;
            memcpy(&bits, &v->fval, sizeof bits);
            // Without the sign bit 0.0 and -0.0 are both false; a NaN has other bits set and is
            // true.
            return (bits & 0x7fffffffffffffffull) != 0;
        }
        return v->fval != 0.0;
    }
    return v->low || v->mid || v->ext;
}

// ---- operator scan ----

int dexp_scan_operator() {
    while (*sv_optr == ' ' || *sv_optr == '\t')
        sv_optr++;
    const char *p = sv_optr;
    struct two {
        char a, b;
        int op;
    };
    static constexpr two pairs[] = {
        {'<', '<', dop_shl}, {'>', '>', dop_shr}, {'<', '=', dop_le},   {'>', '=', dop_ge},
        {'=', '=', dop_eq},  {'!', '=', dop_ne},  {'&', '&', dop_land}, {'|', '|', dop_lor},
    };
    // Pairs go before single characters, or "<<" would be read as "<" and leave a second "<"
    // behind. At the end of the text p[0] matches no pair, so p[1] is not read.
    for (const two &t : pairs)
        if (p[0] == t.a && p[1] == t.b) {
            sv_optr += 2;
            return t.op;
        }
    int op;
    switch (p[0]) {
    case '*':
        op = dop_mul;
        break;
    case '/':
        op = dop_div;
        break;
    case '%':
        op = dop_rem;
        break;
    case '+':
        // "++" is no operator here and the scan stops in front of it, while "--" gives a
        // subtraction and leaves the second "-" in the text.
        op = p[1] == '+' ? -1 : dop_add;
        break;
    case '-':
        op = dop_sub;
        break;
    case '<':
        op = dop_lt;
        break;
    case '>':
        op = dop_gt;
        break;
    case '=':
        op = dop_eq;
        break;
    case '&':
        op = dop_and;
        break;
    case '^':
        op = dop_xor;
        break;
    case '|':
        op = dop_or;
        break;
    default:
        op = -1;
        break;
    }
    // An operator is consumed as soon as it is found, so a caller that does not want it yet has to
    // put sv_optr back.
    if (op >= 0) sv_optr++;
    return op;
}

int dexp_operator_precedence(int op) {
    switch (op) {
    case dop_mul:
    case dop_div:
    case dop_rem:
        return 1;
    case dop_add:
    case dop_sub:
        return 2;
    case dop_shl:
    case dop_shr:
        return 3;
    case dop_lt:
    case dop_gt:
    case dop_le:
    case dop_ge:
        return 4;
    case dop_eq:
    case dop_ne:
        return 5;
    case dop_and:
        return 6;
    case dop_xor:
        return 7;
    case dop_or:
        return 8;
    case dop_land:
        return 9;
    // Everything else lands on dexp_loosest_level: "||", but also the -1 of a scan that found
    // nothing, so that has to be tested before the level is used.
    default:
        return 10;
    }
}

// ---- results ----

static dexp_value *fail(dexp_value *a, dexp_value *b, const char *msg) {
    dexp_free(a);
    dexp_free(b);
    dexp_error(msg);
    return nullptr;
}

// Clears all of a, so the operand's address, region and reference flag are gone; 0x2101 is
// dexp_truth, dexp_integer and dexp_one_word. Callers work out t as an argument, before b is
// freed.
static dexp_value *truth_result(dexp_value *a, dexp_value *b, bool t) {
    dexp_free(b);
    *a = dexp_value{};
    a->low = t ? 1 : 0;
    a->flags = 0x2101;
    return a;
}

static bool compare(int op, int c) {
    switch (op) {
    case dop_lt:
        return c < 0;
    case dop_gt:
        return c > 0;
    case dop_le:
        return c <= 0;
    case dop_ge:
        return c >= 0;
    case dop_eq:
        return c == 0;
    default:
        return c != 0;
    }
}

static bool is_compare(int op) {
    // Depends on the six comparison codes standing together in dexp_op, from dop_lt to dop_ne.
    return op >= dop_lt && op <= dop_ne;
}

// A 24-bit program word read from memory compares with a number written as
// two 16-bit words: the number is repacked as one word.  A two-word memory
// value (l:) already holds both words and compares as it is.
static void repack24(dexp_value *v) {
    v->low = ((v->mid & 0xff) << 16) + (v->low & 0xffff);
    v->mid = 0;
}

static int compare_integers(uint32_t mode, dexp_value *a, dexp_value *b) {
    bool repack_mode = (mode & dmode_words16) && (mode & (dmode_words24 | 0x10));
    if (repack_mode) {
        constexpr uint32_t one_word_ref = dexp_mem_ref | dexp_two_words | dexp_three_words;
        bool a_ref = (a->flags & one_word_ref) == dexp_mem_ref;
        bool b_ref = (b->flags & one_word_ref) == dexp_mem_ref;
        if (a_ref && !b_ref)
            repack24(b);
        else if (b_ref && !a_ref)
            repack24(a);
    }
    // Once the signs agree, two's complement words order like unsigned ones, so the first
    // difference from ext downwards decides: with 24-bit words -2 ends in 0xfffffe and -1 in
    // 0xffffff, and -2 is the smaller.
    bool na = is_negative(mode, a), nb = is_negative(mode, b);
    if (na != nb) return na ? -1 : 1;
    const uint32_t aw[3] = {a->ext, a->mid, a->low}, bw[3] = {b->ext, b->mid, b->low};
    for (int i = 0; i < 3; i++)
        if (aw[i] != bw[i]) return aw[i] < bw[i] ? -1 : 1;
    return 0;
}

static dexp_value *apply_floating(uint32_t mode, int op, dexp_value *a, dexp_value *b) {
    // An integer operand is read as a fraction here, not as a whole number: a one-word 1 of 24
    // bits counts as 2^-23, and 0x400000 as 0.5.
    double x = dexp_as_double(mode, a), y = dexp_as_double(mode, b);
    if (is_compare(op)) return truth_result(a, b, compare(op, x < y ? -1 : x > y ? 1 : 0));
    double r;
    switch (op) {
    case dop_add:
        r = x + y;
        break;
    case dop_sub:
        r = x - y;
        break;
    case dop_mul:
        r = x * y;
        break;
    case dop_div:
    case dop_rem:
        if (y == 0.0) return fail(a, b, "Divide by 0");
        r = op == dop_div ? x / y : fmod(x, y);
        break;
    case dop_land:
        return truth_result(a, b, x != 0.0 && y != 0.0);
    case dop_lor:
        return truth_result(a, b, x != 0.0 || y != 0.0);
    default:
        return fail(a, b, "Illegal operator for floating point element");
    }
    dexp_free(b);
    a->fval = r;
    // Only the kind changes: the word count and width flags of the left operand stay, and they
    // decide how dexp_to_target stores the result later.
    a->flags = (a->flags & ~static_cast<uint32_t>(dexp_integer)) | dexp_floating;
    return a;
}

static dexp_value *apply_integer(uint32_t mode, int op, dexp_value *a, dexp_value *b) {
    if (is_compare(op)) return truth_result(a, b, compare(op, compare_integers(mode, a, b)));
    if (op == dop_land || op == dop_lor) {
        bool x = dexp_truth_of(mode, a), y = dexp_truth_of(mode, b);
        return truth_result(a, b, op == dop_land ? x && y : x || y);
    }
    __int128 x = dexp_to_wide(mode, a), y = dexp_to_wide(mode, b), r;
    uint32_t flags = a->flags;
    switch (op) {
    case dop_add:
        r = x + y;
        break;
    case dop_sub:
        r = x - y;
        break;
    case dop_mul:
        r = x * y;
        // A product takes the word counts of both operands. When several are set, the conversions
        // test three words before two, so the widest counts.
        flags |= b->flags;
        break;
    case dop_div:
    case dop_rem:
        if (y == 0) return fail(a, b, "Divide by 0");
        r = op == dop_div ? x / y : x % y;
        break;
    case dop_shl:
    case dop_shr: {
        uint32_t n = dexp_value_word(b);
        // The limit keeps the count below the 128 bits of the number. The left shift is done
        // unsigned because x may be negative; the right shift copies the sign, so -8 >> 1 is -4.
        uint32_t max = dexp_word_bits(mode) == 16 ? 48 : 56;
        if (n > max) return fail(a, b, "Invalid shift amount");
        r = op == dop_shl ? static_cast<__int128>(static_cast<unsigned __int128>(x) << n) : x >> n;
        break;
    }
    case dop_and:
    case dop_xor:
    case dop_or:
        a->low = op == dop_and   ? a->low & b->low
                 : op == dop_xor ? a->low ^ b->low
                                 : a->low | b->low;
        a->mid = op == dop_and   ? a->mid & b->mid
                 : op == dop_xor ? a->mid ^ b->mid
                                 : a->mid | b->mid;
        a->ext = op == dop_and   ? a->ext & b->ext
                 : op == dop_xor ? a->ext ^ b->ext
                                 : a->ext | b->ext;
        a->flags |= b->flags;
        dexp_free(b);
        // The words were combined uncut, so bits above the word width are carried upwards only
        // now.
        dexp_normalise(mode, a);
        return a;
    default:
        return fail(a, b, "Invalid expression");
    }
    dexp_free(b);
    dexp_from_wide(mode, a, r);
    a->flags = flags;
    return a;
}

static dexp_value *apply_float_target(uint32_t mode, int op, dexp_value *a, dexp_value *b) {
    // Chooses between double and signed 32-bit arithmetic: one floating or multi-word operand
    // takes both sides to double.
    bool wide = is_float(a) || is_float(b) || (a->flags & (dexp_two_words | dexp_three_words)) ||
                (b->flags & (dexp_two_words | dexp_three_words));
    if (is_compare(op)) {
        if (!wide) {
            int32_t x = static_cast<int32_t>(a->low), y = static_cast<int32_t>(b->low);
            return truth_result(a, b, compare(op, x < y ? -1 : x > y ? 1 : 0));
        }
        double x = target_double(mode, a), y = target_double(mode, b);
        if (std::isnan(x) || std::isnan(y)) {
            // A NaN has no order, so the bits decide: identical patterns count as equal and make
            // ==, <= and >= true, otherwise != alone is true.
            bool same = memcmp(&x, &y, sizeof x) == 0;
            bool eq = op == dop_eq || op == dop_le || op == dop_ge;
            return truth_result(a, b, same ? eq : op == dop_ne);
        }
        return truth_result(a, b, compare(op, x < y ? -1 : x > y ? 1 : 0));
    }
    if (op == dop_land || op == dop_lor) {
        bool x = dexp_truth_of(mode, a), y = dexp_truth_of(mode, b);
        return truth_result(a, b, op == dop_land ? x && y : x || y);
    }
    if (op == dop_and || op == dop_xor || op == dop_or || op == dop_shl || op == dop_shr) {
        __int128 x = words96(a), y = words96(b), r;
        if (op == dop_shl || op == dop_shr) {
            // A shift by 96 is still valid on the 128-bit number: to the left it clears all three
            // words, to the right it leaves 0 or -1.
            if (b->low > 96) return fail(a, b, "Invalid shift amount");
            unsigned n = b->low;
            r = op == dop_shl ? static_cast<__int128>(static_cast<unsigned __int128>(x) << n)
                              : x >> n;
        } else {
            r = op == dop_and ? x & y : op == dop_xor ? x ^ y : x | y;
        }
        dexp_free(b);
        set_words96(a, r);
        a->flags = (a->flags & ~static_cast<uint32_t>(dexp_floating)) | dexp_integer;
        return a;
    }
    if (wide) {
        double x = target_double(mode, a), y = target_double(mode, b), r;
        switch (op) {
        case dop_add:
            r = x + y;
            break;
        case dop_sub:
            r = x - y;
            break;
        case dop_mul:
            r = x * y;
            break;
        // Only division and remainder get here, since the comparisons, logical and bit operators
        // have returned above.
        default:
            if (y == 0.0) return fail(a, b, "Divide by 0");
            r = op == dop_div ? x / y : fmod(x, y);
        }
        dexp_free(b);
        a->fval = r;
        a->flags = (a->flags & ~static_cast<uint32_t>(dexp_integer)) | dexp_floating;
        return a;
    }
    // 64 bits hold the product of two 32-bit values and also -2147483648 / -1, which would
    // overflow in 32 bits. The store cuts the result, so that quotient becomes 0x80000000. Only
    // low is written; mid, ext and the flags stay those of a.
    int64_t x = static_cast<int32_t>(a->low), y = static_cast<int32_t>(b->low), r;
    switch (op) {
    case dop_add:
        r = x + y;
        break;
    case dop_sub:
        r = x - y;
        break;
    case dop_mul:
        r = x * y;
        break;
    default:
        if (y == 0) return fail(a, b, "Divide by 0");
        r = op == dop_div ? x / y : x % y;
    }
    dexp_free(b);
    a->low = static_cast<uint32_t>(r);
    return a;
}

dexp_value *dexp_apply(uint32_t mode, int op, dexp_value *a, dexp_value *b) {
    // The mode is tested before the operand kinds because this family has its own rules for
    // floating operands too, such as the comparison of NaNs.
    if (mode & dmode_float_target) return apply_float_target(mode, op, a, b);
    if (is_float(a) || is_float(b)) return apply_floating(mode, op, a, b);
    return apply_integer(mode, op, a, b);
}
