// A "compiled C" program whose functions the tests call from C
// expressions (and the end-to-end case cdb_calls, whose load file
// CdbCallsEndToEnd.WriteOrCheckLoadFile checks).  The code follows the
// default core's C conventions (frames_program.h): r6 is the stack pointer
// in x memory, growing upward; the first two arguments travel in a1 and
// b1, the others on the stack; the result comes back in a (a1 for int, a1
// high and a0 low for long); a struct result is written where r7 points.
//
// The start-up code holds the call stub `dummy_call` with the words the
// debugger patches:
//
//   d+0  jsr >function        d+1: the function
//   d+2  move #>drop,n6       d+3: -(stack argument words + 1)
//   d+4  move (r6)+n6         r6 back to the saved pc
//   d+5  move #>size,n6       d+6: -(struct result words)
//   d+7  movec x:(r6),ssh     the saved pc becomes the return address
//   d+8  move (r6)+n6         r6 back below the struct area
//   d+9  rts
//
//   calls.c
//    1 struct quad { int a; int b; int c; int d; };
//    2 int seen1, seen2, seen3;
//    3 int f(int x)
//    4 {
//    5     return x * 3 + 1;
//    6 }
//    7 int g(int x, int y, int z)
//    8 {
//    9     seen1 = x; seen2 = y; seen3 = z;
//   10     return x + 2 * y + 4 * z;
//   11 }
//   12 long big(int x)
//   13 {
//   14     return x * 65536L + 5;
//   15 }
//   16 struct quad four(int x)
//   17 {
//   18     struct quad q = { x, x + 1, x + 2, x + 3 };
//   19     return q;
//   20 }
//   21 int bad(int x)
//   22 {
//   23     asm("illegal");
//   24 }
//   25 int (*fp)(int) = f;
//   26 int main()
//   27 {
//   28     for (;;) ;
//   29 }
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "asm/asm.h"
#include "frames_program.h"
#include "objfile/fixture_gen_c.h"

