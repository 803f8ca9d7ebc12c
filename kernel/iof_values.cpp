// Value tokens of input files: the four number readers (binary, decimal,
// hexadecimal, floating) with their prefixes "$" "%" "`" and sign, and the
// pin data (one character per pin, or an analog value).
//
//   integer: accumulated exactly into 64 bits, negated in two's complement
//   low word  = bits 0-31
//   mid word  = bits 24-55 (24-bit words) or bits 32-63
#include <cmath>
#include <cstdlib>

#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/iof.h"

namespace {

int digit_of(char c, int base) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : 99;
    return d < base ? d : -1;
}

void store_int(dexp_value *v, uint64_t bits, uint32_t flags) {
    *v = {};
    v->low = uint32_t(bits);
    v->mid = flags & 0x4000000 ? uint32_t(bits >> 24) : uint32_t(bits >> 32);
    v->flags = flags | dexp_integer;
}

// Reads digits of `base` from text (after its prefix).  A "." after the
// digits of a token that had no prefix makes it a floating token.
void read_int(const char *whole, const char *text, int base, bool prefixed, dexp_value *v,
              uint32_t flags) {
    bool neg = *text == '-';
    if (neg) text++;
    uint64_t n = 0;
    int d;
    while (*text && (d = digit_of(*text, base)) >= 0) {
        n = n * uint64_t(base) + uint64_t(d);
        text++;
    }
    if (*text == '.' && !prefixed) {
        iof_parse_float(whole, v, flags);
        return;
    }
    store_int(v, neg ? ~n + 1 : n, flags);
}

} // namespace

void iof_parse_bin(const char *text, dexp_value *v, uint32_t flags) {
    if (*text == '$') return iof_parse_hex(text, v, flags);
    if (*text == '`') return iof_parse_dec(text, v, flags);
    if (*text == '%') return read_int(text, text + 1, 2, true, v, flags);
    read_int(text, text, 2, false, v, flags);
}

void iof_parse_dec(const char *text, dexp_value *v, uint32_t flags) {
    if (*text == '$') return iof_parse_hex(text, v, flags);
    if (*text == '%') return iof_parse_bin(text, v, flags);
    if (*text == '`') return read_int(text, text + 1, 10, true, v, flags);
    read_int(text, text, 10, false, v, flags);
}

void iof_parse_hex(const char *text, dexp_value *v, uint32_t flags) {
    if (*text == '`') return iof_parse_dec(text, v, flags);
    if (*text == '%') return iof_parse_bin(text, v, flags);
    if (*text == '$') return read_int(text, text + 1, 16, true, v, flags);
    read_int(text, text, 16, false, v, flags);
}

void iof_parse_float(const char *text, dexp_value *v, uint32_t flags) {
    if (*text == '`') return iof_parse_dec(text, v, flags);
    if (*text == '$') return iof_parse_hex(text, v, flags);
    if (*text == '%') return iof_parse_bin(text, v, flags);
    *v = {};
    v->fval = strtod(text, nullptr);
    // "nan" has no fixed-point value: it reads as 0 like other non-numbers.
    if (std::isnan(v->fval)) v->fval = 0.0;
    v->flags = flags | dexp_floating;
    dexp_to_target(cur_dev_type ? dev_type_flags_of(cur_dev_type) : 0, v);
}

void iof_parse_value(const char *text, iof_file *f, uint32_t flags) {
    switch (f->radix) {
    case iof_bin:
        iof_parse_bin(text, &f->value, flags);
        break;
    case iof_dec:
    case iof_unsigned:
        iof_parse_dec(text, &f->value, flags);
        break;
    case iof_float:
        iof_parse_float(text, &f->value, flags);
        break;
    default:
        iof_parse_hex(text, &f->value, flags);
        break;
    }
}

void iof_pin_data(uint32_t first, uint32_t last, const char *text, int analog) {
    const dev_type *type = cur_dev_type;
    if (!type || !cur_dev_state || first >= uint32_t(type->pin_count) ||
        last >= uint32_t(type->pin_count))
        return;
    if (analog) {
        const pin_row &row = type->pins[first];
        int bit = row.mask ? 31 - __builtin_clz(row.mask) : 0;
        dev_pin_cur(cur_dev_state, row.group).analog[bit] = float(strtod(text, nullptr));
        cur_dev_state->analog_pins = 1;
        return;
    }
    int step = last >= first ? 1 : -1;
    int32_t i = int32_t(first);
    for (const char *c = text; *c; c++) {
        const pin_row &row = type->pins[i];
        pin_group_pair &pair = dev_pins_edit(cur_dev_state)[row.group];
        pin_group &p = pair.cur;
        pin_group &q = pair.prev;
        uint32_t m = row.mask;
        switch (*c) {
        case '0':
        case 'l':
            p.levels &= ~m;
            break;
        case '1':
        case 'h':
            p.levels |= m;
            break;
        case 'p':
            p.levels &= ~m;
            q.levels |= m;
            q.known |= m;
            break;
        case 'n':
            p.levels |= m;
            q.levels &= ~m;
            q.known |= m;
            break;
        default:
            break;
        }
        if (*c == 'x')
            p.known &= ~m;
        else
            p.known |= m;
        // The next pin that the type's derivative has.
        if (i == int32_t(last)) return;
        do
            i += step;
        while (i != int32_t(last) && !(type->pins[i].deriv & type->deriv_bit));
    }
}
