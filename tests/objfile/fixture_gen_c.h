// Test-only generator of C debug information, on top of fx::coff_symtab:
// the entries a C compiler writes for source files, functions, blocks,
// variables, tags and typedefs.  Written from the symbol format tables,
// not from the C debugger or the debug-information reader.
//
// Type word: base type in bits 0-3 (and bit 16 for the fixed-point
// types), then 2-bit derived levels from bit 4, level 1 outermost: 1
// pointer, 2 function, 3 array (0x14 pointer to int, 0xf4 array of
// arrays of int).  C identifiers are written with a leading F.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fixture_gen.h"

namespace fx {

// Base types.
enum c_base : uint32_t {
    ct_void = 1, ct_char = 2, ct_short = 3, ct_int = 4, ct_long = 5, ct_float = 6,
    ct_double = 7, ct_struct = 8, ct_union = 9, ct_enum = 10, ct_enum_member = 11,
    ct_uchar = 12, ct_ushort = 13, ct_uint = 14, ct_ulong = 15,
    ct_frac = 0x10000, ct_accum = 0x10004,
};

// Puts a derived level in front of a type.
inline uint32_t c_derive(uint32_t type, uint32_t code)
{
    return ((type & ~0x1000Fu) << 2) | (code << 4) | (type & 0x1000Fu);
}
inline uint32_t c_ptr(uint32_t t) { return c_derive(t, 1); }
inline uint32_t c_fn(uint32_t t) { return c_derive(t, 2); }
inline uint32_t c_arr(uint32_t t) { return c_derive(t, 3); }

// Storage classes.  Struct members are class 8, union members class 11.
enum c_class : uint32_t {
    cs_auto = 1, cs_extern = 2, cs_static = 3, cs_register = 4, cs_struct_member = 8,
    cs_argument = 9, cs_struct_tag = 10, cs_union_member = 11, cs_union_tag = 12,
    cs_typedef = 13, cs_enum_tag = 15, cs_enum_const = 16, cs_register_param = 17,
    cs_bit_field = 18, cs_fixed = 19, cs_block = 100, cs_body = 101, cs_end_of_struct = 102,
    cs_file = 103, cs_end_function = 0xFFFFFFFFu,
};

// Auxiliary words of a variable, member or typedef.  An entry gets one
// auxiliary entry when it has a tag, array dimensions or a field width.
struct c_aux {
    uint32_t tag = 0;                    // word 0: struct, union or enum tag entry
    uint32_t width = 0;                  // word 2: bit-field width
    std::array<uint32_t, 4> dims = {};   // words 3-6: array dimensions
};

struct c_symtab : coff_symtab {
    struct open_function {
        int entry;
        int aux;
    };
    std::vector<open_function> functions;

    static std::string c(const std::string &name) { return "F" + name; }

    // ".file" of class 103: value = index of the next ".file" (chained by
    // finish), one auxiliary entry with the name inline in words 0-3 (up
    // to 16 characters, word 4 then 0) or as a string-table offset in word
    // 4, and the memory model in word 5.
    int c_file(const std::string &name, uint32_t model) { return file(name, cs_file, model); }

    // A variable, parameter, member or typedef named by its C name.
    int var(const std::string &name, uint32_t value, uint32_t space, int32_t section,
            uint32_t type, uint32_t sclass, c_aux aux = {})
    {
        bool has_aux = aux.tag || aux.width || aux.dims[0] || aux.dims[1] || aux.dims[2] ||
                       aux.dims[3];
        std::vector<std::array<uint32_t, 8>> a;
        if (has_aux)
            a.push_back({aux.tag, 0, aux.width, aux.dims[0], aux.dims[1], aux.dims[2],
                         aux.dims[3], 0});
        return sym(c(name), value, space, section, type, sclass, a);
    }

    // A function at `start` of `size` words (0: none written): the
    // function entry (type: function returning `returns`) with one
    // auxiliary entry -- word 1 the size, word 3 the file offset of its
    // line records (its records begin at record `first_record` of its
    // section), word 4 the index of the entry after the function's entries
    // (set by end_function) -- then ".bf" (class 101, value = the body
    // start after the prologue) whose auxiliary word 1 is the function's
    // first source line and word 5 its prologue kind.  Its line records
    // are a record of line 0, then lines relative to the first line, from
    // 1, the first at the function's start.
    int begin_function(const std::string &name, uint32_t start, int32_t section, uint32_t returns,
                       uint32_t sclass, uint32_t size, uint32_t body, uint32_t first_line,
                       uint32_t first_record, uint32_t prologue_kind = 0)
    {
        int at = sym(c(name), start, 0, section, c_fn(returns), sclass,
                     {{0, size, 0, 0, 0, 0, 0, 0}});
        patches.push_back({at + 1, static_cast<size_t>(section - 1), first_record});
        sym(".bf", body, 0, section, 0, cs_body, {{0, first_line, 0, 0, 0, prologue_kind, 0, 0}});
        functions.push_back({at, at + 1});
        return at;
    }
    // A block: ".bb" (class 100, value = first address), the entries
    // declared in it and nested blocks, then ".eb" (class 100, value =
    // last address, inclusive).
    int begin_block(uint32_t start) { return sym(".bb", start, 0, 0, 0, cs_block); }
    int end_block(uint32_t last) { return sym(".eb", last, 0, 0, 0, cs_block); }
    // Closes the function: ".ef" (class 101, value = the epilogue's end)
    // whose auxiliary word 1 is the last relative line, and the
    // end-of-function entry (class -1, value = the address where the
    // function ends).  `link_next` writes auxiliary word 4.
    int end_function(uint32_t epilogue_end, uint32_t last_rel_line, uint32_t end,
                     bool link_next = true)
    {
        int ef = sym(".ef", epilogue_end, 0, 0, 0, cs_body, {{0, last_rel_line, 0, 0, 0, 0, 0, 0}});
        sym(".endf", end, 0, 0, 0, cs_end_function);
        open_function f = functions.back();
        if (link_next) {
            bytes w;
            put32(w, static_cast<uint32_t>(entries.size()));
            memcpy(entries[static_cast<size_t>(f.aux)].data() + 16, w.data(), 4);
        }
        return ef;
    }

    // A struct (10), union (12) or enum (15) tag, with one auxiliary entry
    // whose word 2 is the size; its members follow, then end_tag.
    int tag(const std::string &name, uint32_t sclass, uint32_t size)
    {
        uint32_t base = sclass == cs_struct_tag ? ct_struct : sclass == cs_union_tag ? ct_union : ct_enum;
        return sym(c(name), 0, 0, 0, base, sclass, {{0, 0, size, 0, 0, 0, 0, 0}});
    }
    // Enumeration constant: class 16, value = the constant.
    int enum_const(const std::string &name, uint32_t value)
    {
        return var(name, value, 0, 0, ct_enum_member, cs_enum_const);
    }
    // Bit field: class 18, value = bit offset in the structure, auxiliary
    // word 2 = width.
    int bit_field(const std::string &name, uint32_t bit_offset, uint32_t type, uint32_t width)
    {
        return var(name, bit_offset, 0, 0, type, cs_bit_field, {.width = width});
    }
    // End of a member list: ".eos" (class 102) with the size in words in
    // auxiliary word 2.
    int end_tag(uint32_t size)
    {
        return sym(".eos", size, 0, 0, 0, cs_end_of_struct, {{0, 0, size, 0, 0, 0, 0, 0}});
    }
};

} // namespace fx
