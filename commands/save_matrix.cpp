// The text of one memory word in a data file ("save m"), by the region's
// word width: radix 0 binary digits, 1 signed decimal (sign taken from the
// region's top bit), 2 fraction, 3 hexadecimal without prefix, 4 unsigned
// decimal.  A two-word region (l, li) prints the pair at the address.
#include <cinttypes>
#include <cstdio>

#include "commands/save_cmd.h"
#include "kernel/device.h"

namespace {

// Takes the word width from the region, masks off the bits above it and then prints by radix, with
// a two-word region handled apart from single words. Radix numbers other than 0, 1, 2 and 4 print
// as hexadecimal. The result is the length snprintf reports, which can exceed outsize when the
// text is cut; binary output instead counts the digits written.
int word_bits(uint32_t width)
{
    if (width & width_16_bit)
        return 16;
    if (width & 0x4000000u)
        return 24;
    return 32;
}

// Flipping the top bit and then subtracting it gives the signed value: for 24 bits, $ffffff
// becomes $7fffff - $800000 = -1.
int64_t sign_extend(uint64_t v, int bits)
{
    uint64_t top = uint64_t{1} << (bits - 1);
    v &= (top << 1) - 1;
    return static_cast<int64_t>(v ^ top) - static_cast<int64_t>(top);
}

// Stops one short of outsize to keep room for the final zero, so outsize must be at least 1. The
// returned count is where a second word's digits can be appended.
int binary(uint64_t v, int bits, char *out, int outsize)
{
    int n = 0;
    for (int i = bits - 1; i >= 0 && n < outsize - 1; i--)
        out[n++] = (v >> i) & 1 ? '1' : '0';
    out[n] = 0;
    return n;
}

} // namespace

int save_format_word(int region, uint32_t address, int radix, const uint32_t *value, char *out,
                     int outsize)
{
    (void)address;
    const mem_region &r = cur_dev_type->regions[region];
    if (r.width == width_pair) {
        // Two words of the type's data width: first word high.
        int bits = (dev_type_flags_of(cur_dev_type) & type_flag_words24) ? 24 : 32;
        uint64_t mask = (uint64_t{1} << bits) - 1;
        uint64_t hi = value[0] & mask, lo = value[1] & mask;
        uint64_t pair = (hi << bits) | lo;
        switch (radix) {
        case 0: {
            int n = binary(hi, bits, out, outsize);
            return n + binary(lo, bits, out + n, outsize - n);
        }
        case 1:
        case 4: {
            uint64_t v = pair;
            if (radix == 1 && bits == 24) {
                // A 48-bit value has at most 15 decimal digits, printed as 6 and 9. The sign is
                // written apart from the two parts: -1 gives v = 1 and the text -000000000000001.
                int64_t s = sign_extend(pair, 48);
                v = static_cast<uint64_t>(s < 0 ? -s : s);
                if (s < 0)
                    return snprintf(out, static_cast<size_t>(outsize), "-%06" PRIu64 "%09" PRIu64,
                                    v / 1000000000u, v % 1000000000u);
            }
            return snprintf(out, static_cast<size_t>(outsize), "%06" PRIu64 "%09" PRIu64,
                            v / 1000000000u, v % 1000000000u);
        }
        case 2: {
            // Divides by half the range: with 24-bit words, $400000 and 0 make 2^46, and 2^46 /
            // 2^47 is 0.5.
            double f = static_cast<double>(sign_extend(pair, 2 * bits)) /
                       static_cast<double>(uint64_t{1} << (2 * bits - 1));
            return snprintf(out, static_cast<size_t>(outsize), "%18.15f", f);
        }
        default:
            return bits == 24 ? snprintf(out, static_cast<size_t>(outsize), "$%06x%06x",
                                         static_cast<uint32_t>(hi), static_cast<uint32_t>(lo))
                              : snprintf(out, static_cast<size_t>(outsize), "$%08x%08x",
                                         static_cast<uint32_t>(hi), static_cast<uint32_t>(lo));
        }
    }
    int bits = word_bits(r.width);
    uint64_t v = value[0] & ((uint64_t{1} << bits) - 1);
    // These are least widths, not limits: the 24-bit value 16777215 still prints its 8 digits, and
    // -5 in 16 bits prints as -0005, with the sign counted.
    int digits_dec = bits == 16 ? 5 : bits == 24 ? 7 : 11;
    int digits_hex = bits / 4;
    switch (radix) {
    case 0:
        return binary(v, bits, out, outsize);
    case 1:
        return snprintf(out, static_cast<size_t>(outsize), "%0*" PRId64, digits_dec,
                        sign_extend(v, bits));
    case 2:
        return snprintf(out, static_cast<size_t>(outsize), "%10.7f",
                        static_cast<double>(sign_extend(v, bits)) /
                            static_cast<double>(uint64_t{1} << (bits - 1)));
    case 4:
        return snprintf(out, static_cast<size_t>(outsize), "%0*" PRIu64, digits_dec, v);
    default:
        return snprintf(out, static_cast<size_t>(outsize), "%0*" PRIx64, digits_hex, v);
    }
}
