// The value text of evaluate and of assembler-syntax watch items: the
// value in hexadecimal, decimal (signed or unsigned), as a fraction (or a
// floating value on 32-bit types) and in binary, each part by the radix
// and the word widths of the device type.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "asm/dexp.h"
#include "commands/code_cmd.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/value_text.h"

namespace {

// A negative radix, which has no name here, asks for the combined listing.
enum { radix_b = 0, radix_d = 1, radix_f = 2, radix_h = 3, radix_u = 4 };

// Appends formatted pieces to a fixed buffer. After an overflow len stops at size - 1, so the text
// stays terminated and later pieces add nothing: with size 10 and len 6, a piece of 8 characters
// leaves len at 9. A size of 0 writes nothing.
struct text_buf {
    char *out;
    size_t size;
    size_t len;
    void add(const char *fmt, ...) __attribute__((format(printf, 2, 3))) {
        if (len >= size) return;
        va_list ap;
        va_start(ap, fmt);
        int n = vsnprintf(out + len, size - len, fmt, ap);
        va_end(ap);
        if (n > 0) len = len + size_t(n) < size ? len + size_t(n) : size - 1;
    }
};

// Width in bits of a value from its flags (the high bits).
int value_width(uint32_t vflags) {
    // Each lower flag bit stands for 4 more bits of width. The search runs from the narrowest, so
    // the smallest width wins if several flags are set; with none the value is 32 bits wide.
    static constexpr struct {
        uint32_t bit;
        int width;
    } widths[] = {{0x80000000u, 4}, {0x40000000, 8}, {0x20000000, 12},
                  {0x10000000, 16}, {0x8000000, 20}, {0x4000000, 24}};
    for (auto &w : widths)
        if (vflags & w.bit) return w.width;
    return 32;
}

// Writes the low hex_digits * 4 bits, highest first, so 0xa5 with 2 digits gives 10100101.
void binary_digits(text_buf &t, uint32_t value, int hex_digits) {
    for (int b = hex_digits * 4 - 1; b >= 0; b--)
        t.add("%c", (value >> b) & 1 ? '1' : '0');
}

} // namespace

// Builds the text part by part, each one guarded by the radix. w[0] is the lowest word, and
// multi-word values are printed from the highest down. fval must be supplied by the caller, as it
// is not derived from w.
void code_value_text(const uint32_t w[3], double fval, uint32_t vflags, int radix, bool labels,
                     char *out, size_t size) {
    text_buf t{out, size, 0};
    if (size) out[0] = 0;
    // Without a current type the flags are 0, which selects the 32-bit layouts below.
    uint32_t F = cur_dev_type ? dev_type_flags_of(cur_dev_type) : 0;
    bool ext4 = F & 0x1000000;
    bool t16 = (F & 0x10000000) && !(F & 0x4000000) && !ext4;
    bool w16 = F & 0x10000000;
    bool w24 = F & 0x4000000;
    bool t32 = !w16 && !w24;
    int words = vflags & dexp_three_words ? 3 : vflags & dexp_two_words ? 2 : 1;
    const char *sep = labels ? "" : " ";
    bool any = false;
    // Labelled parts each open with a space and their name; unlabelled ones are only separated, so
    // the first has no leading space.
    auto part = [&](const char *label) {
        if (labels)
            t.add(" %s:", label);
        else if (any)
            t.add("%s", sep);
        any = true;
    };
    const char *hexp = labels ? "" : "$";

    if (radix < 0 || radix == radix_h) {
        part("Hex");
        if (words == 3) {
            if (ext4)
                t.add("%s%01x%04x%04x", hexp, w[2], w[1], w[0]);
            else if (w16 && t16)
                t.add("%s%02x%04x%04x", hexp, w[2], w[1], w[0]);
            else if (w16)
                t.add("%s%02x%04x%04x", hexp, w[2], w[1], w[0]);
            else if (w24)
                t.add("%s%02x%06x%06x", hexp, w[2], w[1], w[0]);
            else
                t.add("%s%08x%08x%08x", hexp, w[2], w[1], w[0]);
        } else if (words == 2) {
            if (w16)
                t.add("%s%04x%04x", hexp, w[1], w[0]);
            else if (w24)
                t.add("%s%06x%06x", hexp, w[1], w[0]);
            else
                t.add("%s%08x%08x", hexp, w[1], w[0]);
        } else {
            if (w16)
                t.add("%s%04x", hexp, w[0]);
            else if (w24)
                t.add("%s%06x", hexp, w[0]);
            else
                t.add("%s%08x", hexp, w[0]);
        }
    }
    if (radix < 0 || radix == radix_d || radix == radix_u) {
        if (words > 1) {
            if (t32) {
                // Multi-word values of 32-bit types have no decimal form here, so a decimal
                // request gets hexadecimal. The combined listing already holds that part and skips
                // it.
                if (radix >= 0) {
                    part("Hex");
                    if (words == 3)
                        t.add("%s%08x%08x%08x", labels ? "" : "$", w[2], w[1], w[0]);
                    else
                        t.add("%s%08x%08x", labels ? "" : "$", w[1], w[0]);
                }
            } else {
                // The value is split into an upper group and the lowest nine digits, and the zero
                // padding joins them: 12 and 345 print as 000012000000345.
                uint32_t split[2] = {0, 0};
                if (words == 3)
                    dexp_split_decimal(F, w, split);
                else
                    dexp_split_decimal_packed(F, w, split);
                part("Dec");
                t.add("%06u%09u", split[0], split[1]);
            }
        } else if (radix == radix_d) {
            // The sign bit sits at the value's own width, not the word's. An 8-bit 0xff is masked
            // to 255, has bit 7 set, and becomes 255 - 256 = -1, printed as -0001.
            int width = value_width(vflags);
            int64_t v = w[0];
            if (width < 32) {
                v &= (int64_t(1) << width) - 1;
                if (v & (int64_t(1) << (width - 1))) v -= int64_t(1) << width;
            } else {
                v = int32_t(w[0]);
            }
            part("Dec");
            t.add("%05" PRId64, v);
        } else {
            // The combined listing comes here too, so it shows single words unsigned.
            part("Uns");
            t.add("%05u", w[0]);
        }
    }
    if (radix < 0 || radix == radix_f) {
        if (t32) {
            part("Float");
            t.add("%s", dbg_fmt_double(words > 1 ? "%25.25s" : "%14.14s", fval));
        } else {
            part("Fract");
            t.add(words > 1 ? "%13.10g" : "%10.7g", fval);
        }
    }
    // The combined listing adds binary only for single words of the 16-bit and 24-bit types; an
    // explicit request gets it at any length.
    if (radix == radix_b || (radix < 0 && words == 1 && !t32)) {
        int digits = w16 ? 4 : w24 ? 6 : 8;
        part("Bin");
        // The top word of three contributes just 8 bits on the narrower types, so a 24-bit type
        // prints 8 + 24 + 24 = 56 digits.
        if (words == 3) binary_digits(t, w[2], t32 ? 8 : 2);
        if (words > 1) binary_digits(t, w[1], digits);
        binary_digits(t, w[0], digits);
    }
}