namespace ccalls {

constexpr uint32_t origin = 0x100;
constexpr uint32_t stack_base = 0x40;
constexpr uint32_t seen_at = 0x10; // seen1, seen2, seen3; fp at $13

// clang-format off
inline const std::vector<cframes::code_line> &listing() {
    static const std::vector<cframes::code_line> rows = {
        {.label = "start",  .text = "move #>$40,r6",      .line = 0},
        {.label = nullptr,  .text = "jsr >@main",         .line = 0},
        {.label = "stop",   .text = "jmp @stop",          .line = 0},
        {.label = "main",   .text = "nop",                .line = 26},
        {.label = "main_l", .text = "jmp @main_l",        .line = 28},
        {.label = "f",      .text = "move a1,x0",         .line = 5},
        {.label = nullptr,  .text = "move x0,a",          .line = 5},
        {.label = nullptr,  .text = "add x0,a",           .line = 5},
        {.label = nullptr,  .text = "add x0,a",           .line = 5},
        {.label = nullptr,  .text = "move #>1,x0",        .line = 5},
        {.label = nullptr,  .text = "add x0,a",           .line = 5},
        {.label = nullptr,  .text = "rts",                .line = 6},
        {.label = "g",      .text = "move #>@seen,r1",    .line = 9},
        {.label = nullptr,  .text = "move a1,x0",         .line = 9},
        {.label = nullptr,  .text = "move x0,x:(r1)+",    .line = 9},
        {.label = nullptr,  .text = "move b1,y0",         .line = 9},
        {.label = nullptr,  .text = "move y0,x:(r1)+",    .line = 9},
        {.label = nullptr,  .text = "move x:(r6-1),x1",   .line = 9},
        {.label = nullptr,  .text = "move x1,x:(r1)+",    .line = 9},
        {.label = "g_sum",  .text = "move x0,a",          .line = 10},
        {.label = nullptr,  .text = "add y0,a",           .line = 10},
        {.label = nullptr,  .text = "add y0,a",           .line = 10},
        {.label = nullptr,  .text = "add x1,a",           .line = 10},
        {.label = nullptr,  .text = "add x1,a",           .line = 10},
        {.label = nullptr,  .text = "add x1,a",           .line = 10},
        {.label = nullptr,  .text = "add x1,a",           .line = 10},
        {.label = nullptr,  .text = "rts",                .line = 11},
        {.label = "big",    .text = "move a1,x0",         .line = 14},
        {.label = nullptr,  .text = "move x0,a",          .line = 14},
        {.label = nullptr,  .text = "move #>5,x0",        .line = 14},
        {.label = nullptr,  .text = "move x0,a0",         .line = 14},
        {.label = nullptr,  .text = "rts",                .line = 15},
        {.label = "four",   .text = "move a1,x0",         .line = 18},
        {.label = nullptr,  .text = "move x0,a",          .line = 18},
        {.label = nullptr,  .text = "move #>1,y0",        .line = 18},
        {.label = nullptr,  .text = "move a1,x:(r7)+",    .line = 18},
        {.label = nullptr,  .text = "add y0,a",           .line = 18},
        {.label = nullptr,  .text = "move a1,x:(r7)+",    .line = 18},
        {.label = nullptr,  .text = "add y0,a",           .line = 18},
        {.label = nullptr,  .text = "move a1,x:(r7)+",    .line = 18},
        {.label = nullptr,  .text = "add y0,a",           .line = 18},
        {.label = nullptr,  .text = "move a1,x:(r7)+",    .line = 18},
        {.label = nullptr,  .text = "rts",                .line = 20},
        {.label = "bad",    .text = "illegal",            .line = 23},
        {.label = nullptr,  .text = "rts",                .line = 24},
        {.label = "dummy_call", .text = "jsr >@main",     .line = 0},
        {.label = nullptr,  .text = "move #>0,n6",        .line = 0},
        {.label = nullptr,  .text = "move (r6)+n6",       .line = 0},
        {.label = nullptr,  .text = "move #>0,n6",        .line = 0},
        {.label = nullptr,  .text = "movec x:(r6),ssh",   .line = 0},
        {.label = nullptr,  .text = "move (r6)+n6",       .line = 0},
        {.label = nullptr,  .text = "rts",                .line = 0},
        {.label = "end",    .text = nullptr,              .line = 0},
    };
    return rows;
}
// clang-format on

inline const char source[] =
    "struct quad { int a; int b; int c; int d; };\n"
    "int seen1, seen2, seen3;\n"
    "int f(int x)\n"
    "{\n"
    "    return x * 3 + 1;\n"
    "}\n"
    "int g(int x, int y, int z)\n"
    "{\n"
    "    seen1 = x; seen2 = y; seen3 = z;\n"
    "    return x + 2 * y + 4 * z;\n"
    "}\n"
    "long big(int x)\n"
    "{\n"
    "    return x * 65536L + 5;\n"
    "}\n"
    "struct quad four(int x)\n"
    "{\n"
    "    struct quad q = { x, x + 1, x + 2, x + 3 };\n"
    "    return q;\n"
    "}\n"
    "int bad(int x)\n"
    "{\n"
    "    asm(\"illegal\");\n"
    "}\n"
    "int (*fp)(int) = f;\n"
    "int main()\n"
    "{\n"
    "    for (;;) ;\n"
    "}\n";

struct program {
    fx::coff_file file;
    fx::c_symtab syms;
    std::map<std::string, uint32_t> at; // label addresses
    std::vector<uint32_t> words;
    std::vector<uint32_t> address_of_row;
};

// Assembles the listing at `origin` on the current device (two passes).
inline void assemble(program &p) {
    p.at["seen"] = seen_at;
    for (int pass = 0; pass < 2; pass++) {
        p.words.clear();
        p.address_of_row.clear();
        uint32_t addr = origin;
        for (const cframes::code_line &l : listing()) {
            if (l.label) p.at[l.label] = addr;
            p.address_of_row.push_back(addr);
            if (!l.text) continue;
            std::string text = cframes::substitute(l.text, p.at);
            asm_assemble_line(text.c_str(), addr);
            EXPECT_GT(asm_result.status, 0) << text << ": " << (asm_result.message ? asm_result.message : "");
            if (asm_result.status <= 0) return;
            p.words.push_back(asm_result.word0);
            if (asm_result.status > 1) p.words.push_back(asm_result.word1);
            addr += uint32_t(asm_result.status);
        }
    }
}

struct function_rows {
    const char *name;
    const char *first, *next;
    uint32_t returns, first_line, last_line;
};

inline program make(const std::string &source_name = "calls.c") {
    using namespace fx;
    program p;
    assemble(p);
    p.file.opt[5] = origin;
    coff_section data{.name = ".dat", .address = seen_at, .space = 1, .flags = 0x40};
    data.words = {0, 0, 0, p.at["f"]};
    coff_section data2{.name = ".dat", .address = stack_base, .space = 1, .flags = 0x40};
    data2.words = {0};
    coff_section text{.name = ".txt", .address = origin};
    text.words = p.words;

    const function_rows functions[] = {
        {.name = "main", .first = "main", .next = "f", .returns = ct_int, .first_line = 26, .last_line = 29},
        {.name = "f", .first = "f", .next = "g", .returns = ct_int, .first_line = 3, .last_line = 6},
        {.name = "g", .first = "g", .next = "big", .returns = ct_int, .first_line = 7, .last_line = 11},
        {.name = "big", .first = "big", .next = "four", .returns = ct_long, .first_line = 12, .last_line = 15},
        {.name = "four", .first = "four", .next = "bad", .returns = ct_struct, .first_line = 16, .last_line = 20},
        {.name = "bad", .first = "bad", .next = "dummy_call", .returns = ct_int, .first_line = 21, .last_line = 24},
    };
    std::vector<size_t> first_record;
    for (const function_rows &fn : functions) {
        first_record.push_back(text.lines.size());
        text.lines.push_back({0, 0, 0});
        uint32_t last = 0;
        const auto &rows = listing();
        for (size_t k = 0; k < rows.size(); k++) {
            uint32_t a = p.address_of_row[k];
            if (!rows[k].text || a < p.at[fn.first] || a >= p.at[fn.next] || rows[k].line == last) continue;
            last = rows[k].line;
            text.lines.push_back({a, 0, last - fn.first_line + 1});
        }
    }

    auto &t = p.syms;
    t.c_file(source_name, 2);
    t.section_sym(".txt", 3, static_cast<uint32_t>(text.lines.size()));
    const int quad = t.tag("quad", cs_struct_tag, 4);
    uint32_t offset = 0;
    for (const char *m : {"a", "b", "c", "d"})
        t.var(m, offset++, 0, 0, ct_int, cs_struct_member);
    t.end_tag(4);
    t.var("seen1", seen_at, 1, 1, ct_int, cs_extern);
    t.var("seen2", seen_at + 1, 1, 1, ct_int, cs_extern);
    t.var("seen3", seen_at + 2, 1, 1, ct_int, cs_extern);
    t.var("fp", seen_at + 3, 1, 1, c_ptr(c_fn(ct_int)), cs_extern);
    std::vector<int> entries;
    for (size_t k = 0; k < std::size(functions); k++) {
        const function_rows &fn = functions[k];
        const uint32_t start = p.at[fn.first], end = p.at[fn.next];
        int e = t.begin_function(fn.name, start, 3, fn.returns, cs_extern, end - start, start, fn.first_line,
                                 uint32_t(first_record[k]));
        if (fn.returns == ct_struct) {
            // The function's auxiliary entry names the tag of its result.
            bytes w;
            put32(w, uint32_t(quad));
            memcpy(t.entries[size_t(e + 1)].data(), w.data(), 4);
        }
        entries.push_back(e);
        if (k > 0) t.var("x", 0, 0, 0, ct_int, cs_register_param);
        if (fn.name == std::string("g")) t.var("y", 1, 0, 0, ct_int, cs_register_param);
        t.begin_block(start);
        t.end_block(end - 1);
        t.end_function(end - 1, fn.last_line - fn.first_line + 1, end);
    }
    t.sym("start", p.at["start"], 0, 3, 0, cs_extern);
    t.sym("dummy_call", p.at["dummy_call"], 0, 3, 0, cs_extern);

    for (size_t k = 0; k < first_record.size(); k++)
        text.lines[first_record[k]][0] = uint32_t(entries[k]);
    p.file.sections = {data, data2, text};
    return p;
}

inline fx::bytes build(program &p) {
    return p.syms.finish(p.file);
}

} // namespace ccalls
