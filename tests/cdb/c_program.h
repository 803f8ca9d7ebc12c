// A generated C program of two source files, with code, for the tests of
// the C debugger's symbols, scopes and expressions (and the end-to-end
// cases cdb_symbols and cdb_expr, whose load files
// tests/cdb/make_e2e_files.cc writes).
//
// main.c                                       util.c
//  1 struct point { int x; int y; };            1 int shared = 7;
//  2 union num { int i; long l; };              2 static int secret_counter;
//  3 enum color { red, green = 5, blue };       3 static int hidden;
//  4 typedef struct point point_t;              4 struct point { int x, y; };
//  5 struct flags { unsigned a:3; int b:4;      5 struct pointr { int y, x; };
//                   unsigned c:9; };            6 union num { long l; int i; };
//  6 struct link { struct link *next; };        7 union other { int i, j; };
//  7 int count;                                 8 enum hue { red, green=5, blue };
//  8 static int hidden;                         9 enum shade { red, green=4, blue };
//  9 int matrix[2][3];                         10 struct link { struct link *next; };
// 10 struct flags fl;                          11 int add(int a, int b)   [b at y:$43]
// 11 int v;                                    12 {
// 12 int cube[1][2][3][4];                     13     int sum;            [fixed, y:$44]
// 13 int main(int v, point_t *pp)              14     sum = a + b;
// 14 {                                         15     return sum;
// 15     int count = 1;                        16 }
// 16     register int r = 2;                   17 static int twice(int x)  [no size,
// 17     {                                     18 {          no next-entry index]
// 18         int inner = 3, v = 9;             19     return x * 2;
// 19         {                                 20 }
// 20             static int deep = 4;          then, when asked for, a function
// 21             count = add(inner, deep);     `nest` with blocks nested n deep
// 22         }
// 23     }
// 24     {
// 25         int sib = 5;
// 26         count = sib;
// 27     }
// 28     return count + v;
// 29 }
//
// Sections: 1 .dat y:$10 (main.c data), 2 .dat y:$40 (util.c data),
// 3 .txt p:$100 (main), 4 .txt p:$180 (add $180, twice $188, nest $190).
//   main  $100 nop, $101 nop (prologue) | $102 body: nop, $103 nop,
//         $104 jsr $180, $105 nop, $106 nop, $107 jmp $107
//   add   $180 nop, $181 nop (prologue) | $182 body: nop, $183 nop, $184 rts
//   twice $188 nop, $189 rts            nest $190 nop, $191 rts
// Blocks of main: body $102-$107, inner $104, deep $104, sib $105.
// Line records: a record of line 0 (holding the function's symbol index)
// opens each function's records; main 13 $100, 15 $102, 16 $103, 21 $104,
// 26 $105, 28 $106, 29 $107; add 11 $180, 14 $182, 15 $183, 16 $184;
// twice 17 $188, 19 $189; nest 21 $190, 22 $191.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "objfile/fixture_gen_c.h"

