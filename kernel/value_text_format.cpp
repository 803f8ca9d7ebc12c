// Value text of registers, memory words and addresses, chosen by the
// display format, the width of the register or region and the type flags.
// The formats print what the 32-bit tools printed: every word is passed as
// a 32-bit quantity ("%ld" became "%d" on int32_t, "%lx" "%x" on uint32_t).
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/dexp.h"
#include "kernel/value_text.h"

namespace {

// Width and word-count bits of register attributes and region widths.
constexpr uint32_t w4 = 0x80000000, w8 = 0x40000000, w12 = 0x20000000, w16 = 0x10000000,
                   w20 = 0x8000000, w24 = 0x4000000, w32 = 0x2000000;
// In a register's attributes this bit cancels w32 when vt_format_reg decides whether to print
// 32-bit widths.
constexpr uint32_t attr_not_32 = 0x2000;

int word_count(uint32_t attrs)
{
    // The count sits in the low three bits: 4 means three words, 2 means two, and anything else is
    // taken as one.
    uint32_t n = attrs & 7;
    return n == 4 ? 3 : n == 2 ? 2 : 1;
}

// The fraction width flags and word count of a dexp_value built from A or V.
dexp_value words_value(const uint32_t *w, int count, uint32_t width_bits)
{
    // Words beyond the count are set to 0 and not read from w, so a one-word caller may pass a
    // single word. The width bits travel along because the dexp conversions get only the flags and
    // this record.
    dexp_value v{};
    v.low = w[0];
    v.mid = count > 1 ? w[1] : 0;
    v.ext = count > 2 ? w[2] : 0;
    v.flags = (width_bits & dexp_width_mask) |
              (count == 3 ? dexp_three_words : count == 2 ? dexp_two_words : dexp_one_word);
    return v;
}

// The decimal text of a value of two or three words: the words split at
// nine decimal digits, printed by `fmt` with the high part first and the
// low nine digits second.
void split_text(uint32_t F, const uint32_t *w, int words, const char *fmt, char *out,
                size_t size)
{
    // parts[0] receives the low nine digits and parts[1] the rest. fmt must pad the low part to
    // nine places: 1000000005 splits into 1 and 5, and "%06u%09u" gives 000001000000005.
    uint32_t parts[2];
    if (words == 3) {
        const uint32_t ws[3] = {w[0], w[1], w[2]};
        dexp_split_decimal(F, ws, parts);
    } else {
        const uint32_t ws[2] = {w[0], w[1]};
        dexp_split_decimal_packed(F, ws, parts);
    }
    snprintf(out, size, fmt, parts[1], parts[0]);
}

// Width in bits named by the width flags of a register, region or value;
// `none` when they name none.
int flag_width(uint32_t width_bits, int none)
{
    // Tried from the narrowest up, so when several width bits are set the narrowest one wins.
    static constexpr struct {
        uint32_t bit;
        int width;
    } widths[] = {{w4, 4}, {w8, 8}, {w12, 12}, {w16, 16}, {w20, 20}, {w24, 24}, {w32, 32}};
    for (const auto &w : widths)
        if (width_bits & w.bit)
            return w.width;
    return none;
}

// The low `width` bits of v as a signed number.
int32_t sign_extend_bits(uint32_t v, int width)
{
    // Handled apart because the shift below is undefined for widths above 32; a full word needs
    // only the change of type.
    if (width >= 32)
        return static_cast<int32_t>(v);
    // m is the sign bit. For width 24 and v = 0xfffffe, m is 0x800000, the exclusive or gives
    // 0x7ffffe, and subtracting m gives 0xfffffffe, which is -2. A clear sign bit is set and then
    // taken away again, leaving the value unchanged.
    uint32_t m = 1u << (width - 1);
    v &= (m << 1) - 1;
    return static_cast<int32_t>((v ^ m) - m);
}

int32_t sign_extend(uint32_t v, uint32_t width_bits)
{
    // Without a width flag the word counts as 32 bits and passes unchanged.
    return sign_extend_bits(v, flag_width(width_bits, 32));
}

// Writes n digits, highest bit first, and a NUL without knowing the buffer's size; the caller must
// provide n + 1 characters.
void binary_text(uint32_t v, int n, char *out)
{
    for (int i = n - 1; i >= 0; i--)
        *out++ = (v >> i) & 1 ? '1' : '0';
    *out = 0;
}

int binary_width(uint32_t F)
{
    // The 16-bit flag is tested first and 24 bits is the default. The widest case, 32, makes a
    // two-word value 64 digits long.
    return F & vt_data16 ? 16 : F & vt_words32 ? 32 : 24;
}

} // namespace

