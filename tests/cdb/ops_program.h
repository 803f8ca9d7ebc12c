// A generated C program for the tests of the C debugger's operators (and
// the end-to-end case cdb_ops, whose load file tests/cdb/make_e2e_files.cc
// writes).  Memory model 2: the C data lies in X memory; core 714 keeps a
// long in two words there.
//
// ops.c
//  1 struct pt { int x; int y; };
//  2 struct other { int a; int b; };
//  3 int x;  int i;  int a[5] = { 10, 20, 30, 40, 50 };
//  4 long la[8] = { 0, 100, 200, 300, 400, 500, 600, 700 };
//  5 long *p = &la[6];  long *q = &la[3];
//  6 struct pt s1 = { 1, 2 }, s2 = { 3, 4 };  struct other s3 = { 5, 6 };
//  7 int *ip = a;  int count = 7;  frac fr = 0.5;  unsigned u;  void *vp;  int flag;
//  8 int main()
//  9 {
// 10     register int r;
// 11     for (;;) ;
// 12 }
//
// Data: x:$10 x, $11 i, $12 a, $17 la, $27 p, $28 q, $29 s1, $2b s2,
// $2d s3, $2f ip, $30 count, $31 fr, $32 u, $33 vp, $34 flag.  Code: main $100 nop,
// $101 nop (prologue) | $102 body: nop, $103 nop, $104 jmp $102; lines
// 8 $100, 11 $102, 12 $104; the body block $102-$104 holds r (register 2).
#pragma once

#include <string>

#include "objfile/fixture_gen_c.h"

namespace cops {

struct program {
    fx::coff_file file;
    fx::c_symtab syms;
};

// Addresses of the variables (space x).
constexpr uint32_t at_x = 0x10, at_i = 0x11, at_a = 0x12, at_la = 0x17, at_p = 0x27, at_q = 0x28,
                   at_s1 = 0x29, at_s2 = 0x2b, at_s3 = 0x2d, at_ip = 0x2f, at_count = 0x30, at_fr = 0x31,
                   at_u = 0x32, at_vp = 0x33, at_flag = 0x34;

inline program make(const std::string &source_name = "ops.c")
{
    using namespace fx;
    program p;
    auto &f = p.file;
    f.opt[5] = 0x100;
    coff_section data{.name = ".dat", .address = at_x, .space = 1, .flags = 0x40};
    data.words = {0, 0, 10, 20, 30, 40, 50};
    for (uint32_t k = 0; k < 8; k++) { // la: low word first
        data.words.push_back(k * 100);
        data.words.push_back(0);
    }
    data.words.insert(data.words.end(), {at_la + 12, at_la + 6, 1, 2, 3, 4, 5, 6, at_a, 7, 0x4000, 0, 0, 0});
    coff_section text{.name = ".txt", .address = 0x100};
    text.words = {0, 0, 0, 0, 0x0c0102};
    text.lines = {{0, 0, 0}, {0x100, 0, 1}, {0x102, 0, 4}, {0x104, 0, 5}};

    auto &t = p.syms;
    t.c_file(source_name, 2);
    t.section_sym(".txt", 2, static_cast<uint32_t>(text.lines.size()));
    int pt = t.tag("pt", cs_struct_tag, 2);
    t.var("x", 0, 0, 0, ct_int, cs_struct_member);
    t.var("y", 1, 0, 0, ct_int, cs_struct_member);
    t.end_tag(2);
    int other = t.tag("other", cs_struct_tag, 2);
    t.var("a", 0, 0, 0, ct_int, cs_struct_member);
    t.var("b", 1, 0, 0, ct_int, cs_struct_member);
    t.end_tag(2);
    struct global {
        const char *name;
        uint32_t address;
        uint32_t type;
        c_aux aux = {};
    };
    const global globals[] = {
        {"x", at_x, ct_int},
        {"i", at_i, ct_int},
        {"a", at_a, c_arr(ct_int), {.dims = {5, 0, 0, 0}}},
        {"la", at_la, c_arr(ct_long), {.dims = {8, 0, 0, 0}}},
        {"p", at_p, c_ptr(ct_long)},
        {"q", at_q, c_ptr(ct_long)},
        {"s1", at_s1, ct_struct, {.tag = uint32_t(pt)}},
        {"s2", at_s2, ct_struct, {.tag = uint32_t(pt)}},
        {"s3", at_s3, ct_struct, {.tag = uint32_t(other)}},
        {"ip", at_ip, c_ptr(ct_int)},
        {"count", at_count, ct_int},
        {"fr", at_fr, ct_frac},
        {"u", at_u, ct_uint},
        {"vp", at_vp, c_ptr(ct_void)},
        {"flag", at_flag, ct_int},
    };
    for (const global &g : globals)
        t.var(g.name, g.address, 1, 1, g.type, cs_extern, g.aux);

    int f_main = t.begin_function("main", 0x100, 2, ct_int, cs_extern, 5, 0x102, 8, 0);
    t.begin_block(0x102);
    t.var("r", 2, 0, 0, ct_int, cs_register);
    t.end_block(0x104);
    t.end_function(0x104, 5, 0x105);
    // A line-0 record holds the function's symbol index, not an address.
    text.lines[0][0] = uint32_t(f_main);
    f.sections = {data, text};
    return p;
}

inline fx::bytes build(program &p)
{
    return p.syms.finish(p.file);
}

} // namespace cops