namespace cprog {

struct options {
    uint32_t model = 0;      // memory model of the .file entries
    int nest_depth = 0;      // blocks of `nest`; 0: no such function
    std::string main_name = "src/main.c";             // inline
    std::string util_name = "lib/util_functions.c";   // in the string table
    bool expr_names = false; // the further names of main.c below, for expressions
    bool call_stub = false;  // the start-up code's call stub dummy_call (rts) at p:$18a
};

// The further names of main.c (options::expr_names), after cube:
//   typedef int *intp;  typedef unsigned long ulong_t;
//   typedef unsigned char uchar_t;  typedef int arr3[3];
//   int *ip;  struct point *ptp;  struct point **ptpp;  struct point pt;
//   union num nu;  long lg;  int (*fp)();  frac fr;
//   int blue;  (also an enumeration constant)            at y:$38 .. y:$43

// Entry indexes of the generated table.
struct program {
    fx::coff_file file;
    fx::c_symtab syms;
    int main_file, util_file;
    int point, num, color, point_t, flags, flags_b, link, red, green;
    int g_count, g_hidden, g_matrix, g_fl, g_v, g_cube;
    int f_main, main_bf, p_v, p_pp, b_body, l_count, l_r, b_inner, l_inner, l_v, b_deep, l_deep,
        b_sib, l_sib, main_ef, main_end;
    int t_intp = -1, t_ulong = -1, t_uchar = -1, t_arr3 = -1;
    int g_ip = -1, g_ptp = -1, g_ptpp = -1, g_pt = -1, g_nu = -1, g_lg = -1, g_fp = -1, g_fr = -1,
        g_blue = -1;
    int u_shared, u_secret, u_hidden, point2, pointr, num2, other, hue, shade, link2;
    int f_add, add_bf, p_a, p_b, b_add, l_sum, l_ghost, f_twice, twice_bf, f_nest = -1,
                                                                        innermost = -1;
};

inline program make(const options &o = {})
{
    using namespace fx;
    program p;
    auto &f = p.file;
    f.opt[5] = 0x100;
    coff_section d1{.name = ".dat", .address = 0x10, .space = 2, .flags = 0x40};
    d1.words.assign(o.expr_names ? 0x34 : 0x28, 0);
    coff_section d2{.name = ".dat", .address = 0x40, .space = 2, .flags = 0x40};
    d2.words = {7, 0, 0, 0, 0};
    coff_section t3{.name = ".txt", .address = 0x100};
    t3.words = {0, 0, 0, 0, 0x0d0180, 0, 0, 0x0c0107};
    t3.lines = {{0x100, 0, 0}, {0x100, 0, 1}, {0x102, 0, 3}, {0x103, 0, 4},
                {0x104, 0, 9}, {0x105, 0, 14}, {0x106, 0, 16}, {0x107, 0, 17}};
    coff_section t4{.name = ".txt", .address = 0x180};
    t4.words = {0, 0, 0, 0, 0x00000c, 0, 0, 0, 0, 0x00000c};
    t4.lines = {{0x180, 0, 0}, {0x180, 0, 1}, {0x182, 0, 4}, {0x183, 0, 5}, {0x184, 0, 6},
                {0x188, 0, 0}, {0x188, 0, 1}, {0x189, 0, 3}};
    if (o.nest_depth) {
        t4.words.resize(0x12, 0);
        t4.words[0x11] = 0x00000c;
        t4.lines.push_back({0x190, 0, 0});
        t4.lines.push_back({0x190, 0, 1});
        t4.lines.push_back({0x191, 0, 2});
    }

    auto &t = p.syms;
    using members = std::initializer_list<std::pair<const char *, uint32_t>>;
    // A struct of one-word members at offsets 0, 1, ... (the size is their
    // count), or a union of them at offset 0 (the size is the largest).
    auto tag_of = [&](const char *name, uint32_t sclass, members m) {
        bool is_union = sclass == cs_union_tag;
        uint32_t size = 0;
        for (auto &[n, type] : m)
            size = is_union ? std::max(size, type == ct_long ? 2u : 1u) : size + 1;
        int at = t.tag(name, sclass, size);
        uint32_t offset = 0;
        for (auto &[n, type] : m)
            t.var(n, is_union ? 0 : offset++, 0, 0, type, is_union ? cs_union_member : cs_struct_member);
        t.end_tag(size);
        return at;
    };
    auto enum_of = [&](const char *name, members constants) {
        int at = t.tag(name, cs_enum_tag, 1);
        for (auto &[n, value] : constants)
            t.enum_const(n, value);
        t.end_tag(1);
        return at;
    };
    // main.c
    p.main_file = t.c_file(o.main_name, o.model);
    t.section_sym(".txt", 3, static_cast<uint32_t>(t3.lines.size()));
    p.point = tag_of("point", cs_struct_tag, {{"x", ct_int}, {"y", ct_int}});
    p.num = tag_of("num", cs_union_tag, {{"i", ct_int}, {"l", ct_long}});
    p.color = enum_of("color", {{"red", 0}, {"green", 5}, {"blue", 6}});
    p.red = p.color + 2;
    p.green = p.red + 1;
    p.point_t = t.var("point_t", 0, 0, 0, ct_struct, cs_typedef, {.tag = uint32_t(p.point)});
    p.flags = t.tag("flags", cs_struct_tag, 1);
    t.bit_field("a", 0, ct_uint, 3);
    p.flags_b = t.bit_field("b", 3, ct_int, 4);
    t.bit_field("c", 7, ct_uint, 9);
    t.end_tag(1);
    p.link = t.tag("link", cs_struct_tag, 1);
    t.var("next", 0, 0, 0, c_ptr(ct_struct), cs_struct_member, {.tag = uint32_t(p.link)});
    t.end_tag(1);
    p.g_count = t.var("count", 0x10, 2, 1, ct_int, cs_extern);
    p.g_hidden = t.var("hidden", 0x11, 2, 1, ct_int, cs_static);
    p.g_matrix = t.var("matrix", 0x12, 2, 1, c_arr(c_arr(ct_int)), cs_extern, {.dims = {2, 3, 0, 0}});
    p.g_fl = t.var("fl", 0x18, 2, 1, ct_struct, cs_extern, {.tag = uint32_t(p.flags)});
    p.g_v = t.var("v", 0x19, 2, 1, ct_int, cs_extern);
    p.g_cube = t.var("cube", 0x1b, 2, 1, c_arr(c_arr(c_arr(c_arr(ct_int)))), cs_extern,
                     {.dims = {1, 2, 3, 4}});
    if (o.expr_names) {
        p.t_intp = t.var("intp", 0, 0, 0, c_ptr(ct_int), cs_typedef);
        p.t_ulong = t.var("ulong_t", 0, 0, 0, ct_ulong, cs_typedef);
        p.t_uchar = t.var("uchar_t", 0, 0, 0, ct_uchar, cs_typedef);
        p.t_arr3 = t.var("arr3", 0, 0, 0, c_arr(ct_int), cs_typedef, {.dims = {3, 0, 0, 0}});
        p.g_ip = t.var("ip", 0x38, 2, 1, c_ptr(ct_int), cs_extern);
        p.g_ptp = t.var("ptp", 0x39, 2, 1, c_ptr(ct_struct), cs_extern, {.tag = uint32_t(p.point)});
        p.g_ptpp = t.var("ptpp", 0x3a, 2, 1, c_ptr(c_ptr(ct_struct)), cs_extern, {.tag = uint32_t(p.point)});
        p.g_pt = t.var("pt", 0x3b, 2, 1, ct_struct, cs_extern, {.tag = uint32_t(p.point)});
        p.g_nu = t.var("nu", 0x3d, 2, 1, ct_union, cs_extern, {.tag = uint32_t(p.num)});
        p.g_lg = t.var("lg", 0x3f, 2, 1, ct_long, cs_extern);
        p.g_fp = t.var("fp", 0x41, 2, 1, c_ptr(c_fn(ct_int)), cs_extern);
        p.g_fr = t.var("fr", 0x42, 2, 1, ct_frac, cs_extern);
        p.g_blue = t.var("blue", 0x43, 2, 1, ct_int, cs_extern);
    }

    p.f_main = t.begin_function("main", 0x100, 3, ct_int, cs_extern, 8, 0x102, 13, 0);
    p.main_bf = p.f_main + 2;
    p.p_v = t.var("v", 0xfffffffd, 2, 0, ct_int, cs_argument);
    p.p_pp = t.var("pp", 1, 0, 0, c_ptr(ct_struct), cs_register_param, {.tag = uint32_t(p.point)});
    p.b_body = t.begin_block(0x102);
    p.l_count = t.var("count", 1, 2, 0, ct_int, cs_auto);
    p.l_r = t.var("r", 2, 0, 0, ct_int, cs_register);
    p.b_inner = t.begin_block(0x104);
    p.l_inner = t.var("inner", 2, 2, 0, ct_int, cs_auto);
    p.l_v = t.var("v", 3, 2, 0, ct_int, cs_auto);
    p.b_deep = t.begin_block(0x104);
    p.l_deep = t.var("deep", 0x1a, 2, 1, ct_int, cs_static);
    t.end_block(0x104);
    t.end_block(0x104);
    p.b_sib = t.begin_block(0x105);
    p.l_sib = t.var("sib", 4, 2, 0, ct_int, cs_auto);
    t.end_block(0x105);
    t.end_block(0x107);
    p.main_ef = t.end_function(0x107, 17, 0x108);
    p.main_end = p.main_ef + 2;

    // util.c
    p.util_file = t.c_file(o.util_name, o.model);
    t.section_sym(".txt", 4, static_cast<uint32_t>(t4.lines.size()));
    p.u_shared = t.var("shared", 0x40, 2, 2, ct_int, cs_extern);
    p.u_secret = t.var("secret_counter", 0x41, 2, 2, ct_int, cs_static);
    p.u_hidden = t.var("hidden", 0x42, 2, 2, ct_int, cs_static);
    p.point2 = tag_of("point", cs_struct_tag, {{"x", ct_int}, {"y", ct_int}});
    p.pointr = tag_of("pointr", cs_struct_tag, {{"y", ct_int}, {"x", ct_int}});
    p.num2 = tag_of("num", cs_union_tag, {{"l", ct_long}, {"i", ct_int}});
    p.other = tag_of("other", cs_union_tag, {{"i", ct_int}, {"j", ct_int}});
    p.hue = enum_of("hue", {{"red", 0}, {"green", 5}, {"blue", 6}});
    p.shade = enum_of("shade", {{"red", 0}, {"green", 4}, {"blue", 6}});
    p.link2 = t.tag("link", cs_struct_tag, 1);
    t.var("next", 0, 0, 0, c_ptr(ct_struct), cs_struct_member, {.tag = uint32_t(p.link2)});
    t.end_tag(1);

    p.f_add = t.begin_function("add", 0x180, 4, ct_int, cs_extern, 5, 0x182, 11, 0);
    p.add_bf = p.f_add + 2;
    p.p_a = t.var("a", 0xfffffffd, 2, 0, ct_int, cs_argument);
    p.p_b = t.var("b", 0x43, 2, 2, ct_int, cs_fixed);
    p.b_add = t.begin_block(0x182);
    p.l_sum = t.var("sum", 0x44, 2, -1, ct_int, cs_fixed);
    // A class-19 entry outside section -1 is no local.
    p.l_ghost = t.var("ghost", 0x45, 2, 2, ct_int, cs_fixed);
    t.end_block(0x184);
    t.end_function(0x184, 6, 0x185);

    p.f_twice = t.begin_function("twice", 0x188, 4, ct_int, cs_static, 0, 0x188, 17, 5);
    p.twice_bf = p.f_twice + 2;
    t.var("x", 0xfffffffd, 2, 0, ct_int, cs_argument);
    t.end_function(0x189, 3, 0x18a, false);

    if (o.nest_depth) {
        p.f_nest = t.begin_function("nest", 0x190, 4, ct_void, cs_extern, 2, 0x190, 21, 8);
        for (int k = 0; k < o.nest_depth; k++)
            p.innermost = t.begin_block(0x190);
        t.var("leaf", 5, 2, 0, ct_int, cs_auto);
        for (int k = 0; k < o.nest_depth; k++)
            t.end_block(0x191);
        t.end_function(0x191, 2, 0x192);
    }

    if (o.call_stub) {
        if (t4.words.size() < 0xb) t4.words.resize(0xb, 0);
        t4.words[0xa] = 0x00000c;
        t.sym("dummy_call", 0x18a, 0, 4, 0, cs_extern);
    }

    // A line-0 record holds the function's symbol index, not an address.
    t3.lines[0][0] = uint32_t(p.f_main);
    t4.lines[0][0] = uint32_t(p.f_add);
    t4.lines[5][0] = uint32_t(p.f_twice);
    if (o.nest_depth) t4.lines[8][0] = uint32_t(p.f_nest);
    f.sections = {d1, d2, t3, t4};
    return p;
}

// The program of the end-to-end case, with its sources beside it.
inline options e2e_options()
{
    return {.main_name = "cdb_symbols_main.c", .util_name = "cdb_symbols_util.c"};
}

// The programs of the end-to-end case cdb_expr: the further names, with
// or without the call stub.
inline options expr_e2e_options(bool call_stub)
{
    return {.expr_names = true, .call_stub = call_stub};
}

// The load file's bytes.
inline fx::bytes build(program &p)
{
    return p.syms.finish(p.file);
}

} // namespace cprog