// Prints far more digits than needed, then shortens the mantissa so that mantissa and exponent
// together fill the width. Digits are cut, not rounded.
const char *dbg_fmt_double(const char *width_fmt, double value)
{
    static char buf[64];
    // signbit also sees the sign of -0.0 and of a NaN, which a comparison with 0 would miss.
    bool neg = std::signbit(value);
    // Infinities and NaNs have no exponent to split at, so they return early and ignore the width.
    if (std::isinf(value)) {
        snprintf(buf, sizeof buf, "%s", neg ? "-Inf" : "Inf");
        return buf;
    }
    if (std::isnan(value)) {
        snprintf(buf, sizeof buf, "%s", neg ? "-NaN" : "NaN");
        return buf;
    }
    const char *dot = width_fmt ? strrchr(width_fmt, '.') : nullptr;
    // A null format or one without a "." gives a width of 14.
    int w = dot ? atoi(dot + 1) : 14;
    char text[64];
    if (value == 0.0)
        snprintf(text, sizeof text, "%s",
                 neg ? "-0.000000000000000000e+00" : "0.0000000000000000000e+00");
    else
        snprintf(text, sizeof text, "%-26.24e", value);
    char *e = strchr(text, 'e');
    if (!e) {
        snprintf(buf, sizeof buf, "%s", text);
        return buf;
    }
    // Three exponent digits with a leading 0 lose that 0 (e+005 -> e+05).
    if (strlen(e) == 5 && e[2] == '0')
        memmove(e + 2, e + 3, 3);
    int elen = static_cast<int>(strlen(e));
    int mant = static_cast<int>(e - text);
    // The width is held between the exponent's length and the full text. A width below elen would
    // make the precision negative, which printf treats as absent, and the whole text would be
    // printed.
    if (w > mant + elen)
        w = mant + elen;
    if (w < elen)
        w = elen;
    // For 1.5 and "%14.14s" the exponent e+00 takes 4 places, leaving 10 for the mantissa:
    // 1.50000000e+00.
    snprintf(buf, sizeof buf, "%.*s%s", w - elen, text, e);
    return buf;
}

