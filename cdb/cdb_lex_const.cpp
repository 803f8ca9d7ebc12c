// Constants of C expressions as leaf nodes in the target's word format.
//
// Integer constants are read modulo two target words (modulo 2^32 in the
// low word on core 710, whose words have 32 bits) and typed by value and
// suffix: a high word makes the constant long (unsigned when its sign bit
// is set); a set sign bit in the low word makes a hexadecimal or octal
// constant (or one with the suffix U) unsigned and a decimal one long (on
// 710 also unsigned).  On core 714 (16-bit words) 40000 is long, 0x9C40
// and 40000u unsigned int and 65536 the long (0, 1).
//
// Floating constants are host doubles; by core they also fill the split
// format of 709 and 712 or the single-precision float of the 16-bit
// cores.  Only a value beyond the host's range is refused: one that
// underflows to zero or to a denormal is kept.
//
// A character constant is the value of its first character (as a signed
// 8-bit character) or of its first escape sequence; the rest is ignored.
#include "cdb/cdb_lex_const.h"

#include <locale.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cdb/cdb_arith.h"
#include "cdb/cdb_sym_table.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"

namespace {

cdb_node *new_leaf(cdb_type type) {
    cdb_node *n = cdb_new_node();
    if (!n) return nullptr;
    n->value->type = type;
    for (uint32_t &d : n->value->dims)
        d = 1;
    return n;
}

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Host float of a double, without the undefined conversion of a value
// beyond float range (it becomes the infinity of its sign).
float to_float(double d) {
    if (std::fabs(d) > double(FLT_MAX)) return std::signbit(d) ? -HUGE_VALF : HUGE_VALF;
    return static_cast<float>(d);
}

// strtod in the C locale whatever the program's locale is.
double parse_double(const char *text) {
    static locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return c_locale ? strtod_l(text, nullptr, c_locale) : strtod(text, nullptr);
}

} // namespace

cdb_node *cdb_int_constant_node(const char *text) {
    uint32_t base = 10;
    const char *p = text;
    if (p[0] == '0' && p[1] == 'x') {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    const cdb_target &t = cdb_params;
    uint64_t lo = 0, hi = 0;
    for (int d; (d = digit_value(*p)) >= 0 && uint32_t(d) < base; p++) {
        lo = lo * base + uint32_t(d);
        hi = (hi * base + (lo >> t.word_bits)) & t.word_mask;
        lo &= t.word_mask;
    }
    if (t.case_id == 710) hi = 0;
    bool suffix_long = false, suffix_unsigned = false;
    for (; *p; p++) {
        if (*p == 'l' || *p == 'L') suffix_long = true;
        if (*p == 'u' || *p == 'U') suffix_unsigned = true;
    }
    // As C types them: the first of int, unsigned int (not for a decimal
    // constant without U), long, unsigned long that holds the value.
    bool is_long = suffix_long, is_unsigned = suffix_unsigned;
    if (hi != 0) {
        is_long = true;
        is_unsigned = is_unsigned || (hi & t.word_sign) != 0;
    } else if (lo & t.word_sign) {
        if (suffix_long) {
            // Two words hold it as a signed long; a one-word long not.
            is_unsigned = is_unsigned || t.group == cdb_group_one_word;
        } else if (base != 10 || suffix_unsigned) {
            is_unsigned = true;
        } else {
            is_long = true;
            is_unsigned = t.case_id == 710;
        }
    }
    cdb_type type = is_long ? (is_unsigned ? cdb_t_ulong : cdb_t_long) : (is_unsigned ? cdb_t_uint : cdb_t_int);
    cdb_node *n = new_leaf(type);
    if (!n) return nullptr;
    n->value->ival[0] = uint32_t(lo);
    n->value->ival[1] = uint32_t(hi);
    return n;
}

cdb_node *cdb_float_constant_node(const char *text) {
    double d = parse_double(text);
    if (std::isinf(d)) {
        cdb_set_error("float constant exceeds range");
        return nullptr;
    }
    size_t len = strlen(text);
    char last = len ? text[len - 1] : 0;
    bool is_float = last == 'f' || last == 'F';
    cdb_node *n = new_leaf(is_float ? cdb_t_float : cdb_t_double);
    if (!n) return nullptr;
    cdb_value *v = n->value;
    v->dval = d;
    if (is_float) v->fval = to_float(d);
    switch (cdb_params.group) {
    case cdb_group_split_float:
        cdb_double_to_split(v);
        break;
    case cdb_group_joined:
        v->fval = to_float(d);
        break;
    default:
        break;
    }
    return n;
}

cdb_node *cdb_char_constant_node(const char *text) {
    // text: quote, then a character or a backslash and escape items.
    const char *p = text + 1;
    int32_t value;
    if (*p != '\\') {
        value = static_cast<int8_t>(static_cast<unsigned char>(*p));
    } else {
        p++;
        switch (*p) {
        case 'a': value = 7; break;
        case 'b': value = 8; break;
        case 'f': value = 12; break;
        case 'n': value = 10; break;
        case 'r': value = 13; break;
        case 't': value = 9; break;
        case 'v': value = 11; break;
        case 'x': {
            uint32_t x = 0;
            for (int d; (d = digit_value(*++p)) >= 0;)
                x = x * 16 + uint32_t(d);
            value = int32_t(x);
            break;
        }
        default:
            if (*p >= '0' && *p <= '7') {
                uint32_t o = 0;
                for (; *p >= '0' && *p <= '7'; p++)
                    o = o * 8 + uint32_t(*p - '0');
                value = int32_t(o);
            } else {
                value = static_cast<unsigned char>(*p); // ' " ? and backslash
            }
        }
    }
    cdb_node *n = new_leaf(cdb_t_int);
    if (!n) return nullptr;
    n->value->ival[0] = uint32_t(value) & cdb_params.word_mask;
    return n;
}

cdb_node *cdb_enum_constant_node(int32_t entry) {
    cdb_table t = cdb_current_table();
    if (!t.has(entry)) return nullptr;
    cdb_node *n = new_leaf(cdb_t_enum_member);
    if (!n) return nullptr;
    n->value->ival[0] = t.e[entry].value & cdb_params.word_mask;
    n->value->tag = entry;
    return n;
}

cdb_node *cdb_typedef_node(int32_t entry) {
    cdb_table t = cdb_current_table();
    if (!t.has(entry)) return nullptr;
    cdb_node *n = cdb_new_node();
    if (!n) return nullptr;
    cdb_value *v = n->value;
    cdb_value_from_symbol(v, entry);
    v->tag = int32_t(t.aux(entry, 0));
    v->loc = 0;
    v->space = 0;
    v->sclass = cdb_class_none;
    v->lvalue = 0;
    return n;
}
