// A generated C program with a variable of every base type, for the tests
// of value and type text (and the end-to-end case cdb_values, whose load
// file tests/cdb/make_e2e_files.cc writes).  Memory model 2: the C data
// lies in X memory.
//
// values.c
//  1 struct bits { unsigned lo:4; int mid:5; unsigned hi:7; int arr[2][2]; };
//  2 struct pt { int x; int y; };
//  3 enum mode { idle, run = 3, halt };
//  4 char ca = 'A', cnl = '\n', coct = 200;    short sh = -5;
//  5 int i = -1;  unsigned int ui = 65535;  long lg = 65536;
//  6 unsigned long ulg = 4294967295;  float fl = 1.0;  double db = 2.5;
//  7 frac fr = 0.5;  unsigned frac ufr = 1.5;  long frac lfr = -0.5;
//  8 accum ac1 = 2.5, ac2 = -1.0, ac3 = 20.0;  long accum lac = 0.25;
//  9 enum mode md1 = run, md2 = 7;
// 10 struct bits bb = { 5, -3, 100, { { 1, 2 }, { 3, 4 } } };
// 11 char *str = "hi";  char *lstr = <2000 letters>;
// 12 struct unknown un;  int arr[3] = { 1, 2, 3 };  int flag;  int *ip = &i;
// 13 struct pt pts[6] = { ... };
// 14 int main()
// 15 {
// 16     static int v = 42;
// 17     register int r;
// 18     int loc;
// 19     flag = 1;
// 20     for (;;) ;
// 21 }
//
// Data: x:$10 .. x:$52 (the variables), x:$200 "hi", x:$300 the long
// string.  Code: main $100 nop, $101 nop (prologue) | $102 body: nop,
// $103 nop, $104 nop, $105 jmp $105; lines 14 $100, 16 $102, 17 $103,
// 19 $104, 20 $105; the body block $102-$105 holds v, r and loc.
#pragma once

#include <string>

#include "objfile/fixture_gen_c.h"