// The word count and width come from the attributes, with the type flags deciding where the
// attributes name no width. Decimal and fraction return early; whatever format is left, fmt_none
// included, prints as hexadecimal.
void vt_format_reg(uint32_t F, uint32_t A, const uint32_t w[3], int format, char *out, size_t size)
{
    int n = word_count(A);
    // One 32-bit test serves both the decimal and the hexadecimal branch: a floating-point type
    // qualifies by itself, other types need w32 without attr_not_32.
    bool wide32 = (F & vt_float) || ((A & w32) && !(A & attr_not_32));
    if (format == fmt_decimal || format == fmt_unsigned) {
        bool s = format == fmt_decimal;
        int32_t sv = static_cast<int32_t>(w[0]);
        // The register's own narrow widths are tested before the type's word size, so a w16
        // register holding 5 prints 00005 even on a type whose plain registers take six digits.
        if (A & (w4 | w8))
            s ? snprintf(out, size, "%03d", sv) : snprintf(out, size, "%03u", w[0]);
        else if (A & w16)
            s ? snprintf(out, size, "%05d", sv) : snprintf(out, size, "%05u", w[0]);
        else if (wide32 && n == 1)  // a pair such as x or y splits both its words below
            s ? snprintf(out, size, "%011d", sv) : snprintf(out, size, "%011u", w[0]);
        else if (n == 1 && (F & vt_data16))
            s ? snprintf(out, size, "%05d", sv) : snprintf(out, size, "%05u", w[0]);
        else if (n == 1)
            s ? snprintf(out, size, "%06d", sv) : snprintf(out, size, "%06u", w[0]);
        else
            split_text(F, w, n, n == 2 || (F & vt_data16) ? "%06u%09u" : "%08u%09u", out, size);
        return;
    }
    if (format == fmt_fraction) {
        dexp_value v = words_value(w, n, A);
        double d = dexp_int_to_double(F, &v);
        // A floating-point type gets 12 characters for one word and 22 for several; the other
        // types use fixed-point texts whose decimals grow with the register's size.
        if (F & vt_float)
            snprintf(out, size, "%s", dbg_fmt_double(n == 1 ? "%12.12s" : "%22.22s", d));
        else if (n == 1 && (F & vt_data16))
            snprintf(out, size, "%8.5f", d);
        else if (n == 1 && (A & (w4 | w8 | w16)))
            snprintf(out, size, "%6.3f", d);
        else if (n == 1)
            snprintf(out, size, "%10.7f", d);
        else
            snprintf(out, size, F & vt_data16 ? "%13.10f" : "%18.15f", d);
        return;
    }
    // Here too the width flags come before the word count. A four-bit register prints without
    // padding, so 5 becomes $5, while an eight-bit one gives $05.
    if (A & w4)
        snprintf(out, size, "$%x", w[0]);
    else if (A & w8)
        snprintf(out, size, "$%02x", w[0]);
    else if (A & w16)
        snprintf(out, size, "$%04x", w[0]);
    else if (A & w24)
        snprintf(out, size, "$%06x", w[0]);
    else if (n == 1)
        snprintf(out, size, F & vt_data16 ? "$%04x" : wide32 ? "$%08x" : "$%06x", w[0]);
    else if (n == 2)
        snprintf(out, size,
                 F & vt_data16 ? "$%04x%04x"
                 : F & vt_float ? "$%08x%08x"
                 : F & vt_packed ? "$%02x%06x"
                                 : "$%06x%06x",
                 w[1], w[0]);
    else if (F & vt_packed)
        snprintf(out, size, "$%04x%06x", w[1], w[0]);
    else
        snprintf(out, size,
                 F & vt_other_layout ? "$%01x%04x%04x"
                 : F & vt_data16     ? "$%02x%04x%04x"
                 : F & vt_float      ? "$%08x%08x%08x"
                                     : "$%02x%06x%06x",
                 w[2], w[1], w[0]);
}

void vt_format_mem(uint32_t F, uint32_t V, const uint32_t w[2], int format, const char *fw,
                   char *out, size_t size)
{
    // Keeps the width flags and the two low word-count bits, so nothing else in the region's width
    // word reaches the tests or the dexp flags below.
    V &= 0xff400003;
    if (V & 2) {
        if (format == fmt_decimal || format == fmt_unsigned) {
            split_text(F, w, 2, "%06u%09u", out, size);
        } else if (format == fmt_fraction) {
            uint32_t lo = w[0], hi = w[1];
            if (F & vt_packed) {
                lo = (hi << 16) | (w[0] & 0xffff);
                hi >>= 8;
            }
            uint32_t ws[2] = {lo, hi};
            dexp_value v = words_value(ws, 2, V);
            double d = dexp_long_frac_to_double(F, &v);
            if (F & vt_float)
                snprintf(out, size, "%s", dbg_fmt_double(fw ? fw : "%25.25s", d));
            else
                snprintf(out, size, "%18.15f", d);
        } else {
            // The high word comes first, and both are padded to the type's word so that the digits
            // of the low word keep their place.
            snprintf(out, size,
                     F & vt_float ? "$%08x%08x" : F & vt_data16 ? "$%04x%04x" : "$%06x%06x",
                     w[1], w[0]);
        }
        return;
    }
    if (format == fmt_fraction) {
        dexp_value v = words_value(w, 1, V);
        double d = dexp_frac_to_double(F, &v);
        if (F & vt_float)
            snprintf(out, size, "%s", dbg_fmt_double(fw ? fw : "%14.14s", d));
        else
            snprintf(out, size, "%10.7f", d);
        return;
    }
    // Picks the row of the three tables by region width: up to 16 bits, up to 24 bits, or wider. A
    // region naming no width falls into the last row.
    int digits = V & (w4 | w8 | w12 | w16) ? 0 : V & (w20 | w24) ? 1 : 2;
    static constexpr const char *hex[3] = {"$%04x", "$%06x", "$%08x"};
    static constexpr const char *dec[3] = {"%05d", "%07d", "%11d"};
    static constexpr const char *udec[3] = {"%05u", "%07u", "%11u"};
    // Decimal takes its sign from the region's width: 0xfffffe in a 24-bit region is -2 and prints
    // as -000002, the sign counting as one of the seven places.
    if (format == fmt_decimal)
        snprintf(out, size, dec[digits], sign_extend(w[0], V));
    else if (format == fmt_unsigned)
        snprintf(out, size, udec[digits], w[0]);
    else
        snprintf(out, size, hex[digits], w[0]);
}

