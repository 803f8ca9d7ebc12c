// Type names of casts and sizeof: type leaves, tags, the combination of a
// specifier list (combined from the right: unsigned long int is unsigned
// + (long + int)), and pointer declarators.
//
// Combination of a first specifier F with the rest R:
//
//   F                    R -> result                                 else
//   unsigned (14)        char 12, short 13, int 14, long 15,
//                        frac 0x10001, long frac 0x10003             error
//   int, signed (4)      char, short, int, long, frac, long frac,
//                        accum, long accum: R unchanged              error
//   unsigned long (15)   int 15, frac 0x10003                        error
//   long (5)             int 5, unsigned 15, accum 0x10005,
//                        frac 0x10002                                error
//   unsigned short (13)  int 13                                      error
//   short (3)            int 3, unsigned 13                          error
//   unsigned char (12)   int 12                                      error
//   char (2)             int 2, unsigned 12                          error
//   any other            error
//
// Rows 15, 13 and 12 are reached through typedef names.  Each star of a
// declarator puts a pointer level in front of the specifier's type, so a
// typedef of pointer to int followed by a star is a pointer to a pointer.
#include "cdb/cdb_lex.h"
#include "cdb/cdb_parse.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"

cdb_node *cdb_make_type_node(cdb_type type) {
    cdb_node *n = cdb_new_node();
    if (n) n->value->type = type;
    return n;
}

cdb_node *cdb_make_tag_node(int32_t keyword, const char *name) {
    if (!name) return nullptr;
    cdb_type type;
    int32_t tag;
    if (keyword == cdb_tok_enum) {
        type = cdb_t_enum;
        tag = cdb_lookup_symbol_class(name, cdb_class_enum_tag);
        if (tag < 0) {
            cdb_set_errorf("there is no enumeration called %s", name);
            return nullptr;
        }
    } else {
        bool is_union = keyword == cdb_tok_union;
        type = is_union ? cdb_t_union : cdb_t_struct;
        tag = cdb_lookup_symbol_class(name, is_union ? cdb_class_union_tag : cdb_class_struct_tag);
        if (tag < 0) {
            cdb_set_errorf("There is no struct or union named %s", name);
            return nullptr;
        }
    }
    cdb_node *n = cdb_make_type_node(type);
    if (n) n->value->tag = tag;
    return n;
}

namespace {

// The combined type word, 0 when the two do not combine.
cdb_type combine(cdb_type f, cdb_type r) {
    switch (f) {
    case cdb_t_uint:
        switch (r) {
        case cdb_t_char: return cdb_t_uchar;
        case cdb_t_short: return cdb_t_ushort;
        case cdb_t_int: return cdb_t_uint;
        case cdb_t_long: return cdb_t_ulong;
        case cdb_t_frac: return cdb_t_ufrac;
        case cdb_t_lfrac: return cdb_t_ulfrac;
        default: return 0;
        }
    case cdb_t_int:
        switch (r) {
        case cdb_t_char: case cdb_t_short: case cdb_t_int: case cdb_t_long:
        case cdb_t_frac: case cdb_t_lfrac: case cdb_t_accum: case cdb_t_laccum:
            return r;
        default:
            return 0;
        }
    case cdb_t_ulong:
        return r == cdb_t_int ? cdb_t_ulong : r == cdb_t_frac ? cdb_t_ulfrac : cdb_type(0);
    case cdb_t_long:
        switch (r) {
        case cdb_t_int: return cdb_t_long;
        case cdb_t_uint: return cdb_t_ulong;
        case cdb_t_accum: return cdb_t_laccum;
        case cdb_t_frac: return cdb_t_lfrac;
        default: return 0;
        }
    case cdb_t_ushort:
        return r == cdb_t_int ? cdb_t_ushort : cdb_type(0);
    case cdb_t_short:
        return r == cdb_t_int ? cdb_t_short : r == cdb_t_uint ? cdb_t_ushort : cdb_type(0);
    case cdb_t_uchar:
        return r == cdb_t_int ? cdb_t_uchar : cdb_type(0);
    case cdb_t_char:
        return r == cdb_t_int ? cdb_t_char : r == cdb_t_uint ? cdb_t_uchar : cdb_type(0);
    default:
        return 0;
    }
}

} // namespace

cdb_node *cdb_combine_specifiers(cdb_node *first, cdb_node *rest) {
    if (!first || !rest) return nullptr;
    cdb_type t = combine(first->value->type, rest->value->type);
    if (!t) {
        cdb_set_error("two or more data types in cast");
        return nullptr;
    }
    if (!cdb_defer_node(rest)) return nullptr;
    first->value->type = t;
    return first;
}

cdb_node *cdb_add_pointer_levels(cdb_node *spec, int count) {
    if (!spec) return nullptr;
    for (int i = 0; i < count; i++)
        if (!cdb_type_add_level(&spec->value->type, cdb_level_pointer)) return nullptr;
    return spec;
}