namespace cvals {

struct program {
    fx::coff_file file;
    fx::c_symtab syms;
};

inline uint32_t addr_of_long_string() { return 0x300; }

inline std::string long_string() {
    std::string s;
    for (int k = 0; k < 2000; k++)
        s += char('a' + k % 26);
    return s;
}

inline program make(const std::string &source_name = "values.c")
{
    using namespace fx;
    program p;
    auto &f = p.file;
    f.opt[5] = 0x100;
    coff_section data{.name = ".dat", .address = 0x10, .space = 1, .flags = 0x40};
    data.words = {
        65, 10, 200,              // $10 ca, cnl, coct
        0xfffb,                   // $13 sh
        0xffff, 0xffff,           // $14 i, $15 ui
        0x0000, 0x0001,           // $16 lg
        0xffff, 0xffff,           // $18 ulg
        0x0000, 0x3f80,           // $1a fl (IEEE single, low half first)
        0x0000, 0x4020,           // $1c db
        0x4000, 0xc000,           // $1e fr, $1f ufr
        0x0000, 0xc000,           // $20 lfr
        0x4000, 0x0001,           // $22 ac1 (word, extension)
        0x8000, 0x00ff,           // $24 ac2
        0x0000, 0x000a,           // $26 ac3
        0x0000, 0x2000, 0x0000,   // $28 lac (low, high, extension)
        3, 7,                     // $2b md1, $2c md2
        (100u << 9) | (0x1du << 4) | 5u, 1, 2, 3, 4, // $2d bb
        0x200, 0x300,             // $32 str, $33 lstr
        0,                        // $34 un
        1, 2, 3,                  // $35 arr
        0,                        // $38 flag
        0x14,                     // $39 ip
        42,                       // $3a v (static local of main)
    };
    for (uint32_t k = 0; k < 12; k++) // $3b pts: {1, 2}, {3, 4}, ...
        data.words.push_back(k + 1);
    coff_section hi{.name = ".dat", .address = 0x200, .space = 1, .flags = 0x40};
    hi.words = {'h', 'i', 0};
    coff_section lstr{.name = ".dat", .address = addr_of_long_string(), .space = 1, .flags = 0x40};
    for (char c : long_string())
        lstr.words.push_back(uint32_t(c));
    lstr.words.push_back(0);
    coff_section text{.name = ".txt", .address = 0x100};
    text.words = {0, 0, 0, 0, 0, 0x0c0105};
    text.lines = {{0, 0, 0}, {0x100, 0, 1}, {0x102, 0, 3}, {0x103, 0, 4}, {0x104, 0, 6}, {0x105, 0, 7}};

    auto &t = p.syms;
    t.c_file(source_name, 2);
    t.section_sym(".txt", 4, static_cast<uint32_t>(text.lines.size()));
    int bits = t.tag("bits", cs_struct_tag, 5);
    t.bit_field("lo", 0, ct_uint, 4);
    t.bit_field("mid", 4, ct_int, 5);
    t.bit_field("hi", 9, ct_uint, 7);
    t.var("arr", 1, 0, 0, c_arr(c_arr(ct_int)), cs_struct_member, {.dims = {2, 2, 0, 0}});
    t.end_tag(5);
    int pt = t.tag("pt", cs_struct_tag, 2);
    t.var("x", 0, 0, 0, ct_int, cs_struct_member);
    t.var("y", 1, 0, 0, ct_int, cs_struct_member);
    t.end_tag(2);
    int mode = t.tag("mode", cs_enum_tag, 1);
    t.enum_const("idle", 0);
    t.enum_const("run", 3);
    t.enum_const("halt", 4);
    t.end_tag(1);
    struct global {
        const char *name;
        uint32_t address;
        uint32_t type;
        c_aux aux = {};
    };
    const global globals[] = {
        {"ca", 0x10, ct_char},
        {"cnl", 0x11, ct_char},
        {"coct", 0x12, ct_char},
        {"sh", 0x13, ct_short},
        {"i", 0x14, ct_int},
        {"ui", 0x15, ct_uint},
        {"lg", 0x16, ct_long},
        {"ulg", 0x18, ct_ulong},
        {"fl", 0x1a, ct_float},
        {"db", 0x1c, ct_double},
        {"fr", 0x1e, ct_frac},
        {"ufr", 0x1f, ct_frac + 1},
        {"lfr", 0x20, ct_frac + 2},
        {"ac1", 0x22, ct_accum},
        {"ac2", 0x24, ct_accum},
        {"ac3", 0x26, ct_accum},
        {"lac", 0x28, ct_accum + 1},
        {"md1", 0x2b, ct_enum, {.tag = uint32_t(mode)}},
        {"md2", 0x2c, ct_enum, {.tag = uint32_t(mode)}},
        {"bb", 0x2d, ct_struct, {.tag = uint32_t(bits)}},
        {"str", 0x32, c_ptr(ct_char)},
        {"lstr", 0x33, c_ptr(ct_char)},
        {"un", 0x34, ct_struct},
        {"arr", 0x35, c_arr(ct_int), {.dims = {3, 0, 0, 0}}},
        {"flag", 0x38, ct_int},
        {"ip", 0x39, c_ptr(ct_int)},
        {"pts", 0x3b, c_arr(ct_struct), {.tag = uint32_t(pt), .dims = {6, 0, 0, 0}}},
    };
    for (const global &g : globals)
        t.var(g.name, g.address, 1, 1, g.type, cs_extern, g.aux);

    int f_main = t.begin_function("main", 0x100, 4, ct_int, cs_extern, 6, 0x102, 14, 0);
    t.begin_block(0x102);
    t.var("v", 0x3a, 1, 1, ct_int, cs_static);
    t.var("r", 2, 0, 0, ct_int, cs_register);
    t.var("loc", 1, 1, 0, ct_int, cs_auto);
    t.end_block(0x105);
    t.end_function(0x105, 7, 0x106);
    // A line-0 record holds the function's symbol index, not an address.
    text.lines[0][0] = uint32_t(f_main);
    f.sections = {data, hi, lstr, text};
    return p;
}

inline fx::bytes build(program &p)
{
    return p.syms.finish(p.file);
}

} // namespace cvals