void vt_format_mem_word(uint32_t F, uint32_t V, const uint32_t w[2], int format, char *out,
                        size_t size)
{
    // binary_text has no bound of its own, so this test is what keeps it inside out. A short
    // buffer gives an empty text in every format, not a cut one.
    if (size < dbg_value_text_max) {  // the binary texts need up to 64 characters
        if (size)
            *out = 0;
        return;
    }
    if ((V & 0xff400003) & 2) {
        if (format == fmt_fraction) {
            dexp_value v = words_value(w, 2, V);
            double d = dexp_long_frac_to_double(F, &v);
            if (F & vt_float)
                snprintf(out, size, "%s", dbg_fmt_double("%18.18s", d));
            else
                snprintf(out, size, "%18.15f", d);
        } else if (format == fmt_decimal) {
            split_text(F, w, 2, "%06d%09d", out, size);
        } else if (format == fmt_hex || format == fmt_unsigned) {
            snprintf(out, size, F & vt_words24 ? "$%06x%06x" : "$%08x%08x", w[1], w[0]);
        } else {
            int n = binary_width(F);
            // The high word goes first; the second call starts on the NUL of the first, so the two
            // run together, 48 digits for 24-bit words.
            binary_text(w[1], n, out);
            binary_text(w[0], n, out + n);
        }
        return;
    }
    // The column widths follow the type's word size here, not the region's width as in
    // vt_format_mem; the region's width still decides the sign in decimal.
    int row = F & vt_data16 ? 0 : F & vt_words24 ? 1 : 2;
    static constexpr const char *dec[3] = {"%05d", "%07d", "%11d"};
    static constexpr const char *hex[3] = {"%04x", "%06x", "%08x"};
    static constexpr const char *udec[3] = {"%05u", "%07u", "%11u"};
    switch (format) {
    case fmt_fraction: {
        dexp_value v = words_value(w, 1, V);
        double d = dexp_frac_to_double(F, &v);
        if (F & vt_float)
            snprintf(out, size, "%s", dbg_fmt_double("%15.15s", d));
        else
            snprintf(out, size, "%10.7f", d);
        break;
    }
    case fmt_decimal:
        snprintf(out, size, dec[row], sign_extend(w[0], V));
        break;
    // Hexadecimal has no "$" for a one-word value, unlike the screen text and the two-word text
    // above.
    case fmt_hex:
        snprintf(out, size, hex[row], w[0]);
        break;
    case fmt_unsigned:
        snprintf(out, size, udec[row], w[0]);
        break;
    // fmt_none arrives here, which is how files get binary where the screen shows hexadecimal.
    default:
        binary_text(w[0], binary_width(F), out);
        break;
    }
}

void vt_format_addr(uint32_t F, uint32_t addr, char *out, size_t size)
{
    // The cut is made before printing, so 0x12345 shows as 2345 on a type with 16-bit addresses.
    if (F & vt_addr16)
        addr &= 0xffff;
    // The first flag that matches wins, and the digits are a minimum: a 19-bit address 0x12345
    // still prints its five digits under "%04x".
    const char *fmt = F & (vt_addr19 | vt_addr16) ? "%04x"
                      : F & vt_addr24             ? "%06x"
                      : F & vt_addr_short         ? "%04x"
                                                  : "%08x";
    snprintf(out, size, fmt, addr);
}

namespace {

// Appends formatted parts to a bounded text.
struct text_buf {
    char *out;
    size_t size;
    // Characters written so far without the NUL; it stays below size, so out + len is a valid
    // place to write.
    size_t len = 0;
    // The object itself counts as the first argument for the attribute, so the format is number 2
    // and the values start at 3.
    void add(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        if (len + 1 >= size)
            return;
        va_list ap;
        va_start(ap, fmt);
        int n = vsnprintf(out + len, size - len, fmt, ap);
        va_end(ap);
        // vsnprintf returns the uncut length, so the sum is held to size - 1: with size 10, len 6
        // and n 8, len becomes 9 and later calls add nothing.
        if (n > 0)
            len = len + size_t(n) < size ? len + size_t(n) : size - 1;
    }
};

} // namespace

