// Value text of C values: numbers by type and radix, pointers with their
// space and the string a char pointer points at, functions, arrays and
// structures with their members.  Objects that a value designates are
// read first; a read that fails has given its message and ends the text
// (inside a string or a structure, at that point).
//
// Arrays print every element, however many there are; the formatter
// polls the user break between elements, so a huge (or damaged) dimension
// can be stopped, and the text then ends where it was.
#include <bit>
#include <cstring>
#include <string>

#include "cdb/cdb_convert.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_sym_table.h"
#include "cdb/cdb_object_access.h"
#include "cdb/cdb_text.h"
#include "cdb/cdb_util.h"
#include "fe/fe_output.h"

namespace {

constexpr int string_limit = 1025; // characters of a char pointer's string
constexpr int enum_name_limit = 128;
constexpr uint32_t poll_every = 256; // array elements between user-break polls

// Set when a read failed or the user broke off: every enclosing formatter
// ends its text there too.
bool text_stopped = false;

// Tests case_id, not core_id: with the hardware rows installed, a 715 has case 716, so this is
// false there and the 715 branches below do not run.
bool core_715() { return cdb_params.case_id == 715; }

void append(const std::string &s) {
    cdb_text_append(s.c_str());
}

// Target words, least significant first, with count the words beyond the first, as the number
// formatters expect. Unused words stay zero.
struct words {
    uint32_t w[3] = {0, 0, 0};
    int count = 0;
};

// Binary, decimal, fraction, hex or unsigned of the words; the natural
// form is the caller's.
void append_radix(cdb_type base, const words &n, int radix) {
    switch (radix) {
    case cdb_radix_binary:
        append(cdb_binary_text(n.w, n.count));
        break;
    case cdb_radix_decimal:
        append(cdb_decimal_text(n.w, n.count));
        break;
    case cdb_radix_fraction:
        // A 32-bit core shows the fraction radix in exponent form from the IEEE bits; cdb_t_double
        // is the one base that takes both words.
        if (cdb_core_32bit())
            append(base == cdb_t_double ? cdb_double_e_text(n.w) : cdb_float_e_text(n.w));
        else
            append(cdb_fraction_text(base, n.w, n.count));
        break;
    case cdb_radix_hex:
        append(cdb_hex_text(n.w, n.count));
        break;
    case cdb_radix_unsigned:
        append(cdb_unsigned_text(n.w, n.count));
        break;
    }
}

// Relies on the five radix values being contiguous from 0 to 4. The natural form, -1, falls
// outside, as does any unknown number.
bool is_radix(int radix) {
    return radix >= cdb_radix_binary && radix <= cdb_radix_unsigned;
}

// The words of a number by its type (see the layout in cdb_arith.h).
words words_of(const cdb_value *v) {
    const uint32_t m = cdb_params.word_mask;
    words n;
    switch (cdb_base(v->type)) {
    case cdb_t_long:
    case cdb_t_ulong:
    case cdb_t_lfrac:
    case cdb_t_ulfrac:
        n.w[0] = v->ival[0];
        // A 32-bit core holds a long in one word, so count stays 0 and the formatters ignore w[1].
        if (!cdb_core_32bit()) {
            n.w[1] = v->ival[1];
            n.count = 1;
        }
        break;
    case cdb_t_accum:
        n.w[0] = v->ival[0];
        n.w[1] = v->ival[1];
        n.count = 1;
        break;
    case cdb_t_laccum:
        n.w[0] = v->ival[0];
        n.w[1] = v->ival[1];
        n.w[2] = v->ival[2];
        n.count = 2;
        break;
    case cdb_t_float:
    case cdb_t_double:
        if (cdb_core_32bit()) {
            if (cdb_base(v->type) == cdb_t_float) {
                n.w[0] = std::bit_cast<uint32_t>(v->fval);
            } else {
                uint64_t bits = std::bit_cast<uint64_t>(v->dval);
                // Low half first, because cdb_double_e_text joins them as w[1]:w[0]. For 1.0
                // (0x3ff0000000000000) w[0] is 0 and w[1] is 0x3ff00000.
                n.w[0] = uint32_t(bits);
                n.w[1] = uint32_t(bits >> 32);
                n.count = 1;
            }
        } else if (cdb_core_24bit()) {
            // The first target word (the exponent) is the high word.
            n.w[0] = v->ival[1] & m;
            n.w[1] = v->ival[0] & m;
            n.count = 1;
        } else {
            // On the 16-bit cores a double goes the same way as a float, through fval: 1.0 is
            // 0x3f800000, so w[0] is 0 and w[1] is 0x3f80, which cdb_float_e_text joins again.
            uint32_t bits = std::bit_cast<uint32_t>(v->fval);
            n.w[0] = bits & 0xffff & m;
            n.w[1] = (bits >> 16) & m;
            n.count = 1;
        }
        break;
    default: // one-word integers, enums and fractions
        n.w[0] = v->ival[0];
        // The formatters for 715 join w[0] and w[1] whatever the count, so the upper half must be
        // filled in although count stays 0.
        if (core_715()) n.w[1] = v->ival[1];
        break;
    }
    return n;
}

// Prints the name of the member whose value matches; a value that matches no member prints as a
// signed decimal. Core 715's own case skips the lookup and prints the number.
void append_enum(const cdb_value *v, const words &n) {
    if (!core_715()) {
        int32_t member = cdb_enum_member_by_value(v->tag, v->ival[0]);
        if (member >= 0) {
            cdb_text_append(cdb_symbol_name(member));
            return;
        }
    }
    append(cdb_decimal_text(n.w, n.count));
}

// An explicit radix overrides the type, so a char 65 prints as 0x41 in hex but as 'A' in the
// natural form, and an enum prints its number instead of a name.
void append_number(const cdb_value *v, int radix) {
    const cdb_type base = cdb_base(v->type);
    const words n = words_of(v);
    if (is_radix(radix)) {
        append_radix(base, n, radix);
        return;
    }
    switch (base) {
    case cdb_t_char:
    case cdb_t_uchar:
        // The mask drops host bits above the target word: a char of -1 on a 16-bit core becomes
        // 0xffff and prints as '\177777'.
        append(cdb_char_literal(n.w[0] & cdb_params.word_mask));
        break;
    case cdb_t_short:
    case cdb_t_int:
    case cdb_t_long:
        append(cdb_decimal_text(n.w, n.count));
        break;
    case cdb_t_ushort:
    case cdb_t_uint:
    case cdb_t_ulong:
        append(cdb_unsigned_text(n.w, n.count));
        break;
    case cdb_t_enum:
        append_enum(v, n);
        break;
    case cdb_t_enum_member:
        append(std::string(cdb_symbol_name(v->tag)).substr(0, enum_name_limit));
        break;
    case cdb_t_float:
        append(cdb_float_e_text(n.w));
        break;
    case cdb_t_double:
        append(cdb_core_32bit() ? cdb_double_e_text(n.w) : cdb_float_e_text(n.w));
        break;
    default: // the fixed-point types
        append(cdb_fraction_text(base, n.w, n.count));
        break;
    }
}

// An address as one word in the radix; hexadecimal for the natural form.
void append_address(uint32_t address, int radix) {
    words n;
    n.w[0] = address;
    if (!is_radix(radix)) radix = cdb_radix_hex;
    // cdb_t_none selects no fixed-point type, so with count 0 the word is read as a signed
    // fraction: 0x4000 on a 16-bit core gives 0.500000000000000.
    if (radix == cdb_radix_fraction && !cdb_core_32bit()) {
        append(cdb_fraction_text(cdb_t_none, n.w, 0));
        return;
    }
    append_radix(cdb_t_none, n, radix);
}

// Reads the target one character at a time from the address in ival[0] and the space in ival[1]. A
// zero character or the limit ends the string with a closing quote; a failed read leaves the quote
// open and stops all enclosing text.
void append_string(const cdb_value *pointer, cdb_type char_type) {
    cdb_value c{};
    c.type = char_type;
    cdb_value size{};
    if (!cdb_sizeof(&c, &size)) return;
    // A size of zero would read the same address on every round, so the step is at least 1.
    const uint32_t step = size.ival[0] ? size.ival[0] : 1;
    cdb_text_append(" \"");
    uint32_t address = pointer->ival[0];
    for (int k = 0; k < string_limit; k++, address += step) {
        // The fetch writes its result into c, so the designator is built afresh for each
        // character.
        c = cdb_value{};
        c.type = char_type;
        c.sclass = cdb_class_extern;
        c.lvalue = 1;
        c.space = int32_t(pointer->ival[1]);
        c.loc = address & cdb_params.addr_mask;
        if (!cdb_fetch_value(&c)) {
            text_stopped = true;
            return;
        }
        const uint32_t ch = c.ival[0] & cdb_params.word_mask;
        if (ch == 0) break;
        append(cdb_string_char(ch));
    }
    cdb_text_append("\"");
}

// The printed space comes from the target type: 0 for a function, otherwise the data space, with 3
// lowered to 2 when cdb_one_word_in_l accepts the type. The string read uses the space stored in
// the pointer value instead.
void append_pointer(const cdb_value *v, int radix) {
    const cdb_type target = cdb_type_remove_level(v->type);
    int32_t space = 0;
    if (!cdb_is_function(target)) {
        space = cdb_data_space();
        if (space == 3 && cdb_one_word_in_l(target)) space = 2;
    }
    const uint32_t address = v->ival[0] & cdb_params.addr_mask;
    cdb_text_append(cdb_space_name(space, address));
    cdb_text_append(":");
    append_address(address, radix);
    // Compares the whole type, levels included, so a pointer to a pointer to char prints its
    // address alone.
    if (target == cdb_t_char || target == cdb_t_uchar) append_string(v, target);
}

// A function is never fetched, so its address is still in loc, not in ival[0].
void append_function(const cdb_value *v, int radix) {
    const uint32_t address = v->loc & cdb_params.addr_mask;
    cdb_text_append(cdb_space_name(v->space, address));
    cdb_text_append(":");
    append_address(address, radix);
}

// Arrays and structures call back into this for their elements and members, so nesting is handled
// by recursion.
void append_value(const cdb_value *v, int radix);

void append_array(const cdb_value *v, int radix) {
    cdb_value element = *v;
    element.type = cdb_type_remove_level(v->type);
    // Dropping one array level moves the dimensions down: {2, 3, 1, 1} leaves elements of {3, 1,
    // 1, 1}, and the text nests as {{1, 2, 3}, {4, 5, 6}}.
    element.dims[0] = v->dims[1];
    element.dims[1] = v->dims[2];
    element.dims[2] = v->dims[3];
    element.dims[3] = 1;
    cdb_value size{};
    if (!cdb_sizeof(&element, &size)) return;
    // An array that is an lvalue lies at loc in its own space; otherwise ival[0] and ival[1] hold
    // the address and space of its first element.
    uint32_t address = v->lvalue == 1 ? v->loc : v->ival[0];
    if (v->lvalue != 1) element.space = int32_t(v->ival[1]);
    element.sclass = cdb_class_extern;
    element.lvalue = 1;
    cdb_text_append("{");
    for (uint32_t k = 0; k < v->dims[0]; k++, address += size.ival[0]) {
        if (k) {
            cdb_text_append(", ");
            // The first poll comes at element 256, so short arrays are never interrupted here.
            // Each nested array counts its own elements.
            if (k % poll_every == 0 && fe_poll_user_break()) {
                text_stopped = true;
                return;
            }
        }
        element.loc = address & cdb_params.addr_mask;
        append_value(&element, radix);
        // Returns without the closing brace, so a stopped text shows where it broke off.
        if (text_stopped) return;
    }
    cdb_text_append("}");
}

void append_struct(const cdb_value *v, int radix) {
    const bool is_union = cdb_base(v->type) == cdb_t_union;
    cdb_text_append("{");
    cdb_table t = cdb_current_table();
    const int32_t wanted = is_union ? cdb_class_union_tag : cdb_class_struct_tag;
    // The tag must exist and have the class that fits the type, or its member chain cannot be
    // followed. The placeholder does not set text_stopped, so an enclosing array or structure
    // carries on.
    if (v->tag <= 0 || !t.has(v->tag) || t.sclass(v->tag) != wanted) {
        cdb_text_append(is_union ? "<union contents not available>" : "<structure contents not available>");
        cdb_text_append("}");
        return;
    }
    // For a structure value ival[0] is the address of the object, not its contents; the members
    // are read from there one by one.
    const uint32_t address = v->ival[0];
    bool first = true;
    for (int32_t m = cdb_first_member(v->tag); m >= 0; m = cdb_next_member(m)) {
        if (!first) cdb_text_append(", ");
        first = false;
        cdb_text_append(cdb_symbol_name(m));
        cdb_text_append("=");
        cdb_value member{};
        cdb_value_from_symbol(&member, m);
        member.lvalue = 1;
        // A bit field keeps the structure's own address and carries its symbol index in tag. For
        // other members the symbol's value is an offset: 3 in a structure at 0x100 gives 0x103.
        if (member.sclass == cdb_class_bit_field) {
            member.loc = address & cdb_params.addr_mask;
            member.tag = m;
        } else {
            member.loc = (address + t.e[m].value) & cdb_params.addr_mask;
        }
        // Arrays stay lvalues because append_array reads their elements itself. Everything else is
        // fetched here, and clearing lvalue keeps append_value from fetching it a second time.
        if (!cdb_is_array(member.type)) {
            if (!cdb_fetch_value(&member)) {
                text_stopped = true;
                return;
            }
            member.lvalue = 0;
        }
        append_value(&member, radix);
        if (text_stopped) return;
    }
    cdb_text_append("}");
}

// Works on a copy, so the caller's value keeps its lvalue state. Arrays and functions skip the
// fetch: their text is built from their location. A failed fetch appends nothing and sets
// text_stopped for the callers above.
void append_value(const cdb_value *value, int radix) {
    cdb_value v = *value;
    const cdb_type t = v.type;
    if (v.lvalue == 1 && !cdb_is_array(t) && !cdb_is_function(t)) {
        if (!cdb_fetch_value(&v)) {
            text_stopped = true;
            return;
        }
        v.lvalue = 0;
    }
    if (cdb_is_pointer(t)) {
        append_pointer(&v, radix);
        return;
    }
    if (cdb_is_function(t)) {
        append_function(&v, radix);
        return;
    }
    if (cdb_is_array(t)) {
        append_array(&v, radix);
        return;
    }
    switch (cdb_base(t)) {
    case cdb_t_void:
        return;
    case cdb_t_struct:
    case cdb_t_union:
        append_struct(&v, radix);
        return;
    case cdb_t_char:
    case cdb_t_short:
    case cdb_t_int:
    case cdb_t_long:
    case cdb_t_float:
    case cdb_t_double:
    case cdb_t_enum:
    case cdb_t_enum_member:
    case cdb_t_uchar:
    case cdb_t_ushort:
    case cdb_t_uint:
    case cdb_t_ulong:
    case cdb_t_frac:
    case cdb_t_ufrac:
    case cdb_t_lfrac:
    case cdb_t_ulfrac:
    case cdb_t_accum:
    case cdb_t_laccum:
        append_number(&v, radix);
        return;
    default:
        cdb_internal_error(cdb_module_util, __LINE__);
        return;
    }
}

} // namespace

// Appends to the shared text without a reset, and null adds nothing. The flag is cleared first so
// that an earlier stop cannot cut this value short; the caller gets no sign that the text ended
// early.
void cdb_format_value(const cdb_value *v, int radix) {
    if (!v) return;
    text_stopped = false;
    append_value(v, radix);
    text_stopped = false;
}