// Parts are appended in a fixed order: hexadecimal, decimal, floating or fractional, binary. A
// text too long for out is cut at the end.
void vt_format_value(uint32_t F, const dexp_value *v, int radix, bool labels, char *out,
                     size_t size)
{
    if (size == 0)
        return;
    out[0] = 0;
    text_buf t{out, size};
    const uint32_t w[3] = {v->low, v->mid, v->ext};
    int words = v->flags & dexp_three_words ? 3 : v->flags & dexp_two_words ? 2 : 1;
    // Word widths by the first flag that holds, as the evaluator counts them.
    int digits = F & vt_data16 ? 4 : F & vt_words24 ? 6 : 8;
    // Eight-digit words mark a type whose value is shown as Float, has no decimal split for
    // several words and gets no binary part among all parts.
    bool t32 = digits == 8;
    bool any = false;
    // With labels each part brings its own leading blank; without them a blank is added only from
    // the second part on.
    auto part = [&](const char *label) {
        if (labels)
            t.add(" %s:", label);
        else if (any)
            t.add(" ");
        any = true;
    };
    auto hex_words = [&](int n) {
        // The "$" stands in for the missing label and goes in once, before the highest word.
        if (!labels)
            t.add("$");
        if (n == 3 && (F & vt_other_layout))
            t.add("%01x%04x%04x", w[2], w[1], w[0]);
        else if (n == 3)
            t.add("%0*x%0*x%0*x", t32 ? 8 : 2, w[2], digits, w[1], digits, w[0]);
        else if (n == 2)
            t.add("%0*x%0*x", digits, w[1], digits, w[0]);
        else
            t.add("%0*x", digits, w[0]);
    };
    auto binary_word = [&](uint32_t word, int bits) {
        for (int b = bits - 1; b >= 0; b--)
            t.add("%c", (word >> b) & 1 ? '1' : '0');
    };
    bool all = radix < 0;
    if (all || radix == fmt_hex) {
        part("Hex");
        hex_words(words);
    }
    if (all || radix == fmt_decimal || radix == fmt_unsigned) {
        if (words > 1 && t32) {
            // No decimal split of 32-bit words: the hexadecimal words instead.
            if (!all) {
                // Only for a single radix: when all parts are shown, the hexadecimal one is
                // already in the text.
                part("Hex");
                hex_words(words);
            }
        } else if (words > 1) {
            // The split prints two 32-bit numbers, at most 10 and 9 digits, so 40 characters are
            // ample.
            char text[40];
            split_text(F, w, words, "%06u%09u", text, sizeof text);
            part("Dec");
            t.add("%s", text);
        } else if (radix == fmt_decimal) {
            part("Dec");
            // The value's own width flag decides the sign, and the type's word size steps in when
            // there is none.
            t.add("%05d", sign_extend_bits(w[0], flag_width(v->flags, dexp_word_bits(F))));
        } else {
            part("Uns");
            t.add("%05u", w[0]);
        }
    }
    if (all || radix == fmt_fraction) {
        if (t32) {
            part("Float");
            // The record already holds the floating reading in fval, so it is printed without
            // converting the words.
            t.add("%s", dbg_fmt_double(words > 1 ? "%25.25s" : "%14.14s", v->fval));
        } else {
            part("Fract");
            t.add(words > 1 ? "%13.10g" : "%10.7g", v->fval);
        }
    }
    if (radix == fmt_none || (all && words == 1 && !t32)) {
        part("Bin");
        // The extension word counts as 8 bits except on 32-bit types, matching the two digits
        // hex_words gives it.
        if (words == 3)
            binary_word(w[2], t32 ? 32 : 8);
        if (words > 1)
            binary_word(w[1], digits * 4);
        // Four binary digits for each hexadecimal digit the hexadecimal
        // part shows: a 24-bit program word on a type with 16-bit data
        // words keeps all its bits.
        int hex_digits = digits;
        // With four digits and w[0] = 0x123456, shifting by 16 and by 20 still leaves bits, so the
        // count ends at 6 and 24 bits are shown. The limit of 8 also prevents a shift by 32, which
        // would be undefined.
        while (hex_digits < 8 && (w[0] >> (4 * hex_digits)) != 0)
            hex_digits++;
        binary_word(w[0], 4 * hex_digits);
    }
}
